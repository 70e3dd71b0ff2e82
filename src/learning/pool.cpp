// The pool's loop: one turn per game per step, with everything asked of it read in that turn.
#include "learning/pool.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "core/console.h"

namespace starveling {

namespace {

// Runs the pool's games one after another and writes what each turn produced at index i of the
// arrays PoolOut points to. A turn is held by an EpisodeTurn while the episode is restarted or
// played and while its standing, mask, observation and console text are read. The mask and the
// ended mark left by one step steer the next: the first limits the slot that may be played, the
// second turns the step into a restart. A new pool needs a reset, or pool_put for each game,
// before pool_step accepts it.
void write_standing(const PoolOut& out, std::size_t i, const SessionStanding& standing, bool over)
{
    if (out.life != nullptr) out.life[i] = standing.life;
    if (out.x != nullptr) out.x[i] = standing.x;
    if (out.y != nullptr) out.y[i] = standing.y;
    if (out.worth != nullptr) out.worth[i] = standing.worth;
    if (out.survived != nullptr) out.survived[i] = over && standing.survives;
}

// Where game i's observation goes, if anywhere.
std::optional<ObservationRows> observation_rows(const PoolOut& out, std::size_t i)
{
    // Single observations win over stacked rows when both are given, and stacked.map alone decides
    // whether the rows count as wanted.
    if (out.observations != nullptr) return rows_of(out.observations[i]);
    if (out.stacked.map != nullptr) return row_in(out.stacked, i);
    return std::nullopt;
}

// Inside the game's turn, after it played: its mask, its observation, its text.
void write_after(Pool& pool, const PoolOut& out, std::size_t i)
{
    // The mask is kept in the pool even when the caller wants none, because check_slots holds the
    // next step's slot to it.
    episode_mask(pool.episodes[i], pool.masks[i]);
    if (out.masks != nullptr) out.masks[i] = pool.masks[i];
    if (std::optional<ObservationRows> rows = observation_rows(out, i))
        observe_since(*rows, pool.maps[i]);
    // The text is copied before the clear, and the clear runs without texts too, so nothing this
    // turn printed is left to be read with a later one.
    if (out.texts != nullptr) (*out.texts)[i].assign(console_peek_output());
    console_clear_output();
}

void write_restart(Pool& pool, const PoolOut& out, std::size_t i)
{
    Episode& episode = pool.episodes[i];
    EpisodeTurn turn(episode);
    SessionStanding standing = episode_restart(episode);
    // The old game's map memory goes before write_after calls observe_since, which would otherwise
    // work out the new map from cells of the game just replaced.
    pool.maps[i] = {};
    if (out.reward != nullptr) out.reward[i] = 0;
    if (out.terminated != nullptr) out.terminated[i] = false;
    if (out.truncated != nullptr) out.truncated[i] = false;
    write_standing(out, i, standing, false);
    write_after(pool, out, i);
    pool.ended[i] = false;
    pool.started[i] = true;
}

// A game left alone by a reset shows what its last step showed.
void write_unchanged(Pool& pool, const PoolOut& out, std::size_t i)
{
    if (out.texts != nullptr) (*out.texts)[i].clear();
    if (out.masks != nullptr) out.masks[i] = pool.masks[i];
    std::optional<ObservationRows> rows = observation_rows(out, i);
    // With no game to read, the standing is a default one, the observation is all zeros and the
    // mask copied above is still the all-false one from make_pool. No turn is opened.
    if (!pool.started[i]) {
        write_standing(out, i, SessionStanding{}, false);
        if (rows) observe_nothing(*rows);
        return;
    }
    EpisodeTurn turn(pool.episodes[i]);
    write_standing(out, i, session_standing(), false);
    // Plain observe leaves the game's map memory as its last step left it, so the next step can
    // still build on it.
    if (rows) observe(*rows);
}

void check_started(const Pool& pool)
{
    for (std::size_t i = 0; i < pool.episodes.size(); ++i)
        if (!pool.started[i])
            throw std::runtime_error("game " + std::to_string(i) +
                                     " was never started: reset() starts the games");
}

void check_slots(const Pool& pool, const std::int64_t* slots)
{
    for (std::size_t i = 0; i < pool.episodes.size(); ++i) {
        // The slot of an ended game may hold any number, since the step restarts that game without
        // reading it.
        if (pool.ended[i]) continue;
        std::int64_t slot = slots[i];
        // The range is tested on the signed value, before the cast that indexes the mask: with 42
        // slots, 0 to 41 pass, while -1 would become a huge index.
        if (slot < 0 || slot >= static_cast<std::int64_t>(SLOT_COUNT))
            throw std::invalid_argument("game " + std::to_string(i) + ": " +
                                        slot_out_of_range(std::to_string(slot)));
        if (!pool.masks[i][static_cast<std::size_t>(slot)])
            throw std::invalid_argument("game " + std::to_string(i) + ": slot " +
                                        std::to_string(slot) + " is masked now");
    }
}

void step_one(Pool& pool, std::size_t i, std::size_t slot, const PoolOut& out)
{
    Episode& episode = pool.episodes[i];
    EpisodeTurn turn(episode);
    // check_slots held the slot to the mask made after the game's last step.
    std::string made;
    // For a thing's slot the line is a view into made, so made has to live until episode_play has
    // returned.
    std::string_view line = allowed_slot_line(slot, made);
    if (line.empty()) throw std::logic_error("a slot the mask allows stands for no line");
    EpisodeStep step = episode_play(episode, line);
    if (out.reward != nullptr) out.reward[i] = step.reward;
    if (out.terminated != nullptr) out.terminated[i] = step.terminated;
    if (out.truncated != nullptr) out.truncated[i] = step.truncated;
    // Only termination counts as over here: a game cut off by truncation reports survived as
    // false, whatever its standing says.
    write_standing(out, i, step.standing, step.terminated);
    write_after(pool, out, i);
    pool.ended[i] = step.terminated || step.truncated;
}

}  // namespace

Pool make_pool(std::size_t n, std::optional<std::int64_t> max_steps, std::uint32_t world)
{
    Pool pool;
    pool.episodes.resize(n);
    for (Episode& episode : pool.episodes) {
        episode.max_steps = max_steps;
        episode.world = world;
    }
    pool.masks.resize(n);
    // Ended starts true and started false, so check_started refuses to step the pool until every
    // game has been reset or put in.
    pool.ended.assign(n, true);
    pool.started.assign(n, false);
    pool.maps.resize(n);
    return pool;
}

void pool_reset(Pool& pool, const PoolOut& out)
{
    if (out.texts != nullptr) out.texts->resize(pool.episodes.size());
    // Without texts wanted, the games print nothing: the views skip their drawing.
    ConsoleDiscarding quiet(out.texts == nullptr);
    for (std::size_t i = 0; i < pool.episodes.size(); ++i) write_restart(pool, out, i);
}

void pool_reset_chosen(Pool& pool, const std::vector<bool>& chosen, const std::uint32_t* worlds,
                       const PoolOut& out)
{
    if (out.texts != nullptr) out.texts->resize(pool.episodes.size());
    ConsoleDiscarding quiet(out.texts == nullptr);
    for (std::size_t i = 0; i < pool.episodes.size(); ++i) {
        if (!chosen[i]) {
            write_unchanged(pool, out, i);
            continue;
        }
        // worlds is indexed by game, not by position among the chosen, and the new world stays
        // with the episode for its later restarts.
        if (worlds != nullptr) pool.episodes[i].world = worlds[i];
        write_restart(pool, out, i);
    }
}

void pool_put(Pool& pool, std::size_t i, Episode episode)
{
    pool.episodes[i] = std::move(episode);
    pool.maps[i] = {};
    {
        // slot_mask reads the game in play, so the episode takes a turn for this block. The next
        // step needs this mask, as no step of the pool has made one for the game put in.
        EpisodeTurn turn(pool.episodes[i]);
        slot_mask(pool.masks[i]);
    }
    pool.ended[i] = episode_ended(pool.episodes[i]);
    pool.started[i] = true;
}

Episode pool_fresh_game(const Pool& pool, std::size_t i)
{
    Episode fresh;
    // Only the step limit and the world are taken over; the pool's own episode is neither played
    // nor changed.
    fresh.max_steps = pool.episodes[i].max_steps;
    fresh.world = pool.episodes[i].world;
    {
        // Declared before the turn, so it is destroyed after it and the whole turn runs with
        // output discarded.
        ConsoleDiscarding quiet(true);
        EpisodeTurn turn(fresh);
        episode_restart(fresh);
    }
    return fresh;
}

void pool_step(Pool& pool, const std::int64_t* slots, const PoolOut& out)
{
    // Both checks go through all the games before the first one plays, so a throw from either
    // leaves the pool and the caller's arrays as they were.
    check_started(pool);
    check_slots(pool, slots);
    if (out.texts != nullptr) out.texts->resize(pool.episodes.size());
    ConsoleDiscarding quiet(out.texts == nullptr);
    for (std::size_t i = 0; i < pool.episodes.size(); ++i) {
        // The mark is read before write_restart clears it, so a game spends exactly one step on
        // its restart and plays its slot on the following one.
        if (pool.ended[i])
            write_restart(pool, out, i);
        else
            step_one(pool, i, static_cast<std::size_t>(slots[i]), out);
    }
}

}  // namespace starveling
