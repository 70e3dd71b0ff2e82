// What a Pool does when Python calls it: n games stepped in one call, their results as arrays.
#include <pybind11/numpy.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "learning/pool.h"
#include "module.h"

namespace starveling {

namespace {

// The pool as Python holds it: the games, and what each call fills besides the flags.
struct PoolObject {
    // made() and made_quickly() put this name into the error they raise for an object that is not
    // a Pool or holds no value yet.
    static constexpr const char* NAME = "Pool";
    Pool pool;
    bool text = false;
    bool observe = true;
    // As given to Pool(): a game put in may bring its own.
    std::optional<std::int64_t> max_steps;
    // Kept here and not in Filled, so that the strings outlive a call and their capacity is used
    // again; reached through PoolOut only when text is true.
    std::vector<std::string> texts;
};

// The per-game results of one call, one row per game. Each member is a counted reference to a
// numpy array, so copying one into a dict or tuple shares its buffer and copies no rows.
struct Filled {
    py::array_t<double> reward;
    py::array_t<bool> terminated;
    py::array_t<bool> truncated;
    py::array_t<std::int32_t> life;
    py::array_t<std::int32_t> x;
    py::array_t<std::int32_t> y;
    py::array_t<double> worth;
    py::array_t<bool> survived;
};

// The initialisers follow the order in which Filled declares its members. life, x and y share one
// element type, as do reward and worth, so a swap would still compile and put values under the
// wrong name. The rows hold no values until the pool writes them.
Filled filled_for(std::size_t n)
{
    auto size = static_cast<py::ssize_t>(n);
    return {fresh_array<double>({size}),       fresh_array<bool>({size}),
            fresh_array<bool>({size}),         fresh_array<std::int32_t>({size}),
            fresh_array<std::int32_t>({size}), fresh_array<std::int32_t>({size}),
            fresh_array<double>({size}),       fresh_array<bool>({size})};
}

// The observations' arrays are made before any game takes its turn, and the
// games write into them: each call hands over new arrays that the caller owns.
PoolOut out_for(PoolObject& self, Filled& filled, py::dict& observations)
{
    // Only raw pointers go into out: filled, observations and self.texts must all stay alive, and
    // self.texts in place, until the pool call that takes out has returned.
    PoolOut out;
    out.reward = filled.reward.mutable_data();
    out.terminated = filled.terminated.mutable_data();
    out.truncated = filled.truncated.mutable_data();
    out.life = filled.life.mutable_data();
    out.x = filled.x.mutable_data();
    out.y = filled.y.mutable_data();
    out.worth = filled.worth.mutable_data();
    out.survived = filled.survived.mutable_data();
    // With observe false, out.stacked keeps its default and observations stays an empty dict, to
    // which add_texts may still add the text.
    if (self.observe)
        out.stacked = fresh_observation_arrays(self.pool.episodes.size(), observations);
    if (self.text) out.texts = &self.texts;
    return out;
}

// The texts join the arrays that the games wrote.
void add_texts(PoolObject& self, py::dict& observations)
{
    // Runs only after the pool call, which is what writes the texts. The Python strings are made
    // before the loop below empties the C++ ones.
    if (self.text) {
        observations["text"] = texts_of(self.texts);
        // The strings' memory stays for the next step's texts.
        for (std::string& text : self.texts) text.clear();
    }
}

// Shared by reset and step. Reward, terminated and truncated are left out: step returns them
// beside info, and reset drops them.
py::dict info_arrays(const Filled& filled)
{
    py::dict info;
    info["life"] = filled.life;
    info["x"] = filled.x;
    info["y"] = filled.y;
    info["worth"] = filled.worth;
    info["survived"] = filled.survived;
    return info;
}

// Builds the whole value before any Python object sees it. Each argument is converted by a
// function that raises on a bad value, and the conversions come before make_pool, so a wrong
// argument costs no allocation of games.
std::shared_ptr<PoolObject> new_pool(py::handle n, py::handle max_steps, py::handle world,
                                     py::handle text, py::handle observe, py::handle worlds)
{
    auto self = std::make_shared<PoolObject>();
    std::size_t count = game_count_of(n);
    std::optional<std::int64_t> limit = step_limit_of(max_steps);
    std::uint32_t number = world_of(world);
    self->text = flag_of(text, "text");
    self->observe = flag_of(observe, "observe");
    self->max_steps = limit;
    std::vector<std::uint32_t> each;
    if (!worlds.is_none()) {
        // world=0 cannot be told from the default, so Pool(3, world=0, worlds=[5, 6, 7]) passes
        // and only a nonzero world clashes with worlds.
        if (number != 0) throw py::value_error("world or worlds, not both");
        each = worlds_of(worlds, count, "worlds");
    }
    // A count too large for a vector throws length_error, which pybind11 would turn into
    // ValueError; bad_alloc reaches Python as MemoryError, the same as a count that merely
    // exhausts memory.
    try {
        self->pool = make_pool(count, limit, number);
    } catch (const std::length_error&) {
        throw std::bad_alloc();
    }
    // Without worlds, each is empty and every game keeps the number make_pool gave it.
    for (std::size_t i = 0; i < each.size(); ++i) self->pool.episodes[i].world = each[i];
    return self;
}

// Workers above 1 are served by starveling.workers, whose Pool.__new__ never
// gets here: on a live Pool, __init__ starts it afresh in this process.
// copy, context and spin are a WorkerPool's: a pool in this process gives new
// arrays every call and starts no process.
void pool_start(py::handle object, py::handle n, py::handle max_steps, py::handle world,
                py::handle text, py::handle observe, py::handle workers, py::handle worlds,
                py::handle /*copy*/, py::handle /*context*/, py::handle /*spin*/)
{
    // is_integer comes first because True equals 1 in Python and would otherwise pass as a count
    // of workers.
    if (!is_integer(workers) || !workers.equal(py::int_(1)))
        throw py::value_error(
            "a Pool in this process has workers=1: Pool(n, workers=k) makes "
            "a new pool over k processes");
    // new_pool finishes before install touches the object, so a refused argument leaves a live
    // pool with its old games. On a live pool the new value is moved into the PoolObject already
    // there.
    install(object, new_pool(n, max_steps, world, text, observe, worlds));
}

// The mask and the worlds are both checked and converted before pool_reset_chosen runs, so a
// refusal here leaves the pool untouched.
py::tuple pool_reset_call(py::handle object, py::handle chosen, py::handle worlds)
{
    PoolObject& self = made<PoolObject>(object);
    std::size_t n = self.pool.episodes.size();
    std::vector<bool> which(n, true);
    if (!chosen.is_none()) {
        // ensure gives an empty array and clears numpy's error when the conversion fails, so the
        // refusal below is the one the caller sees. The kind is tested before the cast further
        // down, which would take a list of game numbers such as [2, 0] for the mask True, False.
        py::array given = py::array::ensure(chosen);
        if (!given || given.dtype().kind() != 'b')
            throw py::type_error("options['reset_mask'] is an array of bool, one for each game");
        // ndim is tested first: a lone True becomes an array of no dimensions, for which shape(0)
        // would raise an error of its own.
        if (given.ndim() != 1 || static_cast<std::size_t>(given.shape(0)) != n)
            throw py::value_error("options['reset_mask'] holds one bool for each of the " +
                                  std::to_string(n) + " games");
        // c_style makes the values contiguous, so data()[i] is row i even when the caller passed a
        // strided view such as mask[::2].
        auto flags = py::array_t<bool, py::array::c_style | py::array::forcecast>::ensure(given);
        for (std::size_t i = 0; i < n; ++i) which[i] = flags.data()[i];
    }
    std::vector<std::uint32_t> numbers;
    if (!worlds.is_none()) numbers = worlds_of(worlds, n, "options['worlds']");
    Filled filled = filled_for(n);
    py::dict observations;
    // A null pointer stands for worlds=None, in which case the games keep their own worlds.
    pool_reset_chosen(self.pool, which, numbers.empty() ? nullptr : numbers.data(),
                      out_for(self, filled, observations));
    add_texts(self, observations);
    return py::make_tuple(std::move(observations), info_arrays(filled));
}

// Type and shape are checked here; whether a slot is in range and open to its game is left to
// pool_step, which has the masks.
py::tuple pool_step_call(py::handle object, py::handle actions)
{
    PoolObject& self = made<PoolObject>(object);
    std::size_t n = self.pool.episodes.size();
    py::array given = py::array::ensure(actions);
    if (!given) throw py::type_error("actions is an array of slots, one for each game");
    char kind = given.dtype().kind();
    // The cast to int64 below is a forced one and would cut 1.7 down to 1, so floats are refused
    // by kind, and bools with them.
    if (kind != 'i' && kind != 'u') throw py::type_error("actions is an array of int slots");
    if (given.ndim() != 1 || static_cast<std::size_t>(given.shape(0)) != n)
        throw py::value_error("actions holds one slot for each of the " + std::to_string(n) +
                              " games");
    // Gives one contiguous int64 layout whatever integer type and stride came in. slots owns the
    // memory that pool_step reads, so it has to live through that call.
    auto slots =
        py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>::ensure(given);
    Filled filled = filled_for(n);
    py::dict observations;
    // out_for is evaluated before pool_step is entered, so the arrays in filled and observations
    // exist before any game moves.
    pool_step(self.pool, slots.data(), out_for(self, filled, observations));
    add_texts(self, observations);
    return py::make_tuple(std::move(observations), filled.reward, filled.terminated,
                          filled.truncated, info_arrays(filled));
}

// Counts from the end for a negative i, as Python sequences do. In a pool of 4, -1 becomes 3 and
// -4 becomes 0, while -5 becomes -1 and raises IndexError, as 4 does.
std::size_t game_index(const PoolObject& self, py::ssize_t i)
{
    auto n = static_cast<py::ssize_t>(self.pool.episodes.size());
    if (i < 0) i += n;
    if (i < 0 || i >= n) throw py::index_error("the pool holds " + std::to_string(n) + " games");
    return static_cast<std::size_t>(i);
}

py::object pool_game(py::handle object, py::ssize_t i)
{
    PoolObject& self = made<PoolObject>(object);
    std::size_t index = game_index(self, i);
    // A game not yet started is taken from pool_fresh_game instead of from its stored episode.
    // Either way the result is a separate Game with binary false and text true, whatever the
    // pool's own text flag says.
    if (!self.pool.started[index]) return game_object(pool_fresh_game(self.pool, index), false);
    return game_object(self.pool.episodes[index], false);
}

void pool_set_game(py::handle object, py::ssize_t i, py::handle game)
{
    PoolObject& self = made<PoolObject>(object);
    // The index and the type of game are both checked before anything changes, so a refused call
    // leaves the pool and the given game alone.
    std::size_t index = game_index(self, i);
    Game& given = made<Game>(game);
    // A game keeps its turn after its calls; it is copied from its own record.
    episode_set_aside(given.episode);
    // The pool gets its own copy: playing the given game further does not move game i, nor the
    // other way round.
    pool_put(self.pool, index, copy_episode(given.episode));
}

// Builds a new array on each call, so writing into the result changes no game's world.
py::object pool_worlds(py::handle object)
{
    const Pool& pool = made<PoolObject>(object).pool;
    py::array_t<std::uint32_t> worlds(static_cast<py::ssize_t>(pool.episodes.size()));
    for (std::size_t i = 0; i < pool.episodes.size(); ++i)
        worlds.mutable_data()[i] = pool.episodes[i].world;
    return worlds;
}

// A snapshot like pool_worlds: a later reset or set_game does not show in an array already handed
// out.
py::object pool_started(py::handle object)
{
    const Pool& pool = made<PoolObject>(object).pool;
    py::array_t<bool> started(static_cast<py::ssize_t>(pool.started.size()));
    for (std::size_t i = 0; i < pool.started.size(); ++i)
        started.mutable_data()[i] = pool.started[i];
    return started;
}

// The defaults given here repeat those in the parameter string in add_pool, so a changed default
// has to be changed in both.
const char* const POOL_DOC =
    "Pool(n, max_steps=None, world=0, text=False, observe=True, workers=1, worlds=None):\n"
    "n games stepped together, in one call, the loop over them in C++; with workers=k,\n"
    "a starveling.workers.WorkerPool, the games split over k processes. worlds gives\n"
    "each game its own world, in place of world for all.\n\n"
    "reset() -> (observations, info) and step(actions) -> (observations, reward,\n"
    "terminated, truncated, info), every value an array with one row per game (the\n"
    "observations a dict of them, as Game.observe() gives for one). actions holds a slot\n"
    "of starveling.ACTIONS for each game, which its mask must allow. A game that ended\n"
    "on a step is started afresh on the next: its action is ignored, its reward is 0 and\n"
    "its observation is the new game's (Gymnasium's next-step autoreset). text=True adds\n"
    "observations['text'], each game's text; observe=False leaves out the arrays.\n"
    "step() before reset() has started every game raises RuntimeError.";

const char* const INIT_DOC =
    "n games, each with the step limit max_steps, in world or in worlds[i], none started\n"
    "until reset(); on a pool already made, its games are replaced so.";

}  // namespace

void add_pool(py::module_& module)
{
    py::class_<PoolObject, std::shared_ptr<PoolObject>> type(module, "Pool", POOL_DOC);
    // Has to come before __init__ is defined below: keep_constructor ends by deleting the class's
    // __init__, and in the other order would remove that one.
    keep_constructor(type);
    // The first string is the Python signature with its defaults, the second the arguments passed
    // on by position, so its order must match pool_start's parameters after object. Swapping text
    // and observe would raise nothing, since both are flags.
    def_python_method(
        type, "__init__",
        "n, max_steps=None, world=0, text=False, observe=True, workers=1, worlds=None, "
        "copy=True, context=None, spin=0.002",
        "n, max_steps, world, text, observe, workers, worlds, copy, context, spin", INIT_DOC,
        py::cpp_function(&pool_start));
    // reset(seed, options) is the package's, which reads the options into these.
    type.def("_reset", &pool_reset_call, py::arg("chosen"), py::arg("worlds"),
             "_reset(self, /, chosen, worlds)\n--\n\n"
             "The games where chosen is True (all when None) afresh, in worlds (theirs when\n"
             "None): (observations, info).")
        .def("step", &pool_step_call, py::arg("actions"),
             "step(self, /, actions)\n--\n\n"
             "One step of every game: (observations, reward, terminated, truncated, info).\n"
             "A slot out of range or masked for a game that goes on raises ValueError, and\n"
             "then no game has moved.")
        .def(
            "action_masks",
            [](py::handle object) {
                PoolObject& self = made<PoolObject>(object);
                // The last argument keeps the row axis even for a pool of one game, whose masks
                // then have the shape (1, len(ACTIONS)).
                return mask_array(self.pool.masks.data(), self.pool.masks.size(), true);
            },
            "action_masks(self, /)\n--\n\n"
            "A bool array of n rows of len(ACTIONS): the slots each game's next step may take.\n"
            "A game that ended on the last step shows no slot open, over or at its step\n"
            "limit; its next step starts it afresh whatever the slot.")
        .def("game", &pool_game, py::arg("i"),
             "game(self, /, i)\n--\n\nA copy of game i, as a Game: pool.games[i] is the same.")
        .def("set_game", &pool_set_game, py::arg("i"), py::arg("game"),
             "set_game(self, /, i, game)\n--\n\n"
             "Puts a copy of game, its world, limit and steps with it, into the pool as game\n"
             "i, started: its next step goes on from where it is, or starts it afresh if it\n"
             "is over or at its limit.")
        .def_property_readonly(
            "text", [](py::handle self) { return made<PoolObject>(self).text; },
            "True when observations['text'] holds each game's text.")
        .def_property_readonly(
            "observe", [](py::handle self) { return made<PoolObject>(self).observe; },
            "True when the observations hold the arrays.")
        .def_property_readonly(
            "max_steps",
            [](py::handle self) { return step_limit_object(made<PoolObject>(self).max_steps); },
            "The step limit given to Pool(), or None.")
        .def_property_readonly("worlds", &pool_worlds,
                               "Each game's world, as a uint32 array: the one it plays or will.")
        .def_property_readonly("_started", &pool_started,
                               "Which games a reset or set_game has started.")
        .def(
            "__len__", [](py::handle self) { return made<PoolObject>(self).pool.episodes.size(); },
            "__len__(self, /)\n--\n\nThe number of games.");
}

}  // namespace starveling
