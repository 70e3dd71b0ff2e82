// A game as a learning program plays it: a held game, its step limit, the reward of each step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/session.h"
#include "learning/slots.h"

namespace starveling {

// A game waits in its SavedGame until it takes its turn at the process-wide
// game, whose game its SavedGame then holds instead. An episode must not move
// or end while it has its turn.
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

// The episode takes its turn, and keeps it until another takes theirs or it is
// set aside: whoever plays one game call after call trades it once. Neither
// can fail, since the trade cannot (control/session.h).
void episode_take_turn(Episode& episode) noexcept;
void episode_set_aside(Episode& episode) noexcept;
bool episode_in_turn(const Episode& episode);
// The episode's session: the process-wide one in its turn, its own between turns.
SessionState& episode_session(Episode& episode);
const SessionState& episode_session(const Episode& episode);

// A turn for the length of a scope.
class EpisodeTurn {
public:
    explicit EpisodeTurn(Episode& episode) : episode_(episode) { episode_take_turn(episode_); }
    EpisodeTurn(const EpisodeTurn&) = delete;
    EpisodeTurn& operator=(const EpisodeTurn&) = delete;
    ~EpisodeTurn() noexcept { episode_set_aside(episode_); }

private:
    Episode& episode_;
};

// A copy that shares nothing with the original and goes on as it would.
// Made between turns, when the episode holds its own game.
Episode copy_episode(const Episode& episode);

// Over, or at its step limit: it takes no more steps until started afresh.
// Asked in its turn or between turns alike.
bool episode_ended(const Episode& episode);

// These play the episode's game, which must have its turn. What they print is
// left in the console; a line that fails leaves nothing of its reply there.
// The game afresh, as a fresh process starts it.
SessionStanding episode_restart(Episode& episode);
// One line of a game that has not ended.
EpisodeStep episode_play(Episode& episode, std::string_view line);
// After the game was put in the episode from elsewhere (read from bytes, say).
void episode_adopted(Episode& episode);
// What the player can do now, as session_actions() and slot_mask() say, but
// nothing once the episode has ended: at its step limit as when over.
std::vector<std::string> episode_actions(const Episode& episode);
void episode_mask(const Episode& episode, SlotMask& mask);

}  // namespace starveling
