/*
 * Turns a Python operand into a SingleMesh. MeshFromOperand tells the operand's form: a PyMesh
 * hands over the mesh it holds, while a pair, dict or object has its arrays passed to
 * MeshFromArrays. There View checks each array and records where its elements lie, and a Fill
 * function writes them into the container, as one block when the layouts agree and otherwise
 * element by element through ForElementType and Load. Vertices are viewed first because their row
 * count is what each attribute is measured against. Bad input leaves through Fail as an exception,
 * so no half-filled mesh is returned.
 */
#include "mesh_input.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <type_traits>

#include <pybind11/numpy.h>

#include <meshcsg/ColourValue.h>
#include <meshcsg/IndexTriple.h>
#include <meshcsg/Vector2.h>
#include <meshcsg/Vector3.h>

#include "py_mesh.h"

namespace py = pybind11;

// Rows of float32 / int32 packed like these types are copied as one block.
static_assert(sizeof(Vector3) == 3 * sizeof(float) && std::is_trivially_copyable<Vector3>::value, "Vector3 layout");
static_assert(sizeof(Vector2) == 2 * sizeof(float) && std::is_trivially_copyable<Vector2>::value, "Vector2 layout");
static_assert(sizeof(ColourValue) == 4 * sizeof(float) && std::is_trivially_copyable<ColourValue>::value,
              "ColourValue layout");
static_assert(sizeof(IndexTriple) == 3 * sizeof(int32_t) && std::is_trivially_copyable<IndexTriple>::value,
              "IndexTriple layout");

namespace {

[[noreturn]] void Fail(const std::string& label, const std::string& what) { throw py::value_error(label + ": " + what); }

// Written as Python writes a tuple: five rows of three give "(5, 3)", a one-dimensional array of
// five gives "(5,)" and a scalar "()".
std::string ShapeText(const py::array& a)
{
    std::string s = "(";
    for (py::ssize_t d = 0; d < a.ndim(); ++d) {
        if (d)
            s += ", ";
        s += std::to_string(a.shape(d));
    }
    return s + (a.ndim() == 1 ? ",)" : ")");
}

// One 2-D numeric array as read in place: its buffer, shape and byte strides.
struct ArrayView {
    // After a conversion in View this may be the only reference to the new array, and `data` would
    // dangle without it.
    py::array keep;  // holds the buffer while it is read
    const char* data = nullptr;
    py::ssize_t rows = 0, cols = 0;
    // In bytes, and they may be negative (a reversed slice) or zero (a broadcast array), so `data`
    // is the address of element (0, 0), not necessarily the lowest one.
    py::ssize_t rowStride = 0, colStride = 0;
    char kind = 'f';  // 'f' float, 'i' signed, 'u' unsigned integer
    py::ssize_t itemsize = 4;

    // True when the rows lie back to back with no gaps. For float32 with 3 columns that means
    // strides 4 and 12; the first three columns of a four-column array have row stride 16 and
    // fail, as does a column-major array of several rows.
    bool PackedAs(char k, py::ssize_t size, py::ssize_t rowCols) const
    {
        return kind == k && itemsize == size && cols == rowCols && colStride == size && rowStride == size * cols;
    }
};

// `cols` lists the accepted column counts. Whatever passes has two dimensions, a kind of 'f', 'i'
// or 'u' and an element size that ForElementType has a type for; the loaders rely on this and
// check nothing again.
ArrayView View(py::handle object, const std::string& label, const char* name, std::initializer_list<py::ssize_t> cols,
               bool integersOnly)
{
    // On failure ensure clears the Python error and returns an empty handle, so the test below can
    // report it under the mesh's name.
    py::array a = py::array::ensure(object);
    if (!a)
        Fail(label, std::string(name) + " is not an array of numbers");
    bool colsOk = false;
    // The dimension test comes first because shape(1) throws on an array with fewer than two
    // dimensions.
    for (py::ssize_t c : cols)
        colsOk = colsOk || (a.ndim() == 2 && a.shape(1) == c);
    if (!colsOk) {
        std::string want;
        for (py::ssize_t c : cols)
            want += (want.empty() ? "(n, " : " or (n, ") + std::to_string(c) + ")";
        Fail(label, std::string(name) + " must have shape " + want + ", not " + ShapeText(a));
    }
    // Booleans, complex numbers and Python objects have other kind letters and are rejected below.
    const char kind = a.dtype().kind();
    const bool integer = kind == 'i' || kind == 'u';
    const bool floating = kind == 'f';
    if (integersOnly ? !integer : !(integer || floating))
        Fail(label, std::string(name) + (integersOnly ? " must hold integers" : " must hold floats or integers") +
                        ", not " + py::str(a.dtype()).cast<std::string>());
    const py::ssize_t size = a.itemsize();
    const bool native = a.dtype().attr("isnative").cast<bool>();
    // These sizes must stay in step with the cases of ForElementType.
    const bool direct = native && (floating ? (size == 4 || size == 8) : (size == 1 || size == 2 || size == 4 || size == 8));
    if (!direct) {
        // float16, long double or another byte order: through numpy's own
        // conversion to the widest type of the same kind.
        a = a.attr("astype")(floating ? "float64" : (kind == 'i' ? "int64" : "uint64"));
    }
    // The Fill functions index the container with int32_t, so this check is what makes their casts
    // of the row number lossless.
    if (a.shape(0) > std::numeric_limits<int32_t>::max())
        Fail(label, std::string(name) + " has more rows than 32-bit indices reach");
    ArrayView v;
    v.keep = a;
    v.data = static_cast<const char*>(a.data());
    v.rows = a.shape(0);
    v.cols = a.shape(1);
    // Shape, strides, kind and size are read from `a` only now, since a conversion above replaces
    // it with an array of another layout.
    v.rowStride = a.strides(0);
    v.colStride = a.strides(1);
    v.kind = a.dtype().kind();
    v.itemsize = a.itemsize();
    return v;
}

// T must match the view's kind and element size, and r and c must be in range; nothing is checked
// here.
template <class T>
T Load(const ArrayView& v, py::ssize_t r, py::ssize_t c)
{
    T value;
    std::memcpy(&value, v.data + r * v.rowStride + c * v.colStride, sizeof value);  // may be unaligned
    return value;
}

// NaN fails both comparisons and passes through the cast as NaN; 1e39 becomes infinity.
float ToFloat(double d)
{
    // A finite value beyond float's range would be undefined to convert.
    if (d > FLT_MAX)
        return INFINITY;
    if (d < -FLT_MAX)
        return -INFINITY;
    return static_cast<float>(d);
}

template <class T>
float LoadFloat(const ArrayView& v, py::ssize_t r, py::ssize_t c)
{
    return ToFloat(static_cast<double>(Load<T>(v, r, c)));
}

// Calls fn once with a zero whose type alone matters; the callers recover it with decltype. The
// type is thus chosen once per array, not per element. The inner defaults stand for 8 bytes and
// the outer one for unsigned, which holds because View lets nothing else through.
template <class Fn>
void ForElementType(const ArrayView& v, Fn&& fn)
{
    switch (v.kind) {
    case 'f':
        if (v.itemsize == 4)
            return fn(float{});
        return fn(double{});
    case 'i':
        switch (v.itemsize) {
        case 1: return fn(int8_t{});
        case 2: return fn(int16_t{});
        case 4: return fn(int32_t{});
        default: return fn(int64_t{});
        }
    default:
        switch (v.itemsize) {
        case 1: return fn(uint8_t{});
        case 2: return fn(uint16_t{});
        case 4: return fn(uint32_t{});
        default: return fn(uint64_t{});
        }
    }
}

// Sizes `out` to the array's rows; true when that is all there is to do: no
// rows (an empty array may have no buffer at all), or rows already laid out
// as the container's elements, copied as one block.
template <class E>
bool CopiedAsOneBlock(const ArrayView& v, char kind, int cols, MeshArray<E>& out)
{
    // Done before the layout test, because callers that get false then write to out[r] and need
    // the rows to exist.
    out.setSize(static_cast<int32_t>(v.rows));
    if (v.rows == 0)
        return true;
    if (!v.PackedAs(kind, 4, cols))
        return false;
    std::memcpy(out.data(), v.data, static_cast<size_t>(v.rows) * sizeof(E));
    return true;
}

void FillVector3(const ArrayView& v, MeshArray<Vector3>& out)
{
    if (CopiedAsOneBlock(v, 'f', 3, out))
        return;
    ForElementType(v, [&](auto tag) {
        using T = decltype(tag);
        for (py::ssize_t r = 0; r < v.rows; ++r)
            out[int32_t(r)] = Vector3(LoadFloat<T>(v, r, 0), LoadFloat<T>(v, r, 1), LoadFloat<T>(v, r, 2));
    });
}

void FillVector2(const ArrayView& v, MeshArray<Vector2>& out)
{
    if (CopiedAsOneBlock(v, 'f', 2, out))
        return;
    ForElementType(v, [&](auto tag) {
        using T = decltype(tag);
        for (py::ssize_t r = 0; r < v.rows; ++r)
            out[int32_t(r)] = Vector2(LoadFloat<T>(v, r, 0), LoadFloat<T>(v, r, 1));
    });
}

void FillColours(const ArrayView& v, MeshArray<ColourValue>& out)
{
    // Only four-column float32 matches; three columns need the loop to supply alpha.
    if (CopiedAsOneBlock(v, 'f', 4, out))
        return;
    // Integer colours are 8-bit channels.
    const float scale = v.kind == 'f' ? 1.0f : 1.0f / 255.0f;
    ForElementType(v, [&](auto tag) {
        using T = decltype(tag);
        for (py::ssize_t r = 0; r < v.rows; ++r) {
            // With three columns the fourth is not read, as it would lie outside the row. An
            // integer channel of 51 becomes 0.2, and 255 becomes 1.
            const float alpha = v.cols == 4 ? LoadFloat<T>(v, r, 3) * scale : 1.0f;
            out[int32_t(r)] = ColourValue(LoadFloat<T>(v, r, 0) * scale, LoadFloat<T>(v, r, 1) * scale,
                                          LoadFloat<T>(v, r, 2) * scale, alpha);
        }
    });
}

// Each value is widened within its own signedness before comparing, so a uint32 of 4294967295 is
// refused instead of turning into -1. Negative signed values that fit are accepted.
template <class T>
bool FitsInt32(T x)
{
    if constexpr (std::is_signed<T>::value)
        return static_cast<int64_t>(x) >= std::numeric_limits<int32_t>::min() &&
               static_cast<int64_t>(x) <= std::numeric_limits<int32_t>::max();
    else
        return static_cast<uint64_t>(x) <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
}

// Checks only that an index fits; whether it names an existing vertex is left to
// ExecuteCSGOperation, which returns -1 for one that does not.
void FillTriples(const ArrayView& v, MeshArray<IndexTriple>& out, const std::string& label)
{
    // uint32 rows have the same size but do not match 'i', so they go through the range check
    // below.
    if (CopiedAsOneBlock(v, 'i', 3, out))
        return;
    ForElementType(v, [&](auto tag) {
        using T = decltype(tag);
        for (py::ssize_t r = 0; r < v.rows; ++r) {
            int32_t corner[3];
            for (int k = 0; k < 3; ++k) {
                const T x = Load<T>(v, r, k);
                if (!FitsInt32(x))
                    Fail(label, "faces: face " + std::to_string(r) + " names vertex " + std::to_string(x) +
                                    ", which does not fit in 32 bits");
                corner[k] = static_cast<int32_t>(x);
            }
            out[int32_t(r)] = IndexTriple(corner[0], corner[1], corner[2]);
        }
    });
}

// A differing row count is an error here because the library would treat such an array as absent
// and drop the attribute without a word.
ArrayView AttributeView(py::handle object, const std::string& label, const char* name,
                        std::initializer_list<py::ssize_t> cols, py::ssize_t vertexRows)
{
    ArrayView v = View(object, label, name, cols, false);
    if (v.rows != vertexRows)
        Fail(label, std::string(name) + " has " + std::to_string(v.rows) + " rows, but vertices has " +
                        std::to_string(vertexRows));
    return v;
}

// A missing key or attribute gives None, which MeshFromArrays takes as "not supplied".
py::object Item(py::handle object, const char* name)
{
    if (py::isinstance<py::dict>(object)) {
        py::dict d = py::reinterpret_borrow<py::dict>(object);
        return d.contains(name) ? py::reinterpret_borrow<py::object>(d[name]) : py::none();
    }
    return py::getattr(object, name, py::none());
}

}  // namespace

std::shared_ptr<SingleMesh> MeshFromArrays(py::handle vertices, py::handle faces, py::handle uv, py::handle normals,
                                           py::handle colors, py::handle colors2, const std::string& label)
{
    const ArrayView v = View(vertices, label, "vertices", {3}, false);
    const ArrayView f = View(faces, label, "faces", {3}, true);
    auto mesh = std::make_shared<SingleMesh>(label);
    FillVector3(v, mesh->positionArray);
    FillTriples(f, mesh->triangleArray, label);
    // The temporary view lives to the end of the statement, so the buffer stays held while it is
    // copied. The same goes for the attributes below.
    if (!uv.is_none())
        FillVector2(AttributeView(uv, label, "uv", {2}, v.rows), mesh->texture0Array);
    if (!normals.is_none())
        FillVector3(AttributeView(normals, label, "normals", {3}, v.rows), mesh->normalArray);
    if (!colors.is_none())
        FillColours(AttributeView(colors, label, "colors", {3, 4}, v.rows), mesh->colour1Array);
    if (!colors2.is_none())
        FillColours(AttributeView(colors2, label, "colors2", {3, 4}, v.rows), mesh->colour2Array);
    return mesh;
}

std::shared_ptr<const SingleMesh> MeshFromOperand(py::handle operand, const std::string& label)
{
    // Shared, not copied, hence the const result. The mesh keeps its own name; `label` names only
    // meshes built from arrays.
    if (py::isinstance<PyMesh>(operand))
        return operand.cast<const PyMesh&>().mesh;
    // Tested before the attributes, so a named tuple with fields "vertices" and "faces" is read by
    // position and must have exactly 2 items.
    if (py::isinstance<py::tuple>(operand) || py::isinstance<py::list>(operand)) {
        py::sequence pair = py::reinterpret_borrow<py::sequence>(operand);
        if (pair.size() != 2)
            Fail(label, "a pair (vertices, faces) has 2 items, not " + std::to_string(pair.size()));
        const py::none none;
        return MeshFromArrays(pair[0], pair[1], none, none, none, none, label);
    }
    const bool mapping = py::isinstance<py::dict>(operand);
    const bool hasArrays =
        mapping ? (py::reinterpret_borrow<py::dict>(operand).contains("vertices") &&
                   py::reinterpret_borrow<py::dict>(operand).contains("faces"))
                : (py::hasattr(operand, "vertices") && py::hasattr(operand, "faces"));
    if (!hasArrays)
        Fail(label, "expected (vertices, faces), a dict with \"vertices\" and \"faces\", or an object with "
                    ".vertices and .faces; got " +
                        py::str(py::type::handle_of(operand).attr("__name__")).cast<std::string>());
    // MeshFromArrays takes handles, which own nothing; the objects returned by Item keep the
    // arrays alive until the call returns.
    return MeshFromArrays(Item(operand, "vertices"), Item(operand, "faces"), Item(operand, "uv"),
                          Item(operand, "normals"), Item(operand, "colors"), Item(operand, "colors2"), label);
}
