// The game as a Python module: Python's values into the session's and back, Python's own errors.
#include <Python.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control/session.h"
#include "core/console.h"
#include "learning/episode.h"
#include "learning/observation.h"
#include "learning/slots.h"
#include "module.h"

namespace starveling {
namespace {

const char* const MODULE_DOC =
    "starveling, the game, played in process: Game plays one game a line at a time.\n\n"
    "One thread at a time: the module holds the interpreter lock (the GIL) for the whole\n"
    "of every call, so threads take turns and gain nothing. Games pickle, so for many\n"
    "cores send them to worker processes (multiprocessing).";

// --- The Python object around a Game -------------------------------------------------------

const py::detail::type_info* game_type()
{
    static const py::detail::type_info* const info = py::detail::get_type_info(typeid(Game));
    return info;
}

// Where the Game of a Python object lives. The object may come from
// Game.__new__ alone, which makes no Game: then the holder is not constructed.
py::detail::value_and_holder holder_of(py::handle self)
{
    if (!PyObject_TypeCheck(self.ptr(), game_type()->type))
        throw py::type_error(std::string("a Game is wanted, not ") + Py_TYPE(self.ptr())->tp_name);
    return reinterpret_cast<py::detail::instance*>(self.ptr())
        ->get_value_and_holder(game_type(), true);
}

Game& made(py::handle self)
{
    py::detail::value_and_holder holder = holder_of(self);
    if (!holder.holder_constructed())
        throw py::type_error("this Game was never made: Game.__init__ was not called");
    return *holder.value_ptr<Game>();
}

// Puts game into self: into the Game self holds, or as its first one.
void install(py::handle self, std::unique_ptr<Game> game)
{
    py::detail::value_and_holder holder = holder_of(self);
    if (holder.holder_constructed()) {
        *holder.value_ptr<Game>() = std::move(*game);
        return;
    }
    // pybind11 may have given the object raw memory for a value before; it is
    // not a Game, and goes back as it came.
    if (holder.value_ptr() != nullptr)
        py::detail::call_operator_delete(holder.value_ptr<Game>(), holder.type->type_size,
                                         holder.type->type_align);
    holder.value_ptr() = game.release();
    holder.type->init_instance(holder.inst, nullptr);
}

}  // namespace

py::object game_object(std::unique_ptr<Game> game)
{
    py::handle type(reinterpret_cast<PyObject*>(game_type()->type));
    py::object object = type.attr("__new__")(type);
    install(object, std::move(game));
    return object;
}

namespace {

// An unmade object of self's own class, for a copy that keeps a subclass.
py::object unmade_like(py::handle self)
{
    py::handle type(reinterpret_cast<PyObject*>(Py_TYPE(self.ptr())));
    return type.attr("__new__")(type);
}

// A subclass's own attributes go with its copies.
void copy_attributes(py::handle from, py::handle to, const py::object* memo)
{
    PyObject** from_dict = _PyObject_GetDictPtr(from.ptr());
    if (from_dict == nullptr || *from_dict == nullptr || PyDict_GET_SIZE(*from_dict) == 0) return;
    py::object attributes = py::reinterpret_borrow<py::object>(*from_dict);
    if (memo != nullptr)
        attributes = py::module_::import("copy").attr("deepcopy")(attributes, *memo);
    to.attr("__dict__").attr("update")(attributes);
}

// --- Values between Python and the session -------------------------------------------------

}  // namespace

py::object text_of(std::string_view bytes)
{
    return steal(PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()),
                                      "surrogateescape"));
}

namespace {

py::object observation(const Game& game, std::string_view bytes)
{
    if (game.binary)
        return steal(
            PyBytes_FromStringAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size())));
    return text_of(bytes);
}

// The bytes of a command line given as str or bytes, and what keeps them alive.
struct Line {
    std::string_view text;
    py::object owner;
};

Line line_of(py::handle value, const char* what)
{
    Line line;
    const char* data = nullptr;
    Py_ssize_t size = 0;
    if (PyUnicode_Check(value.ptr())) {
        data = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
        if (data == nullptr) {
            // Lone surrogates have no UTF-8 of their own: they are bytes that text_of kept.
            PyErr_Clear();
            line.owner = steal(PyUnicode_AsEncodedString(value.ptr(), "utf-8", "surrogateescape"));
            data = PyBytes_AS_STRING(line.owner.ptr());
            size = PyBytes_GET_SIZE(line.owner.ptr());
        }
    } else if (PyBytes_Check(value.ptr())) {
        data = PyBytes_AS_STRING(value.ptr());
        size = PyBytes_GET_SIZE(value.ptr());
    } else {
        throw py::type_error(std::string(what) + " is a str or bytes, not " +
                             Py_TYPE(value.ptr())->tp_name);
    }
    line.text = {data, static_cast<std::size_t>(size)};
    if (line.text.find('\n') != std::string_view::npos)
        throw py::value_error(std::string(what) + " is one line and holds no line feed");
    return line;
}

// A slot is any integer, numpy's among them, but not a bool.
bool is_slot(PyObject* value)
{
    return PyIndex_Check(value) && !PyBool_Check(value) && !PyUnicode_Check(value) &&
           !PyBytes_Check(value);
}

// A number too large for a long long is out of range as -1 is.
long long slot_of(py::handle value)
{
    if (!is_slot(value.ptr()))
        throw py::type_error(std::string("a slot is an int, not ") + Py_TYPE(value.ptr())->tp_name);
    py::object number = steal(PyNumber_Index(value.ptr()));
    int overflow = 0;
    long long slot = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    if (slot == -1 && PyErr_Occurred()) throw py::error_already_set();
    return overflow != 0 ? -1 : slot;
}

}  // namespace

std::uint32_t world_of(py::handle value)
{
    if (!PyLong_Check(value.ptr()) || PyBool_Check(value.ptr()))
        throw py::type_error("world is an int");
    int overflow = 0;
    long long world = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    if (world == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow != 0 || world < 0 || world > 0xFFFFFFFFLL)
        throw py::value_error("world is a number from 0 to 2**32 - 1");
    return static_cast<std::uint32_t>(world);
}

std::optional<std::int64_t> step_limit_of(py::handle value)
{
    if (value.is_none()) return std::nullopt;
    if (!PyLong_Check(value.ptr()) || PyBool_Check(value.ptr()))
        throw py::type_error("max_steps is an int or None");
    auto limit = value.cast<std::int64_t>();
    if (limit < 1) throw py::value_error("max_steps is at least 1");
    return limit;
}

namespace {

py::object step_limit_object(const Episode& episode)
{
    return episode.max_steps ? py::object(py::int_(*episode.max_steps)) : py::object(py::none());
}

py::list texts_of(const std::vector<std::string>& texts)
{
    py::list list(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i), text_of(texts[i]).release().ptr());
    return list;
}

// Keys made once: every step builds a new info dict.
struct Keys {
    py::object life = steal(PyUnicode_InternFromString("life"));
    py::object x = steal(PyUnicode_InternFromString("x"));
    py::object y = steal(PyUnicode_InternFromString("y"));
    py::object worth = steal(PyUnicode_InternFromString("worth"));
    py::object survived = steal(PyUnicode_InternFromString("survived"));
};
Keys* keys = nullptr;

// Most steps carry nothing new, so the worth and the reward are mostly zero:
// one float object serves them all, as small ints are shared. A float is
// immutable, so nobody can tell.
PyObject* float_of(double value)
{
    static PyObject* const zero = PyFloat_FromDouble(0.0);
    if (value == 0.0 && !std::signbit(value) && zero != nullptr) {
        Py_INCREF(zero);
        return zero;
    }
    return PyFloat_FromDouble(value);
}

void set_item(PyObject* dict, const py::object& key, PyObject* value)
{
    if (value == nullptr || PyDict_SetItem(dict, key.ptr(), value) != 0) {
        Py_XDECREF(value);
        throw py::error_already_set();
    }
    Py_DECREF(value);
}

// What a call took from the session, as plain values.
struct Standing {
    SessionStanding standing;
    bool over;
};

py::object info_of(const Standing& taken)
{
    const SessionStanding& standing = taken.standing;
    py::object info = steal(PyDict_New());
    set_item(info.ptr(), keys->life, PyLong_FromLong(standing.life));
    set_item(info.ptr(), keys->x, PyLong_FromLong(standing.x));
    set_item(info.ptr(), keys->y, PyLong_FromLong(standing.y));
    set_item(info.ptr(), keys->worth, float_of(standing.worth));
    if (taken.over) set_item(info.ptr(), keys->survived, PyBool_FromLong(standing.survives));
    return info;
}

// The console's output taken as a C++ value: it must not open the next reply.
std::string output_taken()
{
    std::string text(console_peek_output());
    console_clear_output();
    return text;
}

// --- What a Game does ----------------------------------------------------------------------

struct Started {
    std::string text;
    Standing standing;
};

Started start(Game& game)
{
    EpisodeTurn turn(game.episode);
    SessionStanding standing = episode_restart(game.episode);
    std::string text = output_taken();
    return {std::move(text), {standing, session_over()}};
}

py::tuple started_tuple(const Game& game, const Started& started)
{
    return py::make_tuple(observation(game, started.text), info_of(started.standing));
}

void refuse_if_ended(const Game& game)
{
    if (game.episode.game.session.over)
        throw std::runtime_error("the game is over: reset() starts a new one");
    if (episode_ended(game.episode))
        throw std::runtime_error("the step limit is reached: reset() starts a new one");
}

// The step's reply stays with the game, where the step's first Python object
// is made from it: a str or bytes, which the garbage collector never counts.
struct Stepped {
    double reward;
    bool truncated;
    Standing standing;
};

Stepped stepped_of(const EpisodeStep& step)
{
    return {step.reward, step.truncated, {step.standing, step.terminated}};
}

Stepped step(Game& game, std::string_view line)
{
    refuse_if_ended(game);
    EpisodeTurn turn(game.episode);
    return stepped_of(episode_play(game.episode, line));
}

// A slot plays the line it stands for now; a slot out of range or masked
// plays nothing.
Stepped step_slot(Game& game, long long slot)
{
    refuse_if_ended(game);
    std::optional<EpisodeStep> step;
    {
        EpisodeTurn turn(game.episode);
        std::optional<std::string> line;
        if (slot >= 0 && slot < static_cast<long long>(SLOT_COUNT))
            line = slot_line(static_cast<std::size_t>(slot));
        if (line) step = episode_play(game.episode, *line);
    }
    if (!step) {
        if (slot < 0 || slot >= static_cast<long long>(SLOT_COUNT))
            throw py::value_error("slot " + std::to_string(slot) + " is out of range: 0 to " +
                                  std::to_string(SLOT_COUNT - 1));
        throw py::value_error("slot " + std::to_string(slot) + " is masked now: action_mask()");
    }
    return stepped_of(*step);
}

// The reply just played, read where the game keeps what it printed, which is
// then emptied even if the reply cannot be made: it must not open the next one.
py::object observation_taken(Game& game)
{
    std::string& output = game.episode.game.session.output;
    struct Emptied {
        explicit Emptied(std::string& text) : output(text) {}
        Emptied(const Emptied&) = delete;
        Emptied& operator=(const Emptied&) = delete;
        ~Emptied() { output.clear(); }
        std::string& output;
    } emptied(output);
    return observation(game, output);
}

py::object stepped_tuple(Game& game, const Stepped& stepped)
{
    py::object reply = observation_taken(game);
    py::object reward = steal(float_of(stepped.reward));
    py::object info = info_of(stepped.standing);
    py::object tuple = steal(PyTuple_New(5));
    PyTuple_SET_ITEM(tuple.ptr(), 0, reply.release().ptr());
    PyTuple_SET_ITEM(tuple.ptr(), 1, reward.release().ptr());
    PyTuple_SET_ITEM(tuple.ptr(), 2, py::bool_(stepped.standing.over).release().ptr());
    PyTuple_SET_ITEM(tuple.ptr(), 3, py::bool_(stepped.truncated).release().ptr());
    PyTuple_SET_ITEM(tuple.ptr(), 4, info.release().ptr());
    return tuple;
}

std::string ended(Game& game)
{
    if (game.episode.game.session.over)
        throw std::runtime_error("the game is over: reset() starts a new one");
    EpisodeTurn turn(game.episode);
    session_end_input();
    return output_taken();
}

}  // namespace

std::unique_ptr<Game> game_from(const Episode& episode, bool binary)
{
    auto copy = std::make_unique<Game>();
    copy->episode = copy_episode(episode);
    copy->binary = binary;
    return copy;
}

namespace {

// --- The methods, as Python calls them ------------------------------------------------------

void game_init(py::handle self, bool binary, py::handle max_steps, py::handle world)
{
    auto game = std::make_unique<Game>();
    game->binary = binary;
    game->episode.max_steps = step_limit_of(max_steps);
    game->episode.world = world_of(world);
    start(*game);
    install(self, std::move(game));
}

void game_set_state(py::handle self, py::handle state);

py::tuple game_reset(py::handle self)
{
    Game& game = made(self);
    Started started = start(game);
    return started_tuple(game, started);
}

// Python's error for whatever a call threw, for the methods that the
// interpreter calls straight, past pybind11.
template <class Call>
PyObject* guarded(Call call)
{
    try {
        return call().release().ptr();
    } catch (py::error_already_set& error) {
        error.restore();
    } catch (py::builtin_exception& error) {
        error.set_error();
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& error) {
        PyErr_SetString(PyExc_RuntimeError, error.what());
    }
    return nullptr;
}

// step is the call a learning loop makes millions of times: it is reached
// straight through the interpreter's vector call, without pybind11's general
// argument machinery, which cost 0.3 to 0.5 µs more on a short reply.
PyObject* step_call(PyObject* self, PyObject* const* args, Py_ssize_t count, PyObject* names)
{
    return guarded([&] {
        Py_ssize_t keywords = names == nullptr ? 0 : PyTuple_GET_SIZE(names);
        bool by_name = keywords == 1 &&
                       PyUnicode_CompareWithASCIIString(PyTuple_GET_ITEM(names, 0), "action") == 0;
        if (count + keywords != 1 || (keywords == 1 && !by_name))
            throw py::type_error("step() takes one argument, the action");
        Game& game = made(self);
        PyObject* action = args[0];
        if (is_slot(action)) {
            Stepped stepped = step_slot(game, slot_of(action));
            return stepped_tuple(game, stepped);
        }
        Line line = line_of(action, "an action");
        Stepped stepped = step(game, line.text);
        return stepped_tuple(game, stepped);
    });
}

// pybind11 takes any method called __init__ or __setstate__ for a constructor,
// and ignores it on an object already made; these two must act then too.
PyObject* init_call(PyObject* self, PyObject* args, PyObject* keywords)
{
    return guarded([&] {
        static const char* names[] = {"binary", "max_steps", "world", nullptr};
        int binary = 0;
        PyObject* max_steps = Py_None;
        PyObject* world = nullptr;
        if (!PyArg_ParseTupleAndKeywords(args, keywords, "|pOO:__init__", const_cast<char**>(names),
                                         &binary, &max_steps, &world))
            throw py::error_already_set();
        py::object zero = py::int_(0);
        game_init(self, binary != 0, max_steps, world != nullptr ? py::handle(world) : zero);
        return py::none();
    });
}

PyObject* set_state_call(PyObject* self, PyObject* state)
{
    return guarded([&] {
        game_set_state(self, state);
        return py::none();
    });
}

py::object game_end(py::handle self)
{
    Game& game = made(self);
    std::string text = ended(game);
    return observation(game, text);
}

py::object game_clone(py::handle self, const py::object* memo)
{
    const Game& game = made(self);
    std::unique_ptr<Game> copy = game_from(game.episode, game.binary);
    py::object other = unmade_like(self);
    install(other, std::move(copy));
    if (memo != nullptr) (*memo)[py::int_(reinterpret_cast<std::uintptr_t>(self.ptr()))] = other;
    copy_attributes(self, other, memo);
    return other;
}

// What pickle keeps: the mode, the game as bytes, the step limit and the
// steps taken, and a subclass's own attributes.
py::tuple game_state(py::handle self)
{
    const Game& game = made(self);
    std::string bytes = saved_game_bytes(game.episode.game);
    PyObject** dict = _PyObject_GetDictPtr(self.ptr());
    py::object attributes = dict != nullptr && *dict != nullptr && PyDict_GET_SIZE(*dict) != 0
                                ? py::reinterpret_borrow<py::object>(*dict)
                                : py::object(py::none());
    return py::make_tuple(game.binary, py::bytes(bytes), step_limit_object(game.episode),
                          game.episode.steps, attributes);
}

void game_set_state(py::handle self, py::handle state)
{
    const char* const refusal = "not a pickled starveling game, or one of another version";
    if (!PyTuple_Check(state.ptr()) || PyTuple_GET_SIZE(state.ptr()) != 5)
        throw py::value_error(refusal);
    auto item = [&](Py_ssize_t i) { return py::handle(PyTuple_GET_ITEM(state.ptr(), i)); };
    if (!PyBool_Check(item(0).ptr()) || !PyBytes_Check(item(1).ptr()) ||
        !PyLong_Check(item(3).ptr()) || !(item(4).is_none() || PyDict_Check(item(4).ptr())))
        throw py::value_error(refusal);
    auto game = std::make_unique<Game>();
    game->binary = item(0).ptr() == Py_True;
    game->episode.max_steps = step_limit_of(item(2));
    game->episode.steps = item(3).cast<std::int64_t>();
    if (game->episode.steps < 0) throw py::value_error(refusal);
    SavedGameRead read =
        saved_game_from_bytes(std::string_view(py::reinterpret_borrow<py::bytes>(item(1))));
    if (!read.game)
        throw py::value_error("not a pickled starveling game: " + std::string(read.refusal));
    game->episode.game = std::move(*read.game);
    reading(*game, [&] { episode_adopted(game->episode); });
    install(self, std::move(game));
    if (!item(4).is_none()) self.attr("__dict__").attr("update")(item(4));
}

py::tuple game_reduce(py::handle self, py::handle /*protocol*/)
{
    py::handle type(reinterpret_cast<PyObject*>(Py_TYPE(self.ptr())));
    return py::make_tuple(py::module_::import("copyreg").attr("__newobj__"), py::make_tuple(type),
                          game_state(self));
}

// --- Docstrings: the first line is the signature that inspect.signature reads ----------------

const char* const GAME_DOC =
    "Game(binary=False, max_steps=None, world=0): a new game, as a fresh process starts\n"
    "it; any number may exist at once, each apart from the others. world 0 is the\n"
    "maze the console program plays; any other number, up to 2**32 - 1, is another maze\n"
    "with the same rules, the same for the same number everywhere.\n\n"
    "Observations are what the console program prints: str (UTF-8, undecodable bytes\n"
    "kept by surrogateescape) or, with binary=True, bytes. Actions may be str or bytes\n"
    "either way. With max_steps, the step that reaches that many steps since the start\n"
    "says truncated, and the game takes no more until reset(). Every call holds the\n"
    "interpreter lock (GIL): one thread at a time.";

const char* const INIT_DOC =
    "__init__($self, /, binary=False, max_steps=None, world=0)\n--\n\n"
    "Makes the game and starts it; on a game already made, starts it afresh with these\n"
    "arguments.";

const char* const SET_STATE_DOC =
    "__setstate__($self, state, /)\n--\n\n"
    "Restores a state that __getstate__ gave, in place of whatever the game held;\n"
    "anything else raises ValueError and leaves the game as it was.";

const char* const STEP_DOC =
    "step($self, /, action)\n--\n\n"
    "step(action) -> (observation, reward, terminated, truncated, info)\n\n"
    "Plays one command line (str or bytes, without its line feed). The observation\n"
    "runs through the next prompt, or through the end of the final report when the\n"
    "line ends the game (quit, or hunger): then terminated is True. truncated is True\n"
    "on the step that reaches max_steps, and False otherwise. reward is the change in\n"
    "the gold worth of what is carried, as the final report values it. info holds\n"
    "life, x, y and worth, and survived once the game is over. A game that is over,\n"
    "or at its step limit, raises RuntimeError.";

}  // namespace
}  // namespace starveling

PYBIND11_MODULE(_game, module)
{
    using namespace starveling;
    // Each docstring gives its own signature, in the form inspect.signature reads.
    // pybind11's methods are bound to a capsule, which inspect takes for their
    // self: theirs name self plainly, and only the interpreter's own say $self.
    py::options options;
    options.disable_function_signatures();
    module.doc() = MODULE_DOC;
    // Output is kept for the caller, never written to the process's standard output.
    console_capture();
    keys = new Keys;  // lives as long as the interpreter, like the module
    add_arrays(module);

    py::class_<Game>(module, "Game", GAME_DOC)
        .def("reset", &game_reset,
             "reset(self, /)\n--\n\n"
             "reset() -> (observation, info): the game afresh; the observation is the\n"
             "start-up text through the first prompt. The step limit counts from here.")
        .def("end", &game_end,
             "end(self, /)\n--\n\n"
             "end() -> observation: the input ends, as at end of file: the final report.\n"
             "The game is over afterwards; a game already over raises RuntimeError.")
        .def_property_readonly(
            "over", [](py::handle self) { return made(self).episode.game.session.over; },
            "True once the game has ended: by quit, by hunger or by end().")
        .def_property_readonly(
            "life",
            [](py::handle self) {
                return reading(made(self), [] { return session_standing().life; });
            },
            "The life left, as the prompt shows it; below 1 once hunger has ended the game.")
        .def_property_readonly(
            "position",
            [](py::handle self) {
                SessionStanding standing = reading(made(self), [] { return session_standing(); });
                return py::make_tuple(standing.x, standing.y);
            },
            "(x, y): east and south count up, as the game counts them")
        .def_property_readonly(
            "binary", [](py::handle self) { return made(self).binary; },
            "True when observations are bytes, False when they are str.")
        .def_property_readonly(
            "max_steps", [](py::handle self) { return step_limit_object(made(self).episode); },
            "The step limit given to Game(), or None.")
        .def_property_readonly(
            "world", [](py::handle self) { return made(self).episode.world; },
            "The maze's world: 0 is the console program's maze.")
        .def_property_readonly(
            "steps", [](py::handle self) { return made(self).episode.steps; },
            "The steps taken since the game started.")
        .def(
            "valid_actions",
            [](py::handle self) {
                std::vector<std::string> actions =
                    reading(made(self), [] { return session_actions(); });
                return texts_of(actions);
            },
            "valid_actions(self, /)\n--\n\n"
            "valid_actions() -> list[str]: one command line for each distinct thing the\n"
            "player can do now, none of which the game refuses; none once the game is over.\n"
            "Changes nothing.")
        .def(
            "action_mask",
            [](py::handle self) {
                SlotMask mask = reading(made(self), [] {
                    SlotMask read;
                    slot_mask(read);
                    return read;
                });
                return mask_array(&mask, 1, false);
            },
            "action_mask(self, /)\n--\n\n"
            "action_mask() -> numpy bool array of len(ACTIONS): True exactly where the slot\n"
            "stands for a line valid_actions() holds now. Changes nothing.")
        .def(
            "action_line",
            [](py::handle self, py::handle given) -> py::object {
                long long slot = slot_of(given);
                if (slot < 0 || slot >= static_cast<long long>(SLOT_COUNT))
                    throw py::value_error("slot " + std::to_string(slot) + " is out of range");
                std::optional<std::string> line =
                    reading(made(self), [&] { return slot_line(static_cast<std::size_t>(slot)); });
                if (!line) throw py::value_error("slot " + std::to_string(slot) + " is masked now");
                return text_of(*line);
            },
            py::arg("slot"),
            "action_line(self, /, slot)\n--\n\n"
            "action_line(slot) -> str: the command line the slot stands for now, which\n"
            "step(slot) plays. A slot out of range or masked raises ValueError.")
        .def(
            "observe",
            [](py::handle self) {
                Observation observation = reading(made(self), [] {
                    Observation read;
                    observe(read);
                    return read;
                });
                return observation_arrays(&observation, 1, false);
            },
            "observe(self, /)\n--\n\n"
            "observe() -> dict of numpy arrays, read from the game's own state: 'map' (11 x 11\n"
            "uint8 codes around the player, north up: 0 not yet seen, 1 rock, 2 tunnel, 3 a\n"
            "closed chest, 4 things of some worth), 'scalars' (life, x, y, worth carried,\n"
            "weight carried, the next step's cost, things here, things carried), 'here' and\n"
            "'carried' (16 x 2: worth and weight of the first 16 things, in valid_actions()\n"
            "order) with 'here_mask' and 'carried_mask' (the rows filled). Changes nothing.")
        .def(
            "complete",
            [](py::handle self, py::handle text) {
                Game& game = made(self);
                Line line = line_of(text, "the text to complete");
                std::vector<std::string> candidates =
                    reading(game, [&] { return session_completions(line.text); });
                return texts_of(candidates);
            },
            py::arg("text"),
            "complete(self, /, text)\n--\n\n"
            "complete(text) -> list[str]: what Tab offers at a terminal for that text;\n"
            "each replaces the word being typed; none once the game is over. Changes\n"
            "nothing.")
        .def(
            "clone", [](py::handle self) { return game_clone(self, nullptr); },
            "clone(self, /)\n--\n\n"
            "clone() -> Game: a copy that goes on exactly as this game would, apart from it,\n"
            "of the same class and with the same attributes.")
        .def(
            "__copy__", [](py::handle self) { return game_clone(self, nullptr); },
            "__copy__(self, /)\n--\n\nThe same as clone().")
        .def(
            "__deepcopy__",
            [](py::handle self, const py::object& memo) { return game_clone(self, &memo); },
            py::arg("memo"),
            "__deepcopy__(self, memo, /)\n--\n\nclone(), with the attributes copied deeply.")
        .def("__getstate__", &game_state,
             "__getstate__(self, /)\n--\n\n"
             "What pickle keeps: the mode, the game as bytes, the step limit, the steps\n"
             "taken and the object's own attributes.")
        // Protocols 0 and 1 would otherwise copy the object the old way, which a
        // class made in C++ cannot take; this is what protocol 2 does, for all.
        .def("__reduce_ex__", &game_reduce,
             "__reduce_ex__(self, protocol, /)\n--\n\nFor pickle, whatever the protocol.");

    static PyMethodDef raw_methods[] = {
        {"step", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&step_call)),
         METH_FASTCALL | METH_KEYWORDS, STEP_DOC},
        {"__init__", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&init_call)),
         METH_VARARGS | METH_KEYWORDS, INIT_DOC},
        {"__setstate__", &set_state_call, METH_O, SET_STATE_DOC},
    };
    py::object game_class = module.attr("Game");
    auto* type = reinterpret_cast<PyTypeObject*>(game_class.ptr());
    for (PyMethodDef& method : raw_methods)
        game_class.attr(method.ml_name) = steal(PyDescr_NewMethod(type, &method));
}
