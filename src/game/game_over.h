// The end of the game: valuation, purchase, verdict and the exit code.
#pragma once

#include <cstdint>

namespace starveling {

// Life below 1 ends the game: the loop asks before every prompt, and a
// program asking what it may play is offered nothing. starved() asks it of
// the game being played, starves() of any game's life.
bool starves(std::int32_t life_left);
bool starved();

// What everything carried is worth in gold, as the final report values it.
double carried_worth();
bool worth_survives(double worth);

// Writes the one final report; returns the exit code, 1 when it could not be written.
int game_over();

}  // namespace starveling
