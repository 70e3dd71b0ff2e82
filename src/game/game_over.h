// The end of the game: valuation, purchase, verdict and the exit code.
#pragma once

namespace starveling {

// Life below 1 ends the game: the loop asks before every prompt, and a
// program asking what it may play is offered nothing.
bool starved();

// What everything carried is worth in gold, as the final report values it.
double carried_worth();
bool worth_survives(double worth);

// Writes the one final report; returns the exit code, 1 when it could not be written.
int game_over();

}  // namespace starveling
