// The module's arrays: masks and observations as numpy arrays, and the pool that fills them.
#include <pybind11/numpy.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "learning/pool.h"
#include "module.h"

namespace starveling {

namespace {

// The shape passed in is that of one game; stacked puts an axis of n in front, so three games of
// shape (5, 2) give (3, 5, 2), while an unstacked array keeps (5, 2) with no leading 1. The
// elements are not initialised: the caller has to write them all before Python sees the array.
template <class T>
py::array_t<T> array_of(std::size_t n, bool stacked, std::vector<py::ssize_t> shape)
{
    if (stacked) shape.insert(shape.begin(), static_cast<py::ssize_t>(n));
    return py::array_t<T>(shape);
}

// Copies one field of each observation, each its size in elements, into one array.
template <class T, class Field>
py::array_t<T> gathered(const Observation* observations, std::size_t n, bool stacked,
                        std::vector<py::ssize_t> shape, Field field)
{
    py::array_t<T> array = array_of<T>(n, stacked, std::move(shape));
    T* to = array.mutable_data();
    // The elements that belong to one game: 4 stacked games of shape (5, 2) hold 40, so each call
    // of field gets 10 and the pointer moves on by 10. With n of 0 the divisor is 1, which avoids
    // a division by zero, and the loop does not run. Unstacked calls need n to be 1, since the
    // array then has room for a single game.
    const auto size = static_cast<std::size_t>(array.size()) / (n == 0 ? 1 : n);
    for (std::size_t i = 0; i < n; ++i, to += size) field(observations[i], to);
    return array;
}

// Writes worth and weight side by side, the row-major layout of a (THINGS_OBSERVED, 2) array. It
// fills 2 * OBSERVED_THINGS doubles whatever the pile holds, so no row is left uninitialised; the
// matching mask array tells which rows count.
void put_things(const std::array<ThingFigures, OBSERVED_THINGS>& things, double* to)
{
    for (const ThingFigures& thing : things) {
        *to++ = thing.worth;
        *to++ = thing.weight;
    }
}

const py::ssize_t SIDE = static_cast<py::ssize_t>(OBSERVED_SIDE);
const py::ssize_t THINGS_OBSERVED = static_cast<py::ssize_t>(OBSERVED_THINGS);

}  // namespace

// Copies n masks that lie one after another in memory into a fresh array, so Python may keep or
// alter it without touching the game's own masks. Unstacked, n has to be 1, because the array has
// then room for one mask.
py::object mask_array(const SlotMask* masks, std::size_t n, bool stacked)
{
    py::array_t<bool> array = array_of<bool>(n, stacked, {static_cast<py::ssize_t>(SLOT_COUNT)});
    // With no masks the pointer may lead to no element, so it must not be followed even to ask for
    // its data.
    if (n != 0) std::memcpy(array.mutable_data(), masks->data(), n * sizeof(SlotMask));
    return array;
}

// Each entry is a new array with its own copy of the values. The caller may therefore refill the
// same Observation objects on the next step while Python still holds the earlier arrays.
py::dict observation_arrays(const Observation* observations, std::size_t n, bool stacked)
{
    // The masks are copied as raw bytes, here and in mask_array, which is right only while a flag
    // takes one byte and SlotMask has no padding.
    static_assert(sizeof(SlotMask) == SLOT_COUNT && sizeof(bool) == 1);
    py::dict arrays;
    arrays["map"] = gathered<std::uint8_t>(observations, n, stacked, {SIDE, SIDE},
                                           [](const Observation& o, std::uint8_t* to) {
                                               std::memcpy(to, o.map.data(), o.map.size());
                                           });
    arrays["scalars"] =
        gathered<double>(observations, n, stacked, {static_cast<py::ssize_t>(FIGURE_COUNT)},
                         [](const Observation& o, double* to) {
                             // memcpy counts bytes and the figures are doubles, so the size is
                             // taken with sizeof; the element count would copy just a part of
                             // them.
                             std::memcpy(to, o.figures.data(), sizeof o.figures);
                         });
    arrays["here"] =
        gathered<double>(observations, n, stacked, {THINGS_OBSERVED, 2},
                         [](const Observation& o, double* to) { put_things(o.here, to); });
    arrays["here_mask"] = gathered<bool>(observations, n, stacked, {THINGS_OBSERVED},
                                         [](const Observation& o, bool* to) {
                                             std::memcpy(to, o.here_filled.data(), OBSERVED_THINGS);
                                         });
    arrays["carried"] =
        gathered<double>(observations, n, stacked, {THINGS_OBSERVED, 2},
                         [](const Observation& o, double* to) { put_things(o.carried, to); });
    arrays["carried_mask"] = gathered<bool>(
        observations, n, stacked, {THINGS_OBSERVED}, [](const Observation& o, bool* to) {
            std::memcpy(to, o.carried_filled.data(), OBSERVED_THINGS);
        });
    return arrays;
}

namespace {

// The pool as Python holds it: the games, and what each call fills besides the flags.
struct PoolObject {
    Pool pool;
    bool text = false;
    bool observe = true;
    // Scratch space that the pool writes into and observation_arrays copies from, kept between
    // calls to save allocating it anew. It stays empty when observe is off.
    std::vector<Observation> observations;
    std::vector<std::string> texts;
};

// The arrays of a single reset or step. They go to Python as they are, without a copy, so each
// call needs a new set: reusing one would change results that the caller has kept.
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

// The pointers in the result are borrowed from filled and self, so both must outlive the call that
// writes through them, and neither may be resized before it is done.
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
        // Resized before its address is taken, since growing the vector may move its elements.
        self.observations.resize(n);
        out.observations = self.observations.data();
    }
    if (self.text) out.texts = &self.texts;
    return out;
}

// To be called after the pool has written its results, and once per call, as it empties the texts
// it hands out. With both observe and text off the dict is empty.
py::dict observations_of(PoolObject& self)
{
    std::size_t n = self.pool.episodes.size();
    py::dict observations;
    if (self.observe) observations = observation_arrays(self.observations.data(), n, true);
    if (self.text) {
        // The list starts with n empty slots. PyList_SET_ITEM takes over the reference it is given
        // and drops no old one, which is why the text is released into it; if making a text
        // throws, a list with slots still empty can be freed.
        py::list texts(n);
        for (std::size_t i = 0; i < n; ++i)
            PyList_SET_ITEM(texts.ptr(), static_cast<Py_ssize_t>(i),
                            text_of(self.texts[i]).release().ptr());
        observations["text"] = texts;
        // The strings' memory stays for the next step's texts.
        for (std::string& text : self.texts) text.clear();
    }
    return observations;
}

// The dict refers to the same arrays as filled and copies no values; they live on in it after
// filled is gone.
py::dict info_of(const Filled& filled)
{
    py::dict info;
    info["life"] = filled.life;
    info["x"] = filled.x;
    info["y"] = filled.y;
    info["worth"] = filled.worth;
    info["survived"] = filled.survived;
    return info;
}

// The pool of a Python object, which may come from Pool.__new__ alone and hold none.
PoolObject& made_pool(py::handle self)
{
    static const py::detail::type_info* const type = py::detail::get_type_info(typeid(PoolObject));
    // This has to come before the cast below, which is valid just for an object laid out by
    // pybind11. Instances of Python subclasses of Pool pass.
    if (!PyObject_TypeCheck(self.ptr(), type->type))
        throw py::type_error(std::string("a Pool is wanted, not ") + Py_TYPE(self.ptr())->tp_name);
    py::detail::value_and_holder holder =
        reinterpret_cast<py::detail::instance*>(self.ptr())->get_value_and_holder(type, true);
    if (!holder.holder_constructed())
        throw py::type_error("this Pool was never made: Pool.__init__ was not called");
    return *holder.value_ptr<PoolObject>();
}

// The size is checked while still signed: cast to size_t, -1 would become an enormous count. If an
// argument is refused later on, the unique_ptr frees the half-made object.
std::unique_ptr<PoolObject> new_pool(py::ssize_t n, py::handle max_steps, py::handle world,
                                     bool text, bool observe)
{
    if (n < 1) throw py::value_error("a pool holds at least one game");
    auto self = std::make_unique<PoolObject>();
    self->pool = make_pool(static_cast<std::size_t>(n), step_limit_of(max_steps), world_of(world));
    self->text = text;
    self->observe = observe;
    return self;
}

// The pool fills the full set of arrays, but a reset hands back just the observations and info;
// reward and the two end flags are dropped with filled.
py::tuple pool_reset_call(py::handle object)
{
    PoolObject& self = made_pool(object);
    Filled filled = filled_for(self.pool.episodes.size());
    pool_reset(self.pool, out_for(self, filled));
    return py::make_tuple(observations_of(self), info_of(filled));
}

// The array's type and shape are checked before pool_step runs, so a refusal here leaves the games
// as they were.
py::tuple pool_step_call(py::handle object, py::handle actions)
{
    PoolObject& self = made_pool(object);
    std::size_t n = self.pool.episodes.size();
    py::array given = py::array::ensure(actions);
    if (!given) throw py::type_error("actions is an array of slots, one for each game");
    char kind = given.dtype().kind();
    // Checked before the conversion below, whose forcecast would quietly turn 2.7 into slot 2.
    // Bools are refused too, and so is an empty list, which numpy reads as floats.
    if (kind != 'i' && kind != 'u') throw py::type_error("actions is an array of int slots");
    // The number of axes is tested first, because a lone number becomes an array with no axis
    // whose length could be asked.
    if (given.ndim() != 1 || static_cast<std::size_t>(given.shape(0)) != n)
        throw py::value_error("actions holds one slot for each of the " + std::to_string(n) +
                              " games");
    // pool_step reads the slots through a plain pointer, so they must be int64 and contiguous: a
    // narrower type or a strided view such as a[::2] is copied, while an array that already fits
    // is used as it is.
    auto slots =
        py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>::ensure(given);
    Filled filled = filled_for(n);
    pool_step(self.pool, slots.data(), out_for(self, filled));
    return py::make_tuple(observations_of(self), filled.reward, filled.terminated, filled.truncated,
                          info_of(filled));
}

py::object pool_game(py::handle object, py::ssize_t i)
{
    PoolObject& self = made_pool(object);
    auto n = static_cast<py::ssize_t>(self.pool.episodes.size());
    // Negative indexes count from the end, as in Python: of 4 games, -1 becomes 3, while -5
    // becomes -1 and is refused below.
    if (i < 0) i += n;
    if (i < 0 || i >= n) throw py::index_error("the pool holds " + std::to_string(n) + " games");
    return game_object(game_from(self.pool.episodes[static_cast<std::size_t>(i)], false));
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

void add_arrays(py::module_& module)
{
    py::list actions;
    // Appended in slot order, so a name's index in ACTIONS is the number that step() takes for it.
    for (std::size_t slot = 0; slot < SLOT_COUNT; ++slot) actions.append(text_of(slot_name(slot)));
    module.attr("ACTIONS") = py::tuple(actions);

    // The methods take a bare handle instead of a PoolObject reference, so that made_pool checks
    // the object and raises its own errors for a wrong type or a Pool that was never initialised.
    py::class_<PoolObject>(module, "Pool", POOL_DOC)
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
                PoolObject& self = made_pool(object);
                return mask_array(self.pool.masks.data(), self.pool.masks.size(), true);
            },
            "action_masks(self, /)\n--\n\n"
            "A bool array of n rows of len(ACTIONS): the slots each game's next step may take.\n"
            "A game that ended on the last step shows its mask as it ended (none open once\n"
            "over); its next step starts it afresh whatever the slot.")
        .def("game", &pool_game, py::arg("i"),
             "game(self, /, i)\n--\n\nA copy of game i, as a Game: pool.games[i] is the same.")
        .def(
            "__len__", [](py::handle self) { return made_pool(self).pool.episodes.size(); },
            "__len__(self, /)\n--\n\nThe number of games.");
}

}  // namespace starveling
