// The end of the game: valuation, purchase, verdict and the exit code.
#pragma once

namespace starveling {

// Writes the one final report; returns the exit code, 1 when it could not be written.
int game_over();

}  // namespace starveling
