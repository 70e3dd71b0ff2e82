// What the module's two files share: the Game behind a Python Game, and the arrays of the game.
#pragma once

#include <Python.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "learning/episode.h"
#include "learning/observation.h"
#include "learning/slots.h"

namespace py = pybind11;

namespace starveling {

// A game that is not being played waits in its episode. During a call it has
// its turn at the game's process-wide objects, which ends before the call
// makes any Python object: making one may run a finalizer, or let another
// thread in, and either may play another game.
struct Game {
    Episode episode;
    bool binary = false;
};

inline py::object steal(PyObject* object)
{
    if (object == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(object);
}

// Reads the game in its turn; read must make no Python object.
template <class Read>
auto reading(Game& game, Read read)
{
    EpisodeTurn turn(game.episode);
    return read();
}

// Undecodable bytes become lone surrogates, which encode back to the same bytes.
py::object text_of(std::string_view bytes);
// A copy of the episode's game, and a new Python Game that holds one.
std::unique_ptr<Game> game_from(const Episode& episode, bool binary);
py::object game_object(std::unique_ptr<Game> game);
// A world number from Python: 0 to 2**32 - 1.
std::uint32_t world_of(py::handle value);
// A step limit from Python: None, or an int of at least 1.
std::optional<std::int64_t> step_limit_of(py::handle value);

// The arrays: one game's, or n games' stacked.
py::object mask_array(const SlotMask* masks, std::size_t n, bool stacked);
py::dict observation_arrays(const Observation* observations, std::size_t n, bool stacked);
// starveling.ACTIONS, and starveling.Pool.
void add_arrays(py::module_& module);

}  // namespace starveling
