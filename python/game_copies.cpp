// A Game copied and pickled: what clone(), copy, deepcopy and pickle make of one, and take back.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "control/session.h"
#include "module.h"

namespace starveling {

namespace {

std::shared_ptr<Game> copy_of(const Episode& episode, bool binary, bool text = true)
{
    auto copy = std::make_shared<Game>();
    copy->episode = copy_episode(episode);
    copy->binary = binary;
    copy->text = text;
    return copy;
}

py::object game_clone(py::handle self, py::handle memo)
{
    Game& game = made<Game>(self);
    episode_set_aside(game.episode);
    py::object other = object_like(self, copy_of(game.episode, game.binary, game.text));
    if (!memo.is_none()) memo[py::int_(reinterpret_cast<std::uintptr_t>(self.ptr()))] = other;
    copy_attributes(self, other, memo);
    return other;
}

// What pickle keeps: the mode, the game as bytes, the step limit and the
// steps taken, and a subclass's own attributes; then False for a quiet game,
// whose pickle alone has a sixth field, so that every other pickle stays as it was.
py::tuple game_state(py::handle self)
{
    Game& game = made<Game>(self);
    episode_set_aside(game.episode);
    py::bytes bytes(saved_game_bytes(game.episode.game));
    py::tuple state = py::make_tuple(game.binary, bytes, step_limit_object(game.episode.max_steps),
                                     game.episode.steps, attributes_of(self));
    if (game.text) return state;
    return py::reinterpret_steal<py::tuple>(
        PySequence_Concat(state.ptr(), py::make_tuple(false).ptr()));
}

// The steps taken: an int from 0 to the step limit, which a game at its limit has reached.
std::int64_t steps_of(py::handle value, const std::optional<std::int64_t>& limit,
                      const char* refusal)
{
    const std::string why = std::string(refusal) + ": a count of steps taken that no game has";
    if (!PyLong_Check(value.ptr()) || PyBool_Check(value.ptr())) throw py::value_error(why);
    int overflow = 0;
    long long steps = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    if (overflow != 0 || steps < 0 || (limit && steps > *limit)) throw py::value_error(why);
    return steps;
}

void game_set_state(py::handle self, py::handle state)
{
    const char* const refusal = "not a pickled starveling game, or one of another version";
    Py_ssize_t fields = PyTuple_Check(state.ptr()) ? PyTuple_GET_SIZE(state.ptr()) : 0;
    if (fields != 5 && fields != 6) throw py::value_error(refusal);
    py::tuple items = py::reinterpret_borrow<py::tuple>(state);
    if (!PyBool_Check(items[0].ptr()) || !PyBytes_Check(items[1].ptr()) ||
        !PyLong_Check(items[3].ptr()) || (fields == 6 && items[5].ptr() != Py_False))
        throw py::value_error(refusal);
    check_attributes(self, items[4], refusal);
    auto game = std::make_shared<Game>();
    game->binary = items[0].ptr() == Py_True;
    game->text = fields == 5;
    try {
        game->episode.max_steps = step_limit_of(items[2]);
    } catch (const py::builtin_exception&) {
        throw py::value_error(std::string(refusal) + ": a step limit that is none");
    }
    game->episode.steps = steps_of(items[3], game->episode.max_steps, refusal);
    SavedGameRead read = saved_game_from_bytes(std::string_view(items[1].cast<py::bytes>()));
    if (!read.game)
        throw py::value_error("not a pickled starveling game: " + std::string(read.refusal));
    game->episode.game = std::move(*read.game);
    episode_take_turn(game->episode);
    episode_adopted(game->episode);
    episode_set_aside(game->episode);
    install(self, std::move(game));
    restore_attributes(self, items[4]);
}

const char* const SET_STATE_DOC =
    "Restores a state that __getstate__ gave, in place of whatever the game held;\n"
    "anything else raises ValueError and leaves the game as it was.";

}  // namespace

py::object game_object(const Episode& episode, bool binary)
{
    return py::cast(copy_of(episode, binary));
}

void def_game_copies(py::class_<Game, std::shared_ptr<Game>>& type)
{
    def_python_method(type, "__setstate__", "state, /", "state", SET_STATE_DOC,
                      py::cpp_function(&game_set_state));
    type.def(
            "clone", [](py::handle self) { return game_clone(self, py::none()); },
            "clone(self, /)\n--\n\n"
            "clone() -> Game: a copy that goes on exactly as this game would, apart from it,\n"
            "of the same class and with the same attributes.")
        .def(
            "__copy__", [](py::handle self) { return game_clone(self, py::none()); },
            "__copy__(self, /)\n--\n\nThe same as clone().")
        .def(
            "__deepcopy__", [](py::handle self, py::dict memo) { return game_clone(self, memo); },
            py::arg("memo"),
            "__deepcopy__(self, memo, /)\n--\n\nclone(), with the attributes copied deeply.")
        .def("__getstate__", &game_state,
             "__getstate__(self, /)\n--\n\n"
             "What pickle keeps: the mode, the game as bytes, the step limit, the steps\n"
             "taken and the object's own attributes.")
        // Protocols 0 and 1 would otherwise copy the object the old way, which a
        // class made in C++ cannot take; this is what protocol 2 does, for all.
        .def(
            "__reduce_ex__",
            [](py::handle self, py::handle /*protocol*/) {
                return reduced(self, game_state(self));
            },
            "__reduce_ex__(self, protocol, /)\n--\n\nFor pickle, whatever the protocol.");
}

}  // namespace starveling
