// What the module's files share: the classes' C++ values, their one object protocol, the translation of values.
#pragma once

#include <Python.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "learning/episode.h"
#include "learning/observation.h"
#include "learning/slots.h"

namespace py = pybind11;

namespace starveling {

// A game that is not being played waits in its episode; a call gives it its
// turn at the game's process-wide objects, which it keeps after the call
// until another game takes its turn.
struct Game {
    static constexpr const char* NAME = "Game";
    Episode episode;
    bool binary = false;
    // A quiet game draws no text: its replies are empty, for programs that read arrays.
    bool text = true;

    Game() = default;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    // An episode must not move or end in its turn: both are set aside first.
    Game& operator=(Game&& other) noexcept
    {
        episode_set_aside(episode);
        episode_set_aside(other.episode);
        episode = std::move(other.episode);
        binary = other.binary;
        text = other.text;
        return *this;
    }
    ~Game() { episode_set_aside(episode); }
};

// --- The object protocol (protocol.cpp): made, copied and pickled, for every class alike -------
//
// pybind11 gives an object from T.__new__ alone no value, and would hand raw
// memory for one to a method that asked for a T&: every method takes its self
// as a handle and asks made() for the value. Values are held by shared_ptr,
// whose cast refuses an object without one.

[[noreturn]] void refuse_as_another(const char* name, py::handle self);
[[noreturn]] void refuse_as_unmade(const char* name);

template <class T>
bool is_made(py::handle self)
{
    try {
        return py::cast<std::shared_ptr<T>>(self) != nullptr;
    } catch (const py::cast_error&) {
        return false;
    }
}

// The value behind self, which holds it for as long as self lives.
template <class T>
T& made(py::handle self)
{
    if (!py::isinstance<T>(self)) refuse_as_another(T::NAME, self);
    try {
        return *py::cast<std::shared_ptr<T>>(self);
    } catch (const py::cast_error&) {
        refuse_as_unmade(T::NAME);
    }
}

// made() for the one call a learning loop makes millions of times, step:
// pybind11's public cast looks the class up by name on every call, which costs
// the text step of bench/python_steps's script 600 instructions of its 8,800
// (valgrind) and took it from 1.87 M to 1.72 M steps/s; here the class is
// looked up once, and the object's own record of its value is read, through
// pybind11's internals.
template <class T>
T& made_quickly(py::handle self)
{
    static const py::detail::type_info* const info = py::detail::get_type_info(typeid(T));
    if (!PyObject_TypeCheck(self.ptr(), info->type)) refuse_as_another(T::NAME, self);
    py::detail::value_and_holder holder =
        reinterpret_cast<py::detail::instance*>(self.ptr())->get_value_and_holder(info, true);
    if (!holder.holder_constructed()) refuse_as_unmade(T::NAME);
    return *holder.value_ptr<T>();
}

// The class's own constructor, the one way a value gets into an object: kept
// aside by keep_constructor when the class is defined.
template <class T>
py::handle& constructor_of()
{
    static py::handle constructor;  // lives as long as the interpreter, like the class
    return constructor;
}

// Binds the constructor that puts a given value into an object, and keeps it
// aside under no public name: the class's own __init__ is defined apart.
template <class T>
void keep_constructor(py::class_<T, std::shared_ptr<T>>& type)
{
    type.def(py::init([](const std::shared_ptr<T>& value) { return value; }));
    constructor_of<T>() = py::object(type.attr("__init__")).release();
    py::delattr(type, "__init__");
}

// Puts value into self: in place of the value self holds, or as its first.
template <class T>
void install(py::handle self, std::shared_ptr<T> value)
{
    if (is_made<T>(self)) {
        made<T>(self) = std::move(*value);
        return;
    }
    constructor_of<T>()(self, py::cast(std::move(value)));
}

// A new object of self's own class holding value: a copy keeps a subclass.
template <class T>
py::object object_like(py::handle self, std::shared_ptr<T> value)
{
    py::handle type = py::type::handle_of(self);
    py::object object = type.attr("__new__")(type);
    install(object, std::move(value));
    return object;
}

// A subclass's own attributes, in __dict__ and in __slots__: None when there
// are none, else what pickle keeps of them. restore_attributes takes it back.
py::object attributes_of(py::handle self);
void restore_attributes(py::handle self, py::handle attributes);
// Checks the pickled form before anything is changed: raises ValueError with refusal.
void check_attributes(py::handle self, py::handle attributes, const char* refusal);
// For copy.copy (memo None) and copy.deepcopy: from's attributes onto to.
void copy_attributes(py::handle from, py::handle to, py::handle memo);
// For pickle: self's class made afresh by __new__, then given state by __setstate__.
py::tuple reduced(py::handle self, py::object state);
// Binds cls.name to a Python function name(self, <parameters>) that calls call:
// pybind11 takes a function it binds under the name __init__ or __setstate__
// for a constructor, and skips it on an object already made.
void def_python_method(py::handle cls, const char* name, const char* parameters,
                       const char* arguments, const char* doc, py::cpp_function call);

// --- Values between Python and the game (values.cpp) --------------------------------------------

// Undecodable bytes become lone surrogates, which encode back to the same bytes.
py::object text_of(std::string_view bytes);
py::object reply_of(bool binary, std::string_view bytes);
py::list texts_of(const std::vector<std::string>& texts);

// The bytes of a command line given as str or bytes, and what keeps them alive.
struct Line {
    std::string_view text;
    py::object owner;
};
Line line_of(py::handle value, const char* what);

// An int, numpy's among them, but no bool.
bool is_integer(py::handle value);
// A slot of ACTIONS: an integer from 0 to SLOT_COUNT - 1.
std::size_t slot_of(py::handle value);
// A world number: 0 to 2**32 - 1.
std::uint32_t world_of(py::handle value);
// A step limit: None, or an int of at least 1.
std::optional<std::int64_t> step_limit_of(py::handle value);
py::object step_limit_object(const std::optional<std::int64_t>& limit);
// A count of games for a pool: at least 1.
std::size_t game_count_of(py::handle value);
// True or False, and nothing else.
bool flag_of(py::handle value, const char* what);
// A world for each of n games: an array of ints from 0 to 2**32 - 1; what names the argument.
std::vector<std::uint32_t> worlds_of(py::handle value, std::size_t n, const char* what);

// What a step or a start tells besides the reply: the standing, and survived once over.
py::dict info_of(const SessionStanding& standing, bool over);

// The arrays: one game's, or n games' stacked.
py::object mask_array(const SlotMask* masks, std::size_t n, bool stacked);
py::dict observation_arrays(const Observation* observations, std::size_t n, bool stacked);
// A new C-ordered array of the shape, its values not written yet: for C++ to fill in place.
template <class T>
py::array_t<T> fresh_array(std::initializer_list<py::ssize_t> shape);
// New arrays of n stacked observations, as observation_arrays gives them, into arrays; the
// rows they are written through, which a pool fills before arrays is handed on.
ObservationRows fresh_observation_arrays(std::size_t n, py::dict& arrays);

// --- The classes ---------------------------------------------------------------------------------

// A copy of the episode, as a new Python Game (game_copies.cpp).
py::object game_object(const Episode& episode, bool binary);
// What OBSERVATION describes: each array of observe(), as (shape, dtype, least, most).
py::dict observation_fields();
// clone, copies, pickles and __setstate__ (game_copies.cpp); the rest of Game (game.cpp).
void def_game_copies(py::class_<Game, std::shared_ptr<Game>>& type);
void add_game(py::module_& module);
void add_pool(py::module_& module);

}  // namespace starveling
