// OBJ, OFF, PLY and binary STL: formats simple enough to write directly.

#include "mesh_writers.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tool_error.h"

namespace {

// A file opened for writing that reports every failure as a ToolError.
class OutFile {
public:
    // Binary mode keeps line ends and STL bytes from being translated on platforms that do so.
    // Opening also empties an existing file, which is why the writers check the mesh first.
    explicit OutFile(const std::string& path) : mPath(path), mFile(std::fopen(path.c_str(), "wb"))
    {
        if (!mFile)
            throw ToolError(path, std::string("cannot write: ") + std::strerror(errno));
    }
    // Closes the file when an exception unwinds past the object. It cannot report a failure, so a
    // writer that succeeds must go through close() instead.
    ~OutFile()
    {
        if (mFile)
            std::fclose(mFile);
    }
    // The object owns the FILE handle; a copy would close it a second time.
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    void put(const std::string& s) { bytes(s.data(), s.size()); }
    // Writes `text` and empties it once it holds a block's worth.
    void putWhenFull(std::string& text)
    {
        // Passing 65536 bytes triggers the write. With STL's 50 bytes a triangle that is after
        // 1311 of them, at 65550 bytes.
        if (text.size() > (1 << 16)) {
            put(text);
            text.clear();
        }
    }
    void bytes(const void* p, size_t n)
    {
        // An empty write is skipped, so flushing an empty buffer is harmless. A short count means
        // the write failed, for instance on a full disk.
        if (n > 0 && std::fwrite(p, 1, n, mFile) != n)
            throw ToolError(mPath, std::string("cannot write: ") + std::strerror(errno));
    }
    void close()
    {
        // The handle is cleared before the result is looked at, so that the destructor does not
        // close it again when this throws. The result has to be checked because fclose writes out
        // what stdio still holds, and a full disk may show only then. Call it once, as the last
        // step.
        std::FILE* f = mFile;
        mFile = nullptr;
        if (std::fclose(f) != 0)
            throw ToolError(mPath, std::string("cannot write: ") + std::strerror(errno));
    }

private:
    std::string mPath;
    // Null once close() has run.
    std::FILE* mFile;
};

// The text of a file, made in one buffer of fixed size that goes to the
// file whenever it is nearly full: numbers are written straight into it.
class TextOut {
public:
    // Keeps a reference, so the OutFile must outlive this object. There is no flush on
    // destruction: a writer has to call flush() before it closes the file, or the tail of the text
    // is lost.
    explicit TextOut(OutFile& file) : mFile(file), mBuf(kSize) {}

    void text(const char* s, size_t n)
    {
        while (n > 0) {
            // Text longer than the space left is copied in pieces. The room can be 0 when put()
            // has just filled the last byte; then nothing is copied, the buffer is flushed below
            // and the next round goes on.
            const size_t room = std::min(n, kSize - mUsed);
            std::memcpy(mBuf.data() + mUsed, s, room);
            mUsed += room;
            s += room;
            n -= room;
            if (mUsed == kSize)
                flush();
        }
    }
    void text(const std::string& s) { text(s.data(), s.size()); }
    void put(char c)
    {
        // Flushes before storing, not after, so the buffer may be left exactly full.
        if (mUsed >= kSize)
            flush();
        mBuf[mUsed++] = c;
    }
    // FloatText(v), written in place.
    void number(float v)
    {
        // Must come first: the conversions below take the end pointer without looking at the error
        // code, which holds only while the number is sure to fit.
        room();
        char* at = mBuf.data() + mUsed;
        // True for -0 as well, which to_chars would write as "-0". Other values get the shortest
        // text that reads back as the same float, so 0.1f gives "0.1". Keep this in step with
        // FloatText.
        if (v == 0.0f)
            *at++ = '0';
        else
            at = std::to_chars(at, mBuf.data() + kSize, v).ptr;
        mUsed = size_t(at - mBuf.data());
    }
    void number(int64_t v)
    {
        room();
        mUsed = size_t(std::to_chars(mBuf.data() + mUsed, mBuf.data() + kSize, v).ptr - mBuf.data());
    }
    // Each value after a space.
    void numbers(std::initializer_list<float> values)
    {
        // The space comes before each value, so a line that starts with a number writes its first
        // one through number() and only the rest through here.
        for (float v : values) {
            put(' ');
            number(v);
        }
    }
    void flush()
    {
        mFile.bytes(mBuf.data(), mUsed);
        mUsed = 0;
    }

private:
    // The longest number text (a float's shortest form takes at most 15
    // characters, a 64-bit integer 20) always fits behind what is there.
    void room()
    {
        if (kSize - mUsed < 32)
            flush();
    }

    // 1 MiB. It has to stay well above the 32 bytes that room() sets aside.
    static constexpr size_t kSize = size_t(1) << 20;
    OutFile& mFile;
    std::vector<char> mBuf;
    size_t mUsed = 0;
};

// The triangles as OFF and PLY give them: "3 a b c" a line.
void triangleLines(const SingleMesh& mesh, TextOut& out)
{
    for (const IndexTriple& t : mesh.triangleArray) {
        out.text("3 ", 2);
        // The cast picks the integer overload; a plain int would convert equally well to float and
        // be ambiguous. The indices go out counted from 0, as OFF and PLY want them, unlike in
        // WriteObj.
        out.number(int64_t(t[0]));
        out.put(' ');
        out.number(int64_t(t[1]));
        out.put(' ');
        out.number(int64_t(t[2]));
        out.put('\n');
    }
}

// A triangle naming a vertex that does not exist cannot be written.
void requireValidTriangles(const std::string& path, const SingleMesh& mesh)
{
    // With 8 vertices the indices 0 to 7 pass, while -1 and 8 throw. WriteStl also depends on
    // this, since it looks up positions by these indices.
    const int32_t nv = mesh.vertexCount();
    for (int32_t t = 0; t < mesh.triangleCount(); ++t)
        for (int k = 0; k < 3; ++k)
            if (mesh.triangleArray[t][k] < 0 || mesh.triangleArray[t][k] >= nv)
                throw ToolError(path, "cannot write: result triangle " + std::to_string(t) +
                                          " names a vertex that does not exist");
}

}  // namespace

std::string FloatText(float v)
{
    if (v == 0.0f)
        return "0";  // also for -0: no sign that some readers stumble over
    char buf[32];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

void WriteObj(const std::string& path, const SingleMesh& mesh)
{
    // Done before the file is opened, so that a mesh that is refused does not wipe out a file
    // already at this path. The other writers keep the same order.
    requireValidTriangles(path, mesh);
    const bool normals = mesh.hasNormals(), tex = mesh.hasTexCoords(), colours = mesh.hasColours1();
    OutFile file(path);
    TextOut out(file);
    out.text("# written by meshcsg\no " + (mesh.name.empty() ? std::string("meshcsg") : mesh.name) + "\n");
    for (int32_t i = 0; i < mesh.vertexCount(); ++i) {
        const Vector3& p = mesh.positionArray[i];
        out.put('v');
        out.numbers({p.x, p.y, p.z});
        // The colour follows the position on the "v" line as three more numbers; alpha is not
        // written.
        if (colours) {
            const ColourValue& c = mesh.colour1Array[i];
            out.numbers({c.r, c.g, c.b});
        }
        out.put('\n');
    }
    if (tex)
        for (int32_t i = 0; i < mesh.vertexCount(); ++i) {
            out.text("vt", 2);
            out.numbers({mesh.texture0Array[i].x, mesh.texture0Array[i].y});
            out.put('\n');
        }
    if (normals)
        for (int32_t i = 0; i < mesh.vertexCount(); ++i) {
            const Vector3& n = mesh.normalArray[i];
            out.text("vn", 2);
            out.numbers({n.x, n.y, n.z});
            out.put('\n');
        }
    for (const IndexTriple& t : mesh.triangleArray) {
        out.put('f');
        for (int k = 0; k < 3; ++k) {
            // OBJ counts vertices from 1, so index 0 is written as 1. The "vt" and "vn" lists
            // above have one entry per vertex in the same order, so one number serves for all
            // three.
            const int64_t i = int64_t(t[k]) + 1;
            out.put(' ');
            out.number(i);
            // For i = 5 a corner reads "5/5/5" with both attributes, "5/5" with texture
            // coordinates only, "5//5" with normals only and "5" with neither.
            if (tex || normals) {
                out.put('/');
                if (tex)
                    out.number(i);
                if (normals) {
                    out.put('/');
                    out.number(i);
                }
            }
        }
        out.put('\n');
    }
    out.flush();
    file.close();
}

void WriteOff(const std::string& path, const SingleMesh& mesh)
{
    requireValidTriangles(path, mesh);
    OutFile file(path);
    TextOut out(file);
    // The third count is the number of edges, given as 0.
    out.text("OFF\n" + std::to_string(mesh.vertexCount()) + " " + std::to_string(mesh.triangleCount()) + " 0\n");
    for (const Vector3& p : mesh.positionArray) {
        out.number(p.x);
        out.numbers({p.y, p.z});
        out.put('\n');
    }
    triangleLines(mesh, out);
    out.flush();
    file.close();
}

void WritePly(const std::string& path, const SingleMesh& mesh)
{
    requireValidTriangles(path, mesh);
    const bool normals = mesh.hasNormals(), tex = mesh.hasTexCoords(), colours = mesh.hasColours1();
    OutFile file(path);
    TextOut out(file);
    // The properties declared here must match, in order and number, what the vertex loop writes:
    // position, normal, texture coordinates, colour. A reader assigns the numbers of a line by
    // this order alone, so change both together.
    std::string header = "ply\nformat ascii 1.0\ncomment written by meshcsg\nelement vertex " +
                         std::to_string(mesh.vertexCount()) +
                         "\nproperty float x\nproperty float y\nproperty float z\n";
    if (normals)
        header += "property float nx\nproperty float ny\nproperty float nz\n";
    if (tex)
        header += "property float s\nproperty float t\n";
    if (colours)
        header += "property float red\nproperty float green\nproperty float blue\nproperty float alpha\n";
    header += "element face " + std::to_string(mesh.triangleCount()) +
              "\nproperty list uchar int vertex_indices\nend_header\n";
    out.text(header);
    for (int32_t i = 0; i < mesh.vertexCount(); ++i) {
        const Vector3& p = mesh.positionArray[i];
        out.number(p.x);
        out.numbers({p.y, p.z});
        if (normals) {
            const Vector3& n = mesh.normalArray[i];
            out.numbers({n.x, n.y, n.z});
        }
        if (tex)
            out.numbers({mesh.texture0Array[i].x, mesh.texture0Array[i].y});
        if (colours) {
            const ColourValue& c = mesh.colour1Array[i];
            out.numbers({c.r, c.g, c.b, c.a});
        }
        out.put('\n');
    }
    triangleLines(mesh, out);
    out.flush();
    file.close();
}

void WriteStl(const std::string& path, const SingleMesh& mesh)
{
    requireValidTriangles(path, mesh);
    OutFile out(path);
    char header[80] = {};
    // The 80 bytes are written whole; those after the text stay zero from the initializer.
    std::snprintf(header, sizeof header, "binary STL written by meshcsg");
    out.bytes(header, sizeof header);
    const uint32_t count = uint32_t(mesh.triangleCount());
    out.bytes(&count, 4);
    std::string block;
    for (const IndexTriple& t : mesh.triangleArray) {
        const Vector3& a = mesh.positionArray[t[0]];
        const Vector3& b = mesh.positionArray[t[1]];
        const Vector3& c = mesh.positionArray[t[2]];
        // The differences are taken in double so that the normal of a small triangle far from the
        // origin loses less to rounding.
        const double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
        const double v[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
        // The cross product of (b - a) and (c - a), so the normal follows the corner order. For
        // (0,0,0), (1,0,0), (0,1,0) it is (0,0,1).
        double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        float facet[12];
        for (int k = 0; k < 3; ++k) {
            // A triangle without area has no direction; it gets a zero normal instead of a
            // division by zero.
            facet[k] = len > 0.0 ? float(n[k] / len) : 0.0f;
            facet[3 + k] = a[k];
            facet[6 + k] = b[k];
            facet[9 + k] = c[k];
        }
        // The 12 floats make 48 bytes and the two below bring the record to 50. They are appended
        // separately because a struct holding both would be padded to 52.
        block.append(reinterpret_cast<const char*>(facet), sizeof facet);
        block.append(2, '\0');  // attribute byte count
        out.putWhenFull(block);
    }
    // Writes what the last putWhenFull() left in the block; for a small mesh that is every
    // triangle.
    out.put(block);
    out.close();
}
