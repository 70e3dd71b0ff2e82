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
    static constexpr const char* NAME = "Pool";
    Pool pool;
    bool text = false;
    bool observe = true;
    std::vector<Observation> observations;
    std::vector<std::string> texts;
};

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

Filled filled_for(std::size_t n)
{
    auto size = static_cast<py::ssize_t>(n);
    return {py::array_t<double>(size),       py::array_t<bool>(size),
            py::array_t<bool>(size),         py::array_t<std::int32_t>(size),
            py::array_t<std::int32_t>(size), py::array_t<std::int32_t>(size),
            py::array_t<double>(size),       py::array_t<bool>(size)};
}

PoolOut out_for(PoolObject& self, Filled& filled)
{
    PoolOut out;
    out.reward = filled.reward.mutable_data();
    out.terminated = filled.terminated.mutable_data();
    out.truncated = filled.truncated.mutable_data();
    out.life = filled.life.mutable_data();
    out.x = filled.x.mutable_data();
    out.y = filled.y.mutable_data();
    out.worth = filled.worth.mutable_data();
    out.survived = filled.survived.mutable_data();
    std::size_t n = self.pool.episodes.size();
    if (self.observe) {
        self.observations.resize(n);
        out.observations = self.observations.data();
    }
    if (self.text) out.texts = &self.texts;
    return out;
}

py::dict observations_of(PoolObject& self)
{
    std::size_t n = self.pool.episodes.size();
    py::dict observations;
    if (self.observe) observations = observation_arrays(self.observations.data(), n, true);
    if (self.text) {
        observations["text"] = texts_of(self.texts);
        // The strings' memory stays for the next step's texts.
        for (std::string& text : self.texts) text.clear();
    }
    return observations;
}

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

std::shared_ptr<PoolObject> new_pool(py::handle n, py::handle max_steps, py::handle world,
                                     py::handle text, py::handle observe)
{
    auto self = std::make_shared<PoolObject>();
    std::size_t count = game_count_of(n);
    std::optional<std::int64_t> limit = step_limit_of(max_steps);
    std::uint32_t number = world_of(world);
    self->text = flag_of(text, "text");
    self->observe = flag_of(observe, "observe");
    try {
        self->pool = make_pool(count, limit, number);
    } catch (const std::length_error&) {
        throw std::bad_alloc();
    }
    return self;
}

py::tuple pool_reset_call(py::handle object)
{
    PoolObject& self = made<PoolObject>(object);
    Filled filled = filled_for(self.pool.episodes.size());
    pool_reset(self.pool, out_for(self, filled));
    return py::make_tuple(observations_of(self), info_arrays(filled));
}

py::tuple pool_step_call(py::handle object, py::handle actions)
{
    PoolObject& self = made<PoolObject>(object);
    std::size_t n = self.pool.episodes.size();
    py::array given = py::array::ensure(actions);
    if (!given) throw py::type_error("actions is an array of slots, one for each game");
    char kind = given.dtype().kind();
    if (kind != 'i' && kind != 'u') throw py::type_error("actions is an array of int slots");
    if (given.ndim() != 1 || static_cast<std::size_t>(given.shape(0)) != n)
        throw py::value_error("actions holds one slot for each of the " + std::to_string(n) +
                              " games");
    auto slots =
        py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>::ensure(given);
    Filled filled = filled_for(n);
    pool_step(self.pool, slots.data(), out_for(self, filled));
    return py::make_tuple(observations_of(self), filled.reward, filled.terminated, filled.truncated,
                          info_arrays(filled));
}

py::object pool_game(py::handle object, py::ssize_t i)
{
    PoolObject& self = made<PoolObject>(object);
    auto n = static_cast<py::ssize_t>(self.pool.episodes.size());
    if (i < 0) i += n;
    if (i < 0 || i >= n) throw py::index_error("the pool holds " + std::to_string(n) + " games");
    return game_object(self.pool.episodes[static_cast<std::size_t>(i)], false);
}

const char* const POOL_DOC =
    "Pool(n, max_steps=None, world=0, text=False, observe=True): n games of one world\n"
    "stepped together, in one call, the loop over them in C++.\n\n"
    "reset() -> (observations, info) and step(actions) -> (observations, reward,\n"
    "terminated, truncated, info), every value an array with one row per game (the\n"
    "observations a dict of them, as Game.observe() gives for one). actions holds a slot\n"
    "of starveling.ACTIONS for each game, which its mask must allow. A game that ended\n"
    "on a step is started afresh on the next: its action is ignored, its reward is 0 and\n"
    "its observation is the new game's (Gymnasium's next-step autoreset). text=True adds\n"
    "observations['text'], each game's text; observe=False leaves out the arrays.";

}  // namespace

void add_pool(py::module_& module)
{
    py::class_<PoolObject, std::shared_ptr<PoolObject>>(module, "Pool", POOL_DOC)
        .def(py::init(&new_pool), py::arg("n"), py::arg("max_steps") = py::none(),
             py::arg("world") = 0, py::arg("text") = false, py::arg("observe") = true,
             "__init__(self, /, n, max_steps=None, world=0, text=False, observe=True)\n--\n\n"
             "n games of the world, each with the step limit max_steps.")
        .def("reset", &pool_reset_call,
             "reset(self, /)\n--\n\nEvery game afresh: (observations, info).")
        .def("step", &pool_step_call, py::arg("actions"),
             "step(self, /, actions)\n--\n\n"
             "One step of every game: (observations, reward, terminated, truncated, info).\n"
             "A slot out of range or masked for a game that goes on raises ValueError, and\n"
             "then no game has moved.")
        .def(
            "action_masks",
            [](py::handle object) {
                PoolObject& self = made<PoolObject>(object);
                return mask_array(self.pool.masks.data(), self.pool.masks.size(), true);
            },
            "action_masks(self, /)\n--\n\n"
            "A bool array of n rows of len(ACTIONS): the slots each game's next step may take.\n"
            "A game that ended on the last step shows no slot open, over or at its step\n"
            "limit; its next step starts it afresh whatever the slot.")
        .def("game", &pool_game, py::arg("i"),
             "game(self, /, i)\n--\n\nA copy of game i, as a Game: pool.games[i] is the same.")
        .def(
            "__len__", [](py::handle self) { return made<PoolObject>(self).pool.episodes.size(); },
            "__len__(self, /)\n--\n\nThe number of games.");
}

}  // namespace starveling
