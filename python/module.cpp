// The game as a Python module: its classes, and the console's output kept for them.
#include "module.h"
#include "core/console.h"

namespace {

// Exposes one game to Python: to make, reset, step, read, copy and pickle. The state lives in a
// C++ Game inside the Python object, reached through checks that tell an object made by __new__
// alone from a finished one. The session functions take no game argument, so they are called
// inside an EpisodeTurn or reading(), which name the game. step, __init__ and __setstate__ are
// plain C functions set on the class at the end, with their own translation of C++ exceptions; the
// other methods go through pybind11. A game from arguments or a pickle is built apart and
// installed last, so a refusal leaves the old one.
const char* const MODULE_DOC =
    "starveling, the game, played in process: Game plays one game a line at a time.\n\n"
    "One thread at a time: the module holds the interpreter lock (the GIL) for the whole\n"
    "of every call, so threads take turns and gain nothing. Games pickle, so for many\n"
    "cores send them to worker processes (multiprocessing).";

}  // namespace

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
    py::list actions;
    for (std::size_t slot = 0; slot < SLOT_COUNT; ++slot) actions.append(text_of(slot_name(slot)));
    module.attr("ACTIONS") = py::tuple(actions);
    module.attr("OBSERVATION") = observation_fields();
    // The bounds of the action space, for a program that sizes its arrays by them.
    module.attr("SLOT_COUNT") = SLOT_COUNT;
    module.attr("THING_SLOTS") = SLOT_THINGS;
    add_game(module);
    add_pool(module);
}
