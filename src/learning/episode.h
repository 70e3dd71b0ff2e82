// A game as a learning program plays it: a held game, its step limit, the reward of each step.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "control/session.h"

namespace starveling {

// Between calls the game waits in its SavedGame, and a call plays it inside
// an EpisodeTurn, which trades it for the process-wide game and back.
struct Episode {
    SavedGame game;
    // A time limit, as Gymnasium's: the step that brings steps to it is truncated.
    std::optional<std::int64_t> max_steps;
    std::int64_t steps = 0;
    // The worth after the last step, so a step's reward needs one valuation, not two.
    double worth = 0;
    // The maze's world, which a restart keeps.
    std::uint32_t world = 0;
};

struct EpisodeStep {
    SessionStanding standing;
    double reward;
    bool terminated;
    bool truncated;
};

// The trade cannot fail (control/session.h), so neither can the turn's end.
class EpisodeTurn {
public:
    explicit EpisodeTurn(Episode& episode) : episode_(episode) { swap_active_game(episode_.game); }
    EpisodeTurn(const EpisodeTurn&) = delete;
    EpisodeTurn& operator=(const EpisodeTurn&) = delete;
    ~EpisodeTurn() noexcept { swap_active_game(episode_.game); }

private:
    Episode& episode_;
};

// A copy that shares nothing with the original and goes on as it would.
Episode copy_episode(const Episode& episode);

// Over, or at its step limit: it takes no more steps until started afresh.
// Asked between turns, when the episode holds its own game.
bool episode_ended(const Episode& episode);

// These play the episode's game, which must have its turn. What they print is
// left in the console; a line that fails leaves nothing of its reply there.
// The game afresh, as a fresh process starts it.
SessionStanding episode_restart(Episode& episode);
// One line of a game that has not ended.
EpisodeStep episode_play(Episode& episode, std::string_view line);
// After the game was put in the episode from elsewhere (read from bytes, say).
void episode_adopted(Episode& episode);

}  // namespace starveling
