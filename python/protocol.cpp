// The object protocol every class of the module shares: attributes kept through copies and pickles.
#include <pybind11/eval.h>

#include <string>

#include "module.h"

namespace starveling {

// Moves the Python-side attributes of an object, its __dict__ and its slots' values, into a copy
// or through a pickle. attributes_of gathers them into one state, check_attributes tests a state
// without touching the object, and restore_attributes applies it; copy_attributes gathers and
// applies in one go. restore_attributes trusts the state's shape, so a state that attributes_of
// did not just make has to pass check_attributes first. Beside these stand the type errors for
// wrong or uninitialised objects, the tuple pickle rebuilds from, and the wrapping of C++
// callables as Python functions.
void refuse_as_another(const char* name, py::handle self)
{
    throw py::type_error(std::string("a ") + name + " is wanted, not " +
                         Py_TYPE(self.ptr())->tp_name);
}

void refuse_as_unmade(const char* name)
{
    throw py::type_error(std::string("this ") + name + " was never made: " + name +
                         ".__init__ was not called");
}

namespace {

// The attribute names of the __slots__ of self's class and its bases: a name
// with two leading underscores and fewer trailing is its class's own, mangled.
py::list slot_names(py::handle self)
{
    py::list names;
    for (py::handle cls : py::type::handle_of(self).attr("__mro__")) {
        // Read from the class's own __dict__, not with getattr: a subclass that declares no
        // __slots__ would otherwise report its base's again. get gives None for such a class.
        py::object slots = cls.attr("__dict__").attr("get")("__slots__");
        if (slots.is_none()) continue;
        // A bare string declares one slot; looping over it would give its letters.
        if (py::isinstance<py::str>(slots)) slots = py::make_tuple(slots);
        for (py::handle slot : slots) {
            auto name = py::str(slot).cast<std::string>();
            // These two hold no value of their own to carry: the __dict__ travels apart, through
            // own_dict.
            if (name == "__dict__" || name == "__weakref__") continue;
            auto owner = py::str(cls.attr("__name__")).cast<std::string>();
            std::size_t stem = owner.find_first_not_of('_');
            // Python drops the class name's leading underscores when it mangles: "__x" in class
            // "_Cave" has stem 1 and becomes "_Cave__x". A class named only with underscores
            // mangles nothing.
            if (name.starts_with("__") && !name.ends_with("__") && stem != std::string::npos)
                name = "_" + owner.substr(stem) + name;
            names.append(py::str(name));
        }
    }
    return names;
}

// None stands both for no __dict__ and for an empty one, so an object with nothing to keep has
// None as its state. What is returned otherwise is the live dict, not a copy.
py::object own_dict(py::handle self)
{
    py::object dict = py::getattr(self, "__dict__", py::none());
    return PyDict_Check(dict.ptr()) && PyDict_GET_SIZE(dict.ptr()) != 0 ? dict : py::none();
}

py::dict slot_values(py::handle self)
{
    py::dict values;
    for (py::handle name : slot_names(self))
        if (py::hasattr(self, name)) values[name] = self.attr(name);
    return values;
}

}  // namespace

// The attributes as pickle keeps them: None, the __dict__ alone (as every
// version of the game has written it), or (__dict__ or None, the slots' values).
py::object attributes_of(py::handle self)
{
    py::object dict = own_dict(self);
    py::dict slots = slot_values(self);
    // With no slot set, the state stays the bare dict or None; the pair appears only when a slot
    // has a value.
    if (slots.empty()) return dict;
    return py::make_tuple(dict, slots);
}

// Whatever restore_attributes would fail on is refused before anything changes:
// a __dict__ for an object without one, a slot its class does not have.
void check_attributes(py::handle self, py::handle attributes, const char* refusal)
{
    if (attributes.is_none()) return;
    py::object dict = py::reinterpret_borrow<py::object>(attributes);
    py::object slots = py::none();
    // A tuple of any other size is left in dict and refused below, as it is no dict.
    if (PyTuple_Check(attributes.ptr()) && PyTuple_GET_SIZE(attributes.ptr()) == 2) {
        dict = py::reinterpret_borrow<py::tuple>(attributes)[0];
        slots = py::reinterpret_borrow<py::tuple>(attributes)[1];
        if (!PyDict_Check(slots.ptr())) throw py::value_error(refusal);
    }
    if (!dict.is_none()) {
        if (!PyDict_Check(dict.ptr())) throw py::value_error(refusal);
        if (PyDict_GET_SIZE(dict.ptr()) != 0 && !py::hasattr(self, "__dict__"))
            throw py::value_error(std::string(refusal) +
                                  ": attributes for an object without a __dict__");
    }
    if (slots.is_none()) return;
    // These names are already mangled, as are the keys slot_values wrote, so the two compare
    // directly.
    py::list names = slot_names(self);
    for (auto [name, value] : py::reinterpret_borrow<py::dict>(slots))
        if (!names.contains(name))
            throw py::value_error(std::string(refusal) + ": a slot its class does not have");
}

void restore_attributes(py::handle self, py::handle attributes)
{
    if (attributes.is_none()) return;
    py::object dict = py::reinterpret_borrow<py::object>(attributes);
    py::object slots = py::none();
    if (PyTuple_Check(attributes.ptr())) {
        dict = py::reinterpret_borrow<py::tuple>(attributes)[0];
        slots = py::reinterpret_borrow<py::tuple>(attributes)[1];
    }
    // update merges: a key already there is overwritten, and others on self stay.
    if (!dict.is_none()) self.attr("__dict__").attr("update")(dict);
    if (!slots.is_none())
        for (auto [name, value] : py::reinterpret_borrow<py::dict>(slots))
            py::setattr(self, name, value);
}

void copy_attributes(py::handle from, py::handle to, py::handle memo)
{
    py::object attributes = attributes_of(from);
    if (attributes.is_none()) return;
    // Without a memo the copy is shallow: both objects then share the attribute values, though not
    // the dict that holds them. The memo lets deepcopy reuse what it has already copied.
    if (!memo.is_none())
        attributes = py::module_::import("copy").attr("deepcopy")(attributes, memo);
    restore_attributes(to, attributes);
}

py::tuple reduced(py::handle self, py::object state)
{
    // __newobj__ calls the class's __new__ with no further arguments and never __init__, so all
    // that the object needs must come from state.
    return py::make_tuple(py::module_::import("copyreg").attr("__newobj__"),
                          py::make_tuple(py::type::handle_of(self)), std::move(state));
}

// Builds a real Python function by running source text. The name "play" with parameters "line,
// times=1" and arguments "line, times" gives "def play(self, line, times=1):" around "call(self,
// line, times)".
void def_python_method(py::handle cls, const char* name, const char* parameters,
                       const char* arguments, const char* doc, py::cpp_function call)
{
    py::dict scope;
    // scope becomes the function's globals, so call is looked up here at each use and lives as
    // long as the function.
    scope["call"] = std::move(call);
    scope["doc"] = doc;
    std::string source = std::string("def ") + name + "(self" + (*parameters ? ", " : "") +
                         parameters + "):\n    call(self" + (*arguments ? ", " : "") + arguments +
                         ")\n" + name + ".__doc__ = doc\n";
    py::exec(source.c_str(), scope);
    py::object method = scope[name];
    method.attr("__qualname__") = py::str(cls.attr("__name__")).cast<std::string>() + "." + name;
    method.attr("__module__") = cls.attr("__module__");
    py::setattr(cls, name, method);
}

}  // namespace starveling
