// What a Game does when Python calls it: each method takes its values in, plays, and hands plain values out.
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "control/session.h"
#include "core/console.h"
#include "module.h"

namespace starveling {

namespace {

// Each call gives the game its turn, and takes out plain values before it
// makes any Python object: making one may run a finalizer, or let another
// thread in, and either may play another game, which takes the turn. The
// one exception is the reply, below.
template <class Read>
auto reading(Game& game, Read read)
{
    episode_take_turn(game.episode);
    return read();
}

bool game_over(Game& game)
{
    return reading(game, [] { return session_over(); });
}

void refuse_if_ended(Game& game)
{
    if (!episode_ended(game.episode)) return;
    if (game_over(game)) throw std::runtime_error("the game is over: reset() starts a new one");
    throw std::runtime_error("the step limit is reached: reset() starts a new one");
}

// What a step or a start tells, as plain values.
struct Played {
    SessionStanding standing{};
    bool terminated = false;
    bool truncated = false;
    double reward = 0;
};

// The reply is made straight from the output the game keeps in its turn,
// without a copy: a str or bytes, which the garbage collector never counts,
// decoded by surrogateescape, which Python does without calling a handler, so
// nothing can run while it is made. Only a failure to make it can, once it has
// failed (Python's MemoryError may be a new object): the output is emptied
// then too, wherever the game is by then, since it must not open the next reply.
py::object reply_taken(Game& game)
{
    episode_take_turn(game.episode);
    struct Emptied {
        explicit Emptied(Game& from) : game(from) {}
        Emptied(const Emptied&) = delete;
        Emptied& operator=(const Emptied&) = delete;
        ~Emptied() { episode_session(game.episode).output.clear(); }
        Game& game;
    } emptied(game);
    return reply_of(game.binary, active_session.output);
}

Played play_line(Game& game, std::string_view line)
{
    episode_take_turn(game.episode);
    refuse_if_ended(game);
    // A quiet game's turn prints nothing, and its views skip their drawing.
    ConsoleDiscarding quiet(!game.text);
    EpisodeStep step = episode_play(game.episode, line);
    return {step.standing, step.terminated, step.truncated, step.reward};
}

// A slot plays the line it stands for now; a masked slot plays nothing.
Played play_slot(Game& game, std::size_t slot)
{
    episode_take_turn(game.episode);
    refuse_if_ended(game);
    std::optional<std::string> line = slot_line(slot);
    if (!line)
        throw py::value_error("slot " + std::to_string(slot) + " is masked now: action_mask()");
    return play_line(game, *line);
}

// The reply first, while the game still has its turn.
py::tuple stepped_tuple(Game& game, const Played& played)
{
    py::object reply = reply_taken(game);
    return py::make_tuple(reply, py::float_(played.reward), played.terminated, played.truncated,
                          info_of(played.standing, played.terminated));
}

py::tuple game_step(py::handle self, py::handle action)
{
    Game& game = made_quickly<Game>(self);
    if (PyUnicode_Check(action.ptr()) || PyBytes_Check(action.ptr())) {
        Line line = line_of(action, "an action");
        return stepped_tuple(game, play_line(game, line.text));
    }
    if (!is_integer(action))
        throw py::type_error(std::string("an action is a str, bytes or a slot, not ") +
                             Py_TYPE(action.ptr())->tp_name);
    return stepped_tuple(game, play_slot(game, slot_of(action)));
}

// The game afresh; its start-up text waits in its output for the first reply.
Played start(Game& game)
{
    ConsoleDiscarding quiet(!game.text);
    episode_take_turn(game.episode);
    SessionStanding standing = episode_restart(game.episode);
    return {standing, session_over(), false, 0};
}

void game_start(py::handle self, py::handle binary, py::handle max_steps, py::handle world,
                py::handle text)
{
    auto game = std::make_shared<Game>();
    game->binary = flag_of(binary, "binary");
    game->text = flag_of(text, "text");
    game->episode.max_steps = step_limit_of(max_steps);
    game->episode.world = world_of(world);
    start(*game);
    reading(*game, [] { console_clear_output(); });
    install(self, std::move(game));
}

py::tuple game_reset(py::handle self)
{
    Game& game = made<Game>(self);
    Played started = start(game);
    py::object reply = reply_taken(game);
    return py::make_tuple(reply, info_of(started.standing, started.terminated));
}

py::object game_end(py::handle self)
{
    Game& game = made<Game>(self);
    if (game_over(game)) throw std::runtime_error("the game is over: reset() starts a new one");
    ConsoleDiscarding quiet(!game.text);
    reading(game, [] { session_end_input(); });
    return reply_taken(game);
}

// --- Docstrings: the first line is the signature that inspect.signature reads ----------------

const char* const GAME_DOC =
    "Game(binary=False, max_steps=None, world=0, text=True): a new game, as a fresh\n"
    "process starts it; any number may exist at once, each apart from the others. world\n"
    "0 is the maze the console program plays; any other number, up to 2**32 - 1, is\n"
    "another maze with the same rules, the same for the same number everywhere.\n\n"
    "Observations are what the console program prints: str (UTF-8, undecodable bytes\n"
    "kept by surrogateescape) or, with binary=True, bytes. Actions may be str or bytes\n"
    "either way. With max_steps, the step that reaches that many steps since the start\n"
    "says truncated, and the game takes no more until reset(). With text=False the game\n"
    "draws no text, for programs that read arrays: every observation is empty, and the\n"
    "game is the same game. Every call holds the interpreter lock (GIL): one thread at\n"
    "a time.";

const char* const INIT_DOC =
    "Makes the game and starts it; on a game already made, starts it afresh with these\n"
    "arguments.";

const char* const STEP_DOC =
    "step($self, /, action)\n--\n\n"
    "step(action) -> (observation, reward, terminated, truncated, info)\n\n"
    "Plays one command line (str or bytes, without its line feed), or the line a slot\n"
    "of ACTIONS stands for now. The observation runs through the next prompt, or\n"
    "through the end of the final report when the line ends the game (quit, or\n"
    "hunger): then terminated is True. truncated is True on the step that reaches\n"
    "max_steps, and False otherwise. reward is the change in the gold worth of what is\n"
    "carried, as the final report values it. info holds life, x, y and worth, and\n"
    "survived once the game is over. A game that is over, or at its step limit, raises\n"
    "RuntimeError.";

const char* const OBSERVE_DOC =
    "observe(self, /)\n--\n\n"
    "observe() -> dict of numpy arrays, read from the game's own state: 'map' (11 x 11\n"
    "uint8 codes around the player, north up: 0 not yet seen, 1 rock, 2 tunnel, 3 a\n"
    "closed chest, 4 things of some worth), 'scalars' (life, x, y, worth carried,\n"
    "weight carried, the next step's cost, things here, things carried), 'here' and\n"
    "'carried' (THING_SLOTS x 2: worth and weight of the first THING_SLOTS things, in\n"
    "valid_actions() order) with 'here_mask' and 'carried_mask' (the rows filled).\n"
    "Changes nothing.";

SessionStanding standing_of(py::handle self)
{
    return reading(made<Game>(self), [] { return session_standing(); });
}

void def_properties(py::class_<Game, std::shared_ptr<Game>>& type)
{
    type.def_property_readonly(
            "over", [](py::handle self) { return game_over(made<Game>(self)); },
            "True once the game has ended: by quit, by hunger or by end().")
        .def_property_readonly(
            "life", [](py::handle self) { return standing_of(self).life; },
            "The life left, as the prompt shows it; below 1 once hunger has ended the game.")
        .def_property_readonly(
            "position",
            [](py::handle self) {
                SessionStanding standing = standing_of(self);
                return py::make_tuple(standing.x, standing.y);
            },
            "(x, y): east and south count up, as the game counts them")
        .def_property_readonly(
            "binary", [](py::handle self) { return made<Game>(self).binary; },
            "True when observations are bytes, False when they are str.")
        .def_property_readonly(
            "max_steps",
            [](py::handle self) { return step_limit_object(made<Game>(self).episode.max_steps); },
            "The step limit given to Game(), or None.")
        .def_property_readonly(
            "text", [](py::handle self) { return made<Game>(self).text; },
            "False for a quiet game, whose observations are empty.")
        .def_property_readonly(
            "world", [](py::handle self) { return made<Game>(self).episode.world; },
            "The maze's world: 0 is the console program's maze.")
        .def_property_readonly(
            "steps", [](py::handle self) { return made<Game>(self).episode.steps; },
            "The steps taken since the game started.");
}

void def_reading_methods(py::class_<Game, std::shared_ptr<Game>>& type)
{
    type.def(
            "valid_actions",
            [](py::handle self) {
                Game& game = made<Game>(self);
                return texts_of(reading(game, [&] { return episode_actions(game.episode); }));
            },
            "valid_actions(self, /)\n--\n\n"
            "valid_actions() -> list[str]: one command line for each distinct thing the\n"
            "player can do now, none of which the game refuses; none once the game is over.\n"
            "Changes nothing.")
        .def(
            "action_mask",
            [](py::handle self) {
                Game& game = made<Game>(self);
                SlotMask mask = reading(game, [&] {
                    SlotMask read;
                    episode_mask(game.episode, read);
                    return read;
                });
                return mask_array(&mask, 1, false);
            },
            "action_mask(self, /)\n--\n\n"
            "action_mask() -> numpy bool array of len(ACTIONS): True exactly where the slot\n"
            "stands for a line valid_actions() holds now. Changes nothing.")
        .def(
            "action_line",
            [](py::handle self, py::handle given) {
                std::size_t slot = slot_of(given);
                Game& game = made<Game>(self);
                std::optional<std::string> line = reading(game, [&] {
                    return episode_ended(game.episode) ? std::nullopt : slot_line(slot);
                });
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
                Observation observation = reading(made<Game>(self), [] {
                    Observation read;
                    observe(read);
                    return read;
                });
                return observation_arrays(&observation, 1, false);
            },
            OBSERVE_DOC)
        .def(
            "complete",
            [](py::handle self, py::handle text) {
                Game& game = made<Game>(self);
                Line line = line_of(text, "the text to complete");
                return texts_of(reading(game, [&] { return session_completions(line.text); }));
            },
            py::arg("text"),
            "complete(self, /, text)\n--\n\n"
            "complete(text) -> list[str]: what Tab offers at a terminal for that text;\n"
            "each replaces the word being typed; none once the game is over. Changes\n"
            "nothing.");
}

// step is the call a learning loop makes millions of times: through the
// interpreter's vector call rather than pybind11's dispatch, which costs 1,150
// instructions a call (valgrind, of a text step's 8,150 on bench/python_steps's
// script), the text step went from 1.37 M to 1.72 M steps/s.
// Python's errors for what it throws are what pybind11 would raise.
PyObject* step_call(PyObject* self, PyObject* const* args, Py_ssize_t count, PyObject* names)
{
    try {
        Py_ssize_t keywords = names == nullptr ? 0 : PyTuple_GET_SIZE(names);
        bool by_name = keywords == 1 &&
                       PyUnicode_CompareWithASCIIString(PyTuple_GET_ITEM(names, 0), "action") == 0;
        if (count + keywords != 1 || (keywords == 1 && !by_name))
            throw py::type_error("step() takes one argument, the action");
        return game_step(self, args[0]).release().ptr();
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

PyMethodDef step_method = {"step",
                           reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&step_call)),
                           METH_FASTCALL | METH_KEYWORDS, STEP_DOC};

}  // namespace

void add_game(py::module_& module)
{
    py::class_<Game, std::shared_ptr<Game>> type(module, "Game", GAME_DOC, py::dynamic_attr());
    keep_constructor(type);
    def_python_method(type, "__init__", "binary=False, max_steps=None, world=0, text=True",
                      "binary, max_steps, world, text", INIT_DOC, py::cpp_function(&game_start));
    type.def("reset", &game_reset,
             "reset(self, /)\n--\n\n"
             "reset() -> (observation, info): the game afresh; the observation is the\n"
             "start-up text through the first prompt. The step limit counts from here.")
        .def("end", &game_end,
             "end(self, /)\n--\n\n"
             "end() -> observation: the input ends, as at end of file: the final report.\n"
             "The game is over afterwards; a game already over raises RuntimeError.");
    def_properties(type);
    def_reading_methods(type);
    def_game_copies(type);
    auto* game_type = reinterpret_cast<PyTypeObject*>(type.ptr());
    py::setattr(type, "step",
                py::reinterpret_steal<py::object>(PyDescr_NewMethod(game_type, &step_method)));
}

}  // namespace starveling
