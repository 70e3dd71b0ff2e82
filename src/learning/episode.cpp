// Episodes: the session's start and line, with the step count and the reward around them.
#include "learning/episode.h"

#include "game/state.h"

namespace starveling {

namespace {

// The episode whose game is in the process-wide objects, if any.
Episode* in_turn = nullptr;

}  // namespace

void episode_take_turn(Episode& episode) noexcept
{
    if (in_turn == &episode) return;
    if (in_turn != nullptr) swap_active_game(in_turn->game);
    swap_active_game(episode.game);
    in_turn = &episode;
}

bool episode_in_turn(const Episode& episode) { return in_turn == &episode; }

SessionState& episode_session(Episode& episode)
{
    return episode_in_turn(episode) ? active_session : episode.game.session;
}

const SessionState& episode_session(const Episode& episode)
{
    return episode_in_turn(episode) ? active_session : episode.game.session;
}

void episode_set_aside(Episode& episode) noexcept
{
    if (in_turn != &episode) return;
    swap_active_game(episode.game);
    in_turn = nullptr;
}

Episode copy_episode(const Episode& episode)
{
    // One name for each field: a field added to Episode stops the build here until it is copied.
    const auto& [game, max_steps, steps, worth, world] = episode;
    return {copy_saved_game(game), max_steps, steps, worth, world};
}

bool episode_ended(const Episode& episode)
{
    return episode_session(episode).over ||
           (episode.max_steps && episode.steps >= *episode.max_steps);
}

std::vector<std::string> episode_actions(const Episode& episode)
{
    if (episode_ended(episode)) return {};
    return session_actions();
}

void episode_mask(const Episode& episode, SlotMask& mask)
{
    if (episode_ended(episode))
        mask.fill(false);
    else
        slot_mask(mask);
}

SessionStanding episode_restart(Episode& episode)
{
    reset_game_state();
    maze.world = episode.world;
    session_start();
    episode.steps = 0;
    SessionStanding standing = session_standing();
    episode.worth = standing.worth;
    return standing;
}

EpisodeStep episode_play(Episode& episode, std::string_view line)
{
    EpisodeStep step{};
    // A step that fails (for want of memory, say) takes back what it printed,
    // which must not open the next reply. Shortening a string allocates nothing.
    std::string& output = active_session.output;
    const std::size_t kept = output.size();
    try {
        session_play_line(line);
    } catch (...) {
        output.erase(kept);
        throw;
    }
    step.standing = session_standing();
    step.terminated = session_over();
    step.reward = step.standing.worth - episode.worth;
    episode.worth = step.standing.worth;
    ++episode.steps;
    step.truncated = episode.max_steps && episode.steps >= *episode.max_steps;
    return step;
}

void episode_adopted(Episode& episode)
{
    episode.worth = session_standing().worth;
    episode.world = maze.world;
}

}  // namespace starveling
