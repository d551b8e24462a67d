// libFuzzer harness over the library's entry points. The bytes are decoded
// into two operands (single meshes, or super meshes of a few single meshes)
// and handed to one entry point, chosen by the first byte. Any crash,
// sanitizer report, hang or exception escaping a call is a fault.
//
// Layout of an input (every read past the end gives 0):
//
//   byte 0        entry point and call flags (see LLVMFuzzerTestOneInput)
//   mesh A        see DecodeMesh
//   mesh B
//   rest          per entry point: the kind value, triangle pairs, ...
//
// A mesh is a header byte, then up to three solids (boxes, tetrahedra, turned
// boxes, small spheres, tessellated boxes, inward boxes, each placed and sized
// on a coarse grid and scaled by a palette of magnitudes), then optionally
// raw vertices and raw triangles whose corners name any vertex of the mesh or
// one of a set of bad indices, then attribute arrays of the right size, one
// short, one long or absent, an origin and some 16-bit triangles. Positions
// come from a palette: grid values (so that faces are coplanar and vertices
// coincide), tiny and huge magnitudes, denormals, NaN, infinities and -0.
// tests/fuzz/make_seeds.py writes seed inputs in this layout.

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <meshcsg/CSGOperation.h>
#include <meshcsg/ConformingResult.h>
#include <meshcsg/LogManager.h>
#include <meshcsg/ObbTree.h>

#include "csg_test_access.h"
#include "mesh_builders.h"

namespace {

// With MESHCSG_FUZZ_LOG set, every log line and every call's status go to
// standard error (to see what an input reaches); otherwise nothing is printed.
bool Verbose()
{
    static const bool verbose = std::getenv("MESHCSG_FUZZ_LOG") != nullptr;
    return verbose;
}

class StderrListener : public LogListener {
public:
    void messageLogged(const std::string& text, int, bool) override { std::fprintf(stderr, "log: %s\n", text.c_str()); }
};

void Report(const char* what, int32_t status, const SingleMesh& m)
{
    if (Verbose())
        std::fprintf(stderr, "%s: %d (%d triangles, %d vertices)\n", what, status, m.triangleCount(), m.vertexCount());
}

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

    uint8_t byte() { return mPos < mSize ? mData[mPos++] : 0; }
    uint16_t u16()
    {
        const uint16_t lo = byte();
        return static_cast<uint16_t>(lo | (byte() << 8));
    }
    uint32_t u32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(byte()) << (8 * i);
        return v;
    }
    bool done() const { return mPos >= mSize; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

// Values that are not on the grid: magnitudes at the ends of float's range,
// denormals, signed zero, values one float step off the grid, non-finite.
float SpecialValue(uint8_t k)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float specials[32] = {
        0.0f,
        -0.0f,
        std::numeric_limits<float>::quiet_NaN(),
        inf,
        -inf,
        std::numeric_limits<float>::max(),
        -std::numeric_limits<float>::max(),
        1e38f,
        -1e38f,
        1e30f,
        1e20f,
        1e10f,
        1e8f,
        1e4f,
        -1e4f,
        std::nextafter(1e4f, inf),
        1e-3f,
        1e-6f,
        1e-20f,
        1e-38f,
        std::numeric_limits<float>::denorm_min(),
        -std::numeric_limits<float>::denorm_min(),
        1e-40f,
        std::numeric_limits<float>::min(),
        std::nextafter(1.0f, inf),
        std::nextafter(1.0f, 0.0f),
        std::nextafter(0.5f, inf),
        1.0f / 3.0f,
        2.0f / 3.0f,
        0.1f,
        16777216.0f,
        16777217.0f,
    };
    return specials[k % 32];
}

// One coordinate: mostly a quarter-step grid value in [-4, 4], sometimes a
// special value.
float Coordinate(uint8_t b)
{
    if (b >= 224)
        return SpecialValue(static_cast<uint8_t>(b - 224));
    return 0.25f * static_cast<float>(static_cast<int>(b % 33) - 16);
}

// Extent of a solid: small positive grid steps, and now and then zero or a
// special value (flat or huge solids).
float Extent(uint8_t b)
{
    if (b >= 240)
        return SpecialValue(static_cast<uint8_t>(b - 240));
    return 0.25f * static_cast<float>(1 + b % 12);
}

// The low four bits of a solid's scale byte.
float Scale(uint8_t b)
{
    static const float scales[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1e-3f, 1e3f, 1e-6f, 1e6f, 1e-20f, 1e20f, 1e37f, 1e-37f};
    return scales[b % 16];
}

// The high four bits of the scale byte: from 8 on, a shift off the grid of
// about the cut's plane-side band (1e-5 of a unit part) and around it, so
// that faces nearly meet and seams come out a band apart.
Vector3 Nudge(uint8_t b)
{
    static const float nudges[8] = {1e-7f, 1e-6f, 4e-6f, 1e-5f, 2e-5f, 5e-5f, 1e-4f, 1e-3f};
    const int k = b >> 4;
    if (k < 8)
        return Vector3(0, 0, 0);
    const float n = nudges[k - 8];
    return Vector3(n, 0.5f * n, -0.25f * n);
}

// Steps of pi / 128, the last few tiny turns of 1e-7 to 1e-3 radians.
double Angle(uint8_t b)
{
    if (b >= 251)
        return 1e-7 * std::pow(10.0, b - 251);
    return 0.0245436926 * b;
}

Vector3 GridPoint(ByteReader& in)
{
    const float x = Coordinate(in.byte());
    const float y = Coordinate(in.byte());
    const float z = Coordinate(in.byte());
    return Vector3(x, y, z);
}

void ScaleMesh(SingleMesh& m, float s)
{
    if (s == 1.0f)
        return;
    for (Vector3& p : m.positionArray)
        p = p * s;
}

SingleMesh Tetrahedron(const Vector3 p[4])
{
    SingleMesh m("tet");
    for (int i = 0; i < 4; ++i)
        m.positionArray.add(p[i]);
    const double ux = double(p[1].x) - p[0].x, uy = double(p[1].y) - p[0].y, uz = double(p[1].z) - p[0].z;
    const double vx = double(p[2].x) - p[0].x, vy = double(p[2].y) - p[0].y, vz = double(p[2].z) - p[0].z;
    const double wx = double(p[3].x) - p[0].x, wy = double(p[3].y) - p[0].y, wz = double(p[3].z) - p[0].z;
    const double det = ux * (vy * wz - vz * wy) - uy * (vx * wz - vz * wx) + uz * (vx * wy - vy * wx);
    // Outward when p3 lies on the negative side of (p0, p1, p2).
    if (det < 0) {
        m.triangleArray.add(IndexTriple(0, 1, 2));
        m.triangleArray.add(IndexTriple(0, 3, 1));
        m.triangleArray.add(IndexTriple(1, 3, 2));
        m.triangleArray.add(IndexTriple(2, 3, 0));
    } else {
        m.triangleArray.add(IndexTriple(0, 2, 1));
        m.triangleArray.add(IndexTriple(0, 1, 3));
        m.triangleArray.add(IndexTriple(1, 2, 3));
        m.triangleArray.add(IndexTriple(2, 0, 3));
    }
    return m;
}

SingleMesh DecodeSolid(ByteReader& in)
{
    const uint8_t type = in.byte();
    Vector3 mn = GridPoint(in);
    const Vector3 size(Extent(in.byte()), Extent(in.byte()), Extent(in.byte()));
    const uint8_t scaleByte = in.byte();
    const float scale = Scale(scaleByte);
    mn += Nudge(scaleByte);
    SingleMesh m;
    switch (type % 8) {
    case 0:
    case 1:
        m = meshtest::MakeBox(mn, mn + size);
        break;
    case 2: {
        Vector3 p[4] = {mn, GridPoint(in), GridPoint(in), GridPoint(in)};
        m = Tetrahedron(p);
        break;
    }
    case 3: {
        static const Vector3 axes[4] = {Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(1, 2, 3)};
        m = meshtest::MakeTurnedBox(mn, mn + size, axes[(type >> 3) % 4], Angle(in.byte()));
        break;
    }
    case 4:
        m = meshtest::MakeIcosphere(mn, size.x, (type >> 3) % 2);
        break;
    case 5:
        m = meshtest::MakeTessellatedBox(mn, mn + size, 1 + (type >> 3) % 3);
        break;
    case 6: {
        // Wound inward: a cavity, or an inside-out solid.
        m = meshtest::MakeBox(mn, mn + size);
        for (IndexTriple& t : m.triangleArray)
            std::swap(t[1], t[2]);
        break;
    }
    default:
        m = meshtest::Unshared(meshtest::MakeBox(mn, mn + size));
        break;
    }
    ScaleMesh(m, scale);
    return m;
}

// A triangle corner: any vertex of the mesh, or an index that names none.
int32_t CornerIndex(uint8_t b, int32_t vertexCount)
{
    if (b >= 240) {
        static const int32_t bad[16] = {-1, 0, 1, 2, -2, 65535, 65536, 0x7fffffff, 0, 0, 0, 0, 0, 0, 0, 0};
        switch (b - 240) {
        case 1: return vertexCount;
        case 2: return vertexCount + 1;
        case 8: return std::numeric_limits<int32_t>::min();
        case 9: return vertexCount - 1;
        case 10: return -vertexCount;
        case 11: return 0x40000000;
        default: return bad[b - 240];
        }
    }
    return vertexCount > 0 ? b % vertexCount : b;
}

// Sizes an attribute array: absent, right, one short, one long.
int32_t AttributeSize(int mode, int32_t vertexCount)
{
    switch (mode & 3) {
    case 0: return 0;
    case 1: return vertexCount;
    case 2: return vertexCount > 0 ? vertexCount - 1 : 0;
    default: return vertexCount + 1;
    }
}

float AttributeValue(uint8_t corrupt, int32_t i, int channel, float base)
{
    // Every `corrupt`-th value is a special one.
    if (corrupt != 0 && (i * 4 + channel) % (1 + corrupt % 16) == 0)
        return SpecialValue(static_cast<uint8_t>(corrupt + i + channel));
    return base;
}

void DecodeAttributes(ByteReader& in, SingleMesh& m)
{
    const uint8_t modes = in.byte();
    const uint8_t corrupt = in.byte();
    const int32_t n = m.positionArray.size();
    auto p = [&](int32_t i) { return i < n ? m.positionArray[i] : Vector3(0.5f, 0.25f, 0.125f); };

    m.normalArray.removeAll();
    for (int32_t i = 0, e = AttributeSize(modes, n); i < e; ++i) {
        Vector3 q = p(i);
        Vector3 v(AttributeValue(corrupt, i, 0, q.x), AttributeValue(corrupt, i, 1, q.y),
                  AttributeValue(corrupt, i, 2, q.z));
        m.normalArray.add(v);
    }
    m.colour1Array.removeAll();
    for (int32_t i = 0, e = AttributeSize(modes >> 2, n); i < e; ++i) {
        Vector3 q = p(i);
        m.colour1Array.add(ColourValue(AttributeValue(corrupt, i, 0, 0.5f + 0.1f * q.x), 0.5f + 0.07f * q.y,
                                       AttributeValue(corrupt, i, 2, 0.5f), 1.0f));
    }
    m.colour2Array.removeAll();
    for (int32_t i = 0, e = AttributeSize(modes >> 4, n); i < e; ++i) {
        Vector3 q = p(i);
        m.colour2Array.add(ColourValue(0.25f * q.z, AttributeValue(corrupt, i, 1, 0.25f), 0.5f, 0.75f));
    }
    m.texture0Array.removeAll();
    for (int32_t i = 0, e = AttributeSize(modes >> 6, n); i < e; ++i) {
        Vector3 q = p(i);
        m.texture0Array.add(Vector2(AttributeValue(corrupt, i, 0, q.x + 0.5f * q.z), AttributeValue(corrupt, i, 3, q.y)));
    }
}

// Header byte: bits 0-1 number of solids, bit 2 raw vertices and triangles,
// bit 3 attributes, bit 4 an origin, bit 5 16-bit triangles, bit 6 triangles
// removed or repeated, bit 7 the mesh is emptied of triangles or positions.
SingleMesh DecodeMesh(ByteReader& in, const std::string& name)
{
    const uint8_t header = in.byte();
    SingleMesh m(name);
    for (int s = 0, n = header & 3; s < n; ++s) {
        SingleMesh solid = DecodeSolid(in);
        m.merge(&solid);
    }
    if (header & 4) {
        const int nv = in.byte() % 48;
        for (int i = 0; i < nv; ++i)
            m.positionArray.add(GridPoint(in));
        const int nt = in.byte() % 64;
        for (int i = 0; i < nt; ++i) {
            const int32_t n = m.positionArray.size();
            const int32_t a = CornerIndex(in.byte(), n);
            const int32_t b = CornerIndex(in.byte(), n);
            const int32_t c = CornerIndex(in.byte(), n);
            m.triangleArray.add(IndexTriple(a, b, c));
        }
    }
    if (header & 64) {
        // Remove, repeat or flip a few triangles: open and non-manifold meshes.
        const int edits = 1 + in.byte() % 8;
        for (int e = 0; e < edits && m.triangleCount() > 0; ++e) {
            const uint8_t op = in.byte();
            const int32_t t = in.byte() % m.triangleCount();
            switch (op % 4) {
            case 0: m.triangleArray.removeAt(t); break;
            case 1: m.triangleArray.add(m.triangleArray[t]); break;
            case 2: std::swap(m.triangleArray[t][0], m.triangleArray[t][1]); break;
            default: {
                IndexTriple tri = m.triangleArray[t];
                m.triangleArray.add(IndexTriple(tri[0], tri[0], tri[1]));  // zero area
                break;
            }
            }
        }
    }
    if (header & 128) {
        if (in.byte() & 1)
            m.triangleArray.removeAll();
        else
            m.positionArray.removeAll();
    }
    if (header & 8)
        DecodeAttributes(in, m);
    if (header & 16)
        m.origin = GridPoint(in);
    if (header & 32) {
        const int n16 = in.byte() % 16;
        const int32_t nv = m.positionArray.size();
        for (int i = 0; i < n16; ++i) {
            uint16_t c[3];
            for (uint16_t& k : c) {
                const uint8_t b = in.byte();
                k = b >= 250 ? static_cast<uint16_t>(0xffff - (b - 250)) : static_cast<uint16_t>(nv > 0 ? b % nv : b);
            }
            m.triangle16Array.add(IndexTriple16(c[0], c[1], c[2]));
        }
    }
    m.meshType = (in.byte() & 1) ? SingleMesh::kSolidPartType : static_cast<int32_t>(in.byte() % 8);
    return m;
}

void DecodeSuperMesh(ByteReader& in, SuperMesh& s, const char* name)
{
    const int n = in.byte() % 4;
    for (int i = 0; i < n; ++i) {
        SingleMesh m = DecodeMesh(in, std::string(name) + std::to_string(i));
        SingleMesh* into = s.createSingleMesh(m.name);
        *into = m;
    }
}

// With MESHCSG_FUZZ_LOG set, the decoded mesh (to write a test from it).
void Dump(const SingleMesh& m)
{
    if (!Verbose())
        return;
    std::fprintf(stderr, "mesh %s: type %d, origin (%.9g, %.9g, %.9g), attribute sizes n %d c1 %d c2 %d t %d, %d 16-bit\n",
                 m.name.c_str(), m.meshType, m.origin.x, m.origin.y, m.origin.z, m.normalArray.size(),
                 m.colour1Array.size(), m.colour2Array.size(), m.texture0Array.size(), m.triangle16Array.size());
    for (int32_t i = 0; i < m.vertexCount(); ++i)
        std::fprintf(stderr, "  v%d (%.9g, %.9g, %.9g)\n", i, m.positionArray[i].x, m.positionArray[i].y,
                     m.positionArray[i].z);
    for (int32_t i = 0; i < m.triangleCount(); ++i)
        std::fprintf(stderr, "  t%d (%d, %d, %d)\n", i, m.triangleArray[i][0], m.triangleArray[i][1],
                     m.triangleArray[i][2]);
}

const CSG_OperationType kKinds[5] = {CSG_Intersection, CSG_Union, CSG_Difference, CSG_AinB, CSG_AoutB};

// Every call must leave the result's triangles naming its own vertices.
void CheckIndices(const SingleMesh& m)
{
    const int32_t n = m.positionArray.size();
    for (const IndexTriple& t : m.triangleArray)
        for (int k = 0; k < 3; ++k)
            if (t[k] < 0 || t[k] >= n)
                __builtin_trap();
}

void RunSingle(ByteReader& in, uint8_t flags)
{
    SingleMesh a = DecodeMesh(in, "A");
    SingleMesh b = DecodeMesh(in, "B");
    Dump(a);
    Dump(b);
    const int32_t extraKind = static_cast<int32_t>(in.u32());
    CSGOperation op;
    for (CSG_OperationType kind : kKinds) {
        SingleMesh result("result");
        if (Verbose())
            std::fprintf(stderr, "A %d/%d, B %d/%d\n", a.triangleCount(), a.vertexCount(), b.triangleCount(),
                         b.vertexCount());
        const int32_t status = op.ExecuteCSGOperation(kind, &a, &b, &result);
        Report("ExecuteCSGOperation", status, result);
        if (status == 1 || status == 0) {
            // The result of a call that succeeded names only its own vertices.
            CheckIndices(result);
        }
        SingleMesh solid("solid");
        Report("MakeConformingResult", MakeConformingResult(op, result, &solid), solid);
        CheckIndices(solid);
        if (flags & 16) {
            MakeConformingResult(op, result, &result);  // in place
            CheckIndices(result);
        }
    }
    if (flags & 32) {
        // A mesh that is not the operation's last result: the host may hand
        // any mesh to the conforming pass.
        SingleMesh out("out");
        MakeConformingResult(op, a, &out);
        MakeConformingResult(op, b, &out);
    }
    SingleMesh result("result");
    op.ExecuteCSGOperation(static_cast<CSG_OperationType>(extraKind), &a, &b, &result);
    if (flags & 128) {
        // Aliased arguments: one mesh as both operands, an operand as the result.
        const CSG_OperationType kind = kKinds[static_cast<uint32_t>(extraKind) % 5];
        op.ExecuteCSGOperation(kind, &a, &a, &result);
        CheckIndices(result);
        SingleMesh x = a;
        op.ExecuteCSGOperation(kind, &x, &b, &x);
        CheckIndices(x);
        MakeConformingResult(op, x, &x);
        CheckIndices(x);
        SingleMesh y = b;
        op.ExecuteCSGOperation(kind, &a, &y, &y);
        CheckIndices(y);
    }
    if (flags & 64) {
        // The same operation used again with the operands swapped, and a copy of it.
        op.ExecuteCSGOperation(CSG_Union, &b, &a, &result);
        CSGOperation copy(op);
        SingleMesh solid("solid");
        MakeConformingResult(copy, result, &solid);
    }
}

void RunSuper(ByteReader& in)
{
    SuperMesh a, b;
    DecodeSuperMesh(in, a, "A");
    DecodeSuperMesh(in, b, "B");
    CSGOperation op;
    for (CSG_OperationType kind : kKinds) {
        SuperMesh result;
        op.ExecuteCSGOperation(kind, &a, &b, &result);
        for (uint32_t i = 0; i < result.getSingleMeshNum(); ++i) {
            SingleMesh solid("solid");
            MakeConformingResult(op, *result.getSingleMesh(i), &solid);
        }
    }
}

void RunChecks(ByteReader& in)
{
    SingleMesh a = DecodeMesh(in, "A");
    SingleMesh b = DecodeMesh(in, "B");
    CSGOperation op;
    op.CheckSingleMesh(&a);
    op.CheckSingleMesh(&b);
    CSGOperationTestAccess::isLogicRight(op, &a);
    CSGOperationTestAccess::isLogicRight(op, &b);
    SingleMesh copyA = a, copyB = b;
    CSGOperationTestAccess::obbtreecut(op, &copyA, &copyB);
    SingleMesh copyA2 = a, copyB2 = b;
    CSGOperationTestAccess::obbtreecut2(op, &copyA2, &copyB2);
}

void RunGetIntersect(ByteReader& in)
{
    SingleMesh a = DecodeMesh(in, "A");
    SingleMesh b = DecodeMesh(in, "B");
    std::vector<TriCutPair> pairs;
    const int n = in.byte() % 64;
    for (int i = 0; i < n; ++i) {
        TriCutPair p;
        p.first = CornerIndex(in.byte(), a.triangleCount());
        p.second = CornerIndex(in.byte(), b.triangleCount());
        pairs.push_back(p);
    }
    TriCutPair* data = pairs.empty() ? nullptr : pairs.data();
    int32_t count = static_cast<int32_t>(pairs.size());
    if (in.byte() & 1)
        count = -count;  // a negative count names no pairs
    CSGOperation op;
    SingleMesh ai("ai"), bi("bi"), ac("ac"), bc("bc");
    CSGOperationTestAccess::getIntersect(op, &a, &b, &data, &count, &ai, &bi, &ac, &bc);
    CheckIndices(ai);
    CheckIndices(bi);
    CheckIndices(ac);
    CheckIndices(bc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One logger for the whole run, with no listener: the messages are built
    // and converted but go nowhere.
    static LogManager* log = [] {
        LogManager* m = new LogManager();
        if (Verbose())
            m->addListener(new StderrListener());
        return m;
    }();
    (void)log;

    ByteReader in(data, size);
    const uint8_t selector = in.byte();
    switch (selector % 8) {
    case 4: RunSuper(in); break;
    case 5: RunChecks(in); break;
    case 6: RunGetIntersect(in); break;
    default: RunSingle(in, selector); break;
    }
    return 0;
}
