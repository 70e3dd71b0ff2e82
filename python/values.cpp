// Python's values into the game's and back: text, lines, numbers, standings and arrays.
#include <pybind11/numpy.h>

#include <array>
#include <cstring>
#include <limits>
#include <string>

#include "module.h"

namespace starveling {

// Turns Python arguments into checked C++ values, and the game's results into Python objects and
// numpy arrays. The readers raise a TypeError for a wrong kind of value and a ValueError for a
// right kind out of range; those that take an integer share is_integer and integer_of. Arrays are
// made in two ways: observation_arrays copies finished observations into them, while
// fresh_observation_arrays hands out pointers for the caller to fill. Both use the keys, shapes
// and element types that observation_fields describes, so a change to one has to be made in all
// three.
py::object text_of(std::string_view bytes)
{
    // A byte that is not valid UTF-8 is kept as a lone surrogate, 0xFF as U+DCFF, instead of
    // failing; line_of turns it back into the same byte.
    PyObject* text = PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()),
                                          "surrogateescape");
    if (text == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(text);
}

// As bytes the reply is exact; as text, bytes that are not UTF-8 appear as surrogates.
py::object reply_of(bool binary, std::string_view bytes)
{
    if (binary) return py::bytes(bytes.data(), bytes.size());
    return text_of(bytes);
}

py::list texts_of(const std::vector<std::string>& texts)
{
    py::list list(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) list[i] = text_of(texts[i]);
    return list;
}

// The characters read here are the value's own memory, except in the re-encoded case, where
// line.owner holds the bytes object they lie in. A caller therefore keeps value alive for as long
// as it reads the line's text.
Line line_of(py::handle value, const char* what)
{
    Line line;
    if (PyUnicode_Check(value.ptr())) {
        Py_ssize_t size = 0;
        const char* data = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
        if (data != nullptr) {
            line.text = {data, static_cast<std::size_t>(size)};
        } else {
            // Lone surrogates have no UTF-8 of their own: they are bytes that text_of kept.
            PyErr_Clear();
            // U+DCFF becomes byte 0xFF again. A surrogate outside U+DC80 to U+DCFF, such as
            // U+D800, stands for no byte, and encode raises for it.
            line.owner =
                py::reinterpret_borrow<py::str>(value).attr("encode")("utf-8", "surrogateescape");
            line.text = std::string_view(py::reinterpret_borrow<py::bytes>(line.owner));
        }
    } else if (PyBytes_Check(value.ptr())) {
        line.text = std::string_view(py::reinterpret_borrow<py::bytes>(value));
    } else {
        throw py::type_error(std::string(what) + " is a str or bytes, not " +
                             Py_TYPE(value.ptr())->tp_name);
    }
    // Tested after both kinds are read, so bytes are held to the same rule as str. An empty line
    // passes.
    if (line.text.find('\n') != std::string_view::npos)
        throw py::value_error(std::string(what) + " is one line and holds no line feed");
    return line;
}

bool is_integer(py::handle value)
{
    // Python's bool is a subclass of int, so True passes PyLong_Check and has to be turned away by
    // itself.
    if (PyLong_Check(value.ptr())) return !PyBool_Check(value.ptr());
    // numpy's bool is no integer to numpy either, as True is none here.
    static const py::handle numpy_integer =
        py::object(py::module_::import("numpy").attr("integer")).release();
    return PyObject_IsInstance(value.ptr(), numpy_integer.ptr()) == 1;
}

namespace {

// The integer as a long long, or nothing when it is too large for one.
std::optional<long long> integer_of(py::handle value)
{
    // Turns a numpy integer into a Python int, which the conversion below needs. The result is a
    // new reference, hence steal.
    py::int_ number = py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
    if (!number) throw py::error_already_set();
    int overflow = 0;
    long long got = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    // -1 is a proper value as well as the sign of failure; only a pending exception tells them
    // apart. Overflow sets its flag and raises nothing, so the callers can word their own range
    // error.
    if (got == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow != 0) return std::nullopt;
    return got;
}

std::string repr_of(py::handle value) { return py::repr(value).cast<std::string>(); }

}  // namespace

// A number too large for a long long is reported like any other slot out of range. The bounds are
// tested while the number is still signed, as the cast would turn -1 into a huge index.
std::size_t slot_of(py::handle value)
{
    if (!is_integer(value))
        throw py::type_error(std::string("a slot is an int, not ") + Py_TYPE(value.ptr())->tp_name);
    std::optional<long long> slot = integer_of(value);
    if (!slot || *slot < 0 || *slot >= static_cast<long long>(SLOT_COUNT))
        throw py::value_error(slot_out_of_range(repr_of(value)));
    return static_cast<std::size_t>(*slot);
}

std::uint32_t world_of(py::handle value)
{
    if (!is_integer(value))
        throw py::type_error(std::string("world is an int, not ") + Py_TYPE(value.ptr())->tp_name);
    std::optional<long long> world = integer_of(value);
    // 4294967295 is the last world taken; 4294967296 is refused rather than wrapped to 0.
    if (!world || *world < 0 || *world > 0xFFFFFFFFLL)
        throw py::value_error("world is a number from 0 to 2**32 - 1, not " + repr_of(value));
    return static_cast<std::uint32_t>(*world);
}

// None means no limit and gives an empty optional. The upper bound needs no test of its own: 2**63
// does not fit a long long, so integer_of already gives nothing for it.
std::optional<std::int64_t> step_limit_of(py::handle value)
{
    if (value.is_none()) return std::nullopt;
    if (!is_integer(value))
        throw py::type_error(std::string("max_steps is an int or None, not ") +
                             Py_TYPE(value.ptr())->tp_name);
    std::optional<long long> limit = integer_of(value);
    if (!limit || *limit < 1)
        throw py::value_error("max_steps is a number from 1 to 2**63 - 1, not " + repr_of(value));
    return *limit;
}

// The way back from step_limit_of. Both arms are made py::object because a conditional needs one
// common type.
py::object step_limit_object(const std::optional<std::int64_t>& limit)
{
    return limit ? py::object(py::int_(*limit)) : py::object(py::none());
}

std::size_t game_count_of(py::handle value)
{
    if (!is_integer(value))
        throw py::type_error(std::string("n, the number of games, is an int, not ") +
                             Py_TYPE(value.ptr())->tp_name);
    std::optional<long long> n = integer_of(value);
    // Far more than memory holds, and far less than a size overflows at.
    constexpr long long most = 1LL << 32;
    // The bound itself is allowed: 4294967296 games pass here, though the same number is no world.
    if (!n || *n < 1 || *n > most)
        throw py::value_error("a pool holds from 1 to 2**32 games, not " + repr_of(value));
    return static_cast<std::size_t>(*n);
}

bool flag_of(py::handle value, const char* what)
{
    // Strict on purpose of the message: 0, 1, None and numpy's bools are refused, not read for
    // their truth. Python has a single True object, so comparing pointers is enough afterwards.
    if (!PyBool_Check(value.ptr()))
        throw py::type_error(std::string(what) + " is True or False, not " +
                             Py_TYPE(value.ptr())->tp_name);
    return value.ptr() == Py_True;
}

std::vector<std::uint32_t> worlds_of(py::handle value, std::size_t n, const char* what)
{
    // ensure gives an empty handle instead of raising when value makes no array; the kind then
    // stays '\0' and falls into the type error below.
    py::array given = py::array::ensure(value);
    char kind = given ? given.dtype().kind() : '\0';
    // Only signed and unsigned integer arrays pass. Bools, floats and objects do not, nor does an
    // empty list, which numpy makes an array of floats.
    if (kind != 'i' && kind != 'u')
        throw py::type_error(std::string(what) + " is an array of int worlds, one for each game");
    if (given.ndim() != 1 || static_cast<std::size_t>(given.shape(0)) != n)
        throw py::value_error(std::string(what) + " holds one world for each of the " +
                              std::to_string(n) + " games");
    // Wider than any world, so that one too large cannot wrap into range.
    auto wide = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(given);
    std::vector<std::uint32_t> worlds(n);
    for (std::size_t i = 0; i < n; ++i) {
        double world = wide.data()[i];
        if (!(world >= 0 && world <= 4294967295.0))
            throw py::value_error(std::string(what) + " holds numbers from 0 to 2**32 - 1");
        worlds[i] = static_cast<std::uint32_t>(world);
    }
    return worlds;
}

namespace {

// Keys made once: every step builds a new info dict.
struct Keys {
    py::str life{"life"};
    py::str x{"x"};
    py::str y{"y"};
    py::str worth{"worth"};
    py::str survived{"survived"};
};

}  // namespace

py::dict info_of(const SessionStanding& standing, bool over)
{
    static const Keys* const keys = new Keys;  // lives as long as the interpreter
    py::dict info;
    // PyDict_SetItem takes references of its own, so the shared key is not used up and the
    // temporary value is released here.
    auto put = [&](const py::str& key, py::object value) {
        if (PyDict_SetItem(info.ptr(), key.ptr(), value.ptr()) != 0) throw py::error_already_set();
    };
    put(keys->life, py::int_(standing.life));
    put(keys->x, py::int_(standing.x));
    put(keys->y, py::int_(standing.y));
    put(keys->worth, py::float_(standing.worth));
    // The key is absent, not False, while the game still runs.
    if (over) put(keys->survived, py::bool_(standing.survives));
    return info;
}

// --- Arrays --------------------------------------------------------------------------------------

namespace {

// Stacked, n goes in front: 8 games of shape {5, 5} give {8, 5, 5}. Otherwise the shape is that of
// one game. The elements are not set.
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
    // Elements for each observation: 3 stacked ones of shape {4, 2} make 24 / 3 = 8. Dividing by 1
    // when n is 0 avoids a division by zero, and the loop then does not run. Without stacking
    // there is room for one observation, so n has to be 1.
    const auto size = static_cast<std::size_t>(array.size()) / (n == 0 ? 1 : n);
    for (std::size_t i = 0; i < n; ++i, to += size) field(observations[i], to);
    return array;
}

// Worth goes in column 0 and weight in column 1 of each thing's row, the slots left empty
// included; the mask beside it tells which are filled.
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

// Made through numpy's own constructor: array_t's builds its shape and strides
// in vectors and looks up the dtype on every call, which a pool pays eight
// times or more each step.
template <class T>
py::array_t<T> fresh_array(std::initializer_list<py::ssize_t> shape)
{
    // The shape is passed on by reinterpreting its pointer, which holds only if both integer types
    // have the same size.
    static_assert(sizeof(py::ssize_t) == sizeof(Py_intptr_t));
    auto& api = py::detail::npy_api::get();
    PyObject* descr = api.PyArray_DescrFromType_(py::detail::npy_format_descriptor<T>::value);
    if (descr == nullptr) throw py::error_already_set();
    // The descriptor is the array's now, made or not.
    PyObject* array = api.PyArray_NewFromDescr_(
        api.PyArray_Type_, descr, static_cast<int>(shape.size()),
        const_cast<Py_intptr_t*>(reinterpret_cast<const Py_intptr_t*>(shape.begin())), nullptr,
        nullptr, 0, nullptr);
    if (array == nullptr) throw py::error_already_set();
    // numpy allocated the memory and did not clear it, so whoever asks for the array has to write
    // every element.
    return py::reinterpret_steal<py::array_t<T>>(array);
}

// The template's body is in this file alone, so other files can link only to the types listed
// here. A new element type needs a line of its own.
template py::array_t<bool> fresh_array<bool>(std::initializer_list<py::ssize_t>);
template py::array_t<double> fresh_array<double>(std::initializer_list<py::ssize_t>);
template py::array_t<std::int32_t> fresh_array<std::int32_t>(std::initializer_list<py::ssize_t>);
template py::array_t<std::uint8_t> fresh_array<std::uint8_t>(std::initializer_list<py::ssize_t>);

py::object mask_array(const SlotMask* masks, std::size_t n, bool stacked)
{
    // One memcpy moves whole masks into an array of bool, which needs a byte for each slot and no
    // padding between masks.
    static_assert(sizeof(SlotMask) == SLOT_COUNT && sizeof(bool) == 1);
    constexpr auto slots = static_cast<py::ssize_t>(SLOT_COUNT);
    py::array_t<bool> array = stacked ? fresh_array<bool>({static_cast<py::ssize_t>(n), slots})
                                      : fresh_array<bool>({slots});
    // With n at 0 masks is not touched, so it may point at nothing. Without stacking the array
    // holds one mask, and n has to be 1.
    if (n != 0) std::memcpy(array.mutable_data(), masks->data(), n * sizeof(SlotMask));
    return array;
}

py::dict observation_arrays(const Observation* observations, std::size_t n, bool stacked)
{
    py::dict arrays;
    arrays["map"] = gathered<std::uint8_t>(observations, n, stacked, {SIDE, SIDE},
                                           [](const Observation& o, std::uint8_t* to) {
                                               std::memcpy(to, o.map.data(), o.map.size());
                                           });
    arrays["scalars"] =
        gathered<double>(observations, n, stacked, {static_cast<py::ssize_t>(FIGURE_COUNT)},
                         [](const Observation& o, double* to) {
                             // sizeof counts bytes, as memcpy wants; the pointer itself advances
                             // in elements, in gathered.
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

// The arrays always have a leading dimension, even for one game. The pointers returned lead into
// memory that the arrays put in the dict own, so they hold only while those arrays live. The
// caller has to fill every row before Python reads them.
ObservationRows fresh_observation_arrays(std::size_t n, py::dict& arrays)
{
    const auto rows = static_cast<py::ssize_t>(n);
    auto map = fresh_array<std::uint8_t>({rows, SIDE, SIDE});
    auto scalars = fresh_array<double>({rows, static_cast<py::ssize_t>(FIGURE_COUNT)});
    auto here = fresh_array<double>({rows, THINGS_OBSERVED, 2});
    auto here_mask = fresh_array<bool>({rows, THINGS_OBSERVED});
    auto carried = fresh_array<double>({rows, THINGS_OBSERVED, 2});
    auto carried_mask = fresh_array<bool>({rows, THINGS_OBSERVED});
    // A thing's two doubles are a ThingFigures, which the rows write whole.
    ObservationRows written{map.mutable_data(),
                            scalars.mutable_data(),
                            reinterpret_cast<ThingFigures*>(here.mutable_data()),
                            reinterpret_cast<ThingFigures*>(carried.mutable_data()),
                            here_mask.mutable_data(),
                            carried_mask.mutable_data()};
    // The keys in observation_arrays' order.
    arrays["map"] = std::move(map);
    arrays["scalars"] = std::move(scalars);
    arrays["here"] = std::move(here);
    arrays["here_mask"] = std::move(here_mask);
    arrays["carried"] = std::move(carried);
    arrays["carried_mask"] = std::move(carried_mask);
    return written;
}

// Beside observation_arrays, which makes what this describes, key for key.
py::dict observation_fields()
{
    const double unbounded = std::numeric_limits<double>::infinity();
    // Each entry is (shape, dtype, least, most), for one observation without the leading dimension
    // of a stack.
    auto field = [](py::tuple shape, const char* dtype, py::object least, py::object most) {
        return py::make_tuple(std::move(shape), dtype, std::move(least), std::move(most));
    };
    py::tuple things = py::make_tuple(THINGS_OBSERVED, 2);
    py::tuple filled = py::make_tuple(THINGS_OBSERVED);
    py::dict fields;
    fields["map"] =
        field(py::make_tuple(SIDE, SIDE), "uint8", py::int_(0), py::int_(static_cast<int>(THINGS)));
    // Figures may be of either sign, so both ends are open; a thing's worth and weight below start
    // at 0.
    fields["scalars"] = field(py::make_tuple(static_cast<py::ssize_t>(FIGURE_COUNT)), "float64",
                              py::float_(-unbounded), py::float_(unbounded));
    fields["here"] = field(things, "float64", py::float_(0.0), py::float_(unbounded));
    fields["here_mask"] = field(filled, "bool", py::bool_(false), py::bool_(true));
    fields["carried"] = field(things, "float64", py::float_(0.0), py::float_(unbounded));
    fields["carried_mask"] = field(filled, "bool", py::bool_(false), py::bool_(true));
    return fields;
}

}  // namespace starveling
