// The game as a Python module: Python's values into the session's and back, Python's own errors.
#include <Python.h>
#include <pybind11/pybind11.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control/completion.h"
#include "control/session.h"
#include "core/console.h"

namespace py = pybind11;

namespace starveling {
namespace {

const char* const MODULE_DOC =
    "starveling, the game, played in process: Game plays one game a line at a time.\n\n"
    "One thread at a time: the module holds the interpreter lock (the GIL) for the whole\n"
    "of every call, so threads take turns and gain nothing. Games pickle, so for many\n"
    "cores send them to worker processes (multiprocessing).";

// A game that is not being played waits in its SavedGame. The one being played
// lives in the game's process-wide objects, and its SavedGame holds whatever
// they held before: a trade, undone when another game takes its turn.
struct Game {
    SavedGame saved;
    bool binary = false;
    // The worth after the last step, so the next step's reward needs one
    // valuation, not two; nothing but a step changes what is carried.
    std::optional<double> worth;

    Game() = default;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    ~Game();
};

Game* playing = nullptr;

void play(Game& game)
{
    if (playing == &game) return;
    if (playing != nullptr) swap_active_game(playing->saved);
    swap_active_game(game.saved);
    playing = &game;
}

// After this the game's SavedGame holds the game itself.
void set_aside(Game& game)
{
    if (playing != &game) return;
    swap_active_game(game.saved);
    playing = nullptr;
}

Game::~Game() { set_aside(*this); }

py::object steal(PyObject* object)
{
    if (object == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(object);
}

// Undecodable bytes become lone surrogates, which encode back to the same bytes.
py::object text_of(std::string_view bytes)
{
    return steal(PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()),
                                      "surrogateescape"));
}

py::object observation(const Game& game, std::string_view bytes)
{
    if (game.binary)
        return steal(
            PyBytes_FromStringAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size())));
    return text_of(bytes);
}

// The reply just played, read where the console keeps it, which is then
// emptied even if the reply cannot be made: it must not open the next one.
py::object observation_taken(const Game& game)
{
    struct Emptied {
        Emptied() = default;
        Emptied(const Emptied&) = delete;
        Emptied& operator=(const Emptied&) = delete;
        ~Emptied() { console_clear_output(); }
    } emptied;
    return observation(game, console_peek_output());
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

void refuse_if_over()
{
    if (session_over()) throw std::runtime_error("the game is over: reset() starts a new one");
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

py::object info_of(const SessionStanding& standing)
{
    py::object info = steal(PyDict_New());
    set_item(info.ptr(), keys->life, PyLong_FromLong(standing.life));
    set_item(info.ptr(), keys->x, PyLong_FromLong(standing.x));
    set_item(info.ptr(), keys->y, PyLong_FromLong(standing.y));
    set_item(info.ptr(), keys->worth, float_of(standing.worth));
    if (session_over()) set_item(info.ptr(), keys->survived, PyBool_FromLong(standing.survives));
    return info;
}

py::tuple game_reset(Game& game)
{
    set_aside(game);
    game.saved = SavedGame{};
    game.worth.reset();
    play(game);
    session_start();
    std::string text = console_take_output();
    return py::make_tuple(observation(game, text), info_of(session_standing()));
}

std::unique_ptr<Game> new_game(bool binary)
{
    auto game = std::make_unique<Game>();
    game->binary = binary;
    game_reset(*game);
    return game;
}

py::tuple game_step(Game& game, py::handle action)
{
    Line line = line_of(action, "an action");
    play(game);
    refuse_if_over();
    double before = game.worth ? *game.worth : session_standing().worth;
    session_play_line(line.text);
    SessionStanding after = session_standing();
    game.worth = after.worth;
    py::object reply = observation_taken(game);
    py::object info = info_of(after);
    py::object tuple = steal(PyTuple_New(5));
    PyTuple_SET_ITEM(tuple.ptr(), 0, reply.release().ptr());
    PyTuple_SET_ITEM(tuple.ptr(), 1, steal(float_of(after.worth - before)).release().ptr());
    PyTuple_SET_ITEM(tuple.ptr(), 2, py::bool_(session_over()).release().ptr());
    PyTuple_SET_ITEM(tuple.ptr(), 3, py::bool_(false).release().ptr());
    PyTuple_SET_ITEM(tuple.ptr(), 4, info.release().ptr());
    return py::reinterpret_steal<py::tuple>(tuple.release());
}

py::object game_end(Game& game)
{
    play(game);
    refuse_if_over();
    session_end_input();
    return observation(game, console_take_output());
}

// step is the call a learning loop makes millions of times: it is reached
// straight through the interpreter's vector call, without pybind11's general
// argument machinery, which cost 0.3 to 0.5 µs more on a short reply.
PyObject* step_call(PyObject* self, PyObject* const* args, Py_ssize_t count, PyObject* names)
{
    try {
        Py_ssize_t keywords = names == nullptr ? 0 : PyTuple_GET_SIZE(names);
        bool by_name = keywords == 1 &&
                       PyUnicode_CompareWithASCIIString(PyTuple_GET_ITEM(names, 0), "action") == 0;
        if (count + keywords != 1 || (keywords == 1 && !by_name))
            throw py::type_error("step() takes one argument, the action");
        // The method's descriptor has checked that self is a Game; the value
        // is read straight from it, since a cast would look its type up by name.
        auto* instance = reinterpret_cast<py::detail::instance*>(self);
        auto* game = static_cast<Game*>(instance->get_value_and_holder().value_ptr());
        if (game == nullptr)
            throw py::type_error("this Game was never made: Game.__init__ was not called");
        return game_step(*game, args[0]).release().ptr();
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

std::unique_ptr<Game> game_clone(Game& game)
{
    set_aside(game);
    auto copy = std::make_unique<Game>();
    copy->saved = copy_saved_game(game.saved);
    copy->binary = game.binary;
    copy->worth = game.worth;
    return copy;
}

// What pickle keeps: the mode and the game as bytes.
py::tuple pickled(Game& game)
{
    set_aside(game);
    return py::make_tuple(game.binary, py::bytes(saved_game_bytes(game.saved)));
}

std::unique_ptr<Game> unpickled(const py::tuple& state)
{
    if (state.size() != 2 || !PyBool_Check(state[0].ptr()) || !PyBytes_Check(state[1].ptr()))
        throw py::value_error("not a pickled starveling game: the state is not (bool, bytes)");
    SavedGameRead read = saved_game_from_bytes(std::string_view(state[1].cast<py::bytes>()));
    if (!read.game)
        throw py::value_error("not a pickled starveling game: " + std::string(read.refusal));
    auto game = std::make_unique<Game>();
    game->saved = std::move(*read.game);
    game->binary = state[0].cast<bool>();
    return game;
}

const char* const GAME_DOC =
    "Game(binary=False): a new game, as a fresh process starts it; any number may\n"
    "exist at once, each apart from the others.\n\n"
    "Observations are what the console program prints: str (UTF-8, undecodable bytes\n"
    "kept by surrogateescape) or, with binary=True, bytes. Actions may be str or bytes\n"
    "either way. Every call holds the interpreter lock (GIL): one thread at a time.";

const char* const STEP_DOC =
    "step(action) -> (observation, reward, terminated, truncated, info)\n\n"
    "Plays one command line (str or bytes, without its line feed). The observation\n"
    "runs through the next prompt, or through the end of the final report when the\n"
    "line ends the game (quit, or hunger): then terminated is True. truncated is\n"
    "always False. reward is the change in the gold worth of what is carried, as the\n"
    "final report values it. info holds life, x, y and worth, and survived once the\n"
    "game is over. A game that is over raises RuntimeError.";

}  // namespace
}  // namespace starveling

PYBIND11_MODULE(_game, module)
{
    using namespace starveling;
    module.doc() = MODULE_DOC;
    // Output is kept for the caller, never written to the process's standard output.
    console_capture();
    keys = new Keys;  // lives as long as the interpreter, like the module

    py::class_<Game>(module, "Game", GAME_DOC)
        .def(py::init(&new_game), py::arg("binary") = false)
        .def("reset", &game_reset,
             "reset() -> (observation, info): the game afresh; the observation is the\n"
             "start-up text through the first prompt.")
        .def("end", &game_end,
             "end() -> observation: the input ends, as at end of file: the final report.\n"
             "The game is over afterwards; a game already over raises RuntimeError.")
        .def_property_readonly("over",
                               [](Game& game) {
                                   play(game);
                                   return session_over();
                               })
        .def_property_readonly("life",
                               [](Game& game) {
                                   play(game);
                                   return session_standing().life;
                               })
        .def_property_readonly(
            "position",
            [](Game& game) {
                play(game);
                SessionStanding standing = session_standing();
                return py::make_tuple(standing.x, standing.y);
            },
            "(x, y): east and south count up, as the game counts them")
        .def_property_readonly("binary", [](const Game& game) { return game.binary; })
        .def(
            "valid_actions",
            [](Game& game) {
                play(game);
                return texts_of(session_actions());
            },
            "valid_actions() -> list[str]: one command line for each distinct thing the\n"
            "player can do now, none of which the game refuses; none once the game is over.\n"
            "Changes nothing.")
        .def(
            "complete",
            [](Game& game, py::handle text) {
                Line line = line_of(text, "the text to complete");
                play(game);
                return texts_of(complete_command(line.text).candidates);
            },
            py::arg("text"),
            "complete(text) -> list[str]: what Tab offers at a terminal for that text;\n"
            "each replaces the word being typed. Changes nothing.")
        .def("clone", &game_clone,
             "clone() -> Game: a copy that goes on exactly as this game would, apart from it.")
        .def("__copy__", &game_clone)
        .def(
            "__deepcopy__", [](Game& game, const py::object&) { return game_clone(game); },
            py::arg("memo"))
        .def(py::pickle(&pickled, &unpickled))
        // Protocols 0 and 1 would otherwise copy the object the old way, which a
        // class made in C++ cannot take; this is what protocol 2 does, for all.
        .def("__reduce__", [](const py::object& self) {
            return py::make_tuple(py::module_::import("copyreg").attr("__newobj__"),
                                  py::make_tuple(py::type::of(self)), self.attr("__getstate__")());
        });

    static PyMethodDef step_method = {
        "step", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&step_call)),
        METH_FASTCALL | METH_KEYWORDS, STEP_DOC};
    py::object game_class = module.attr("Game");
    auto* type = reinterpret_cast<PyTypeObject*>(game_class.ptr());
    game_class.attr("step") = steal(PyDescr_NewMethod(type, &step_method));
}
