// The tool's own OBJ reader against the import library: for every plain
// OBJ file both give the same meshes bit for bit (names, positions, every
// attribute, triangles and their corner order), and the same refusal for a
// malformed one; files outside the plain kind are left to the import
// library.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mesh_io.h"
#include "obj_reader.h"
#include "tool_error.h"

namespace {

namespace fs = std::filesystem;

std::string tempPath(const std::string& name)
{
    return (fs::path(::testing::TempDir()) / ("obj_reader_" + name)).string();
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What reading gives: the meshes, or the refusal.
struct Reading {
    SuperMesh meshes;
    bool closed = false;
    std::string error;
};

void readAs(const std::string& path, bool own, Reading& r)
{
    ReadPlainObjOwnWay(own);
    try {
        ReadMeshFile(path, r.meshes, 0, &r.closed);
    } catch (const ToolError& e) {
        r.error = e.what();
    }
    ReadPlainObjOwnWay(true);
}

template <class T>
bool sameBits(const MeshArray<T>& a, const MeshArray<T>& b)
{
    return a.size() == b.size() && (a.size() == 0 || std::memcmp(a.data(), b.data(), sizeof(T) * size_t(a.size())) == 0);
}

// Both ways of reading `path` give the same, bit for bit.
void expectSameReading(const std::string& path)
{
    SCOPED_TRACE(path);
    Reading own, imported;
    readAs(path, true, own);
    readAs(path, false, imported);
    ASSERT_EQ(own.error, imported.error);
    EXPECT_EQ(own.closed, imported.closed);
    ASSERT_EQ(own.meshes.getSingleMeshNum(), imported.meshes.getSingleMeshNum());
    for (uint32_t i = 0; i < own.meshes.getSingleMeshNum(); ++i) {
        const SingleMesh& a = *own.meshes.getSingleMesh(i);
        const SingleMesh& b = *imported.meshes.getSingleMesh(i);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.meshType, b.meshType);
        EXPECT_TRUE(sameBits(a.positionArray, b.positionArray)) << a.vertexCount() << " vs " << b.vertexCount();
        EXPECT_TRUE(sameBits(a.normalArray, b.normalArray));
        EXPECT_TRUE(sameBits(a.texture0Array, b.texture0Array));
        EXPECT_TRUE(sameBits(a.colour1Array, b.colour1Array));
        EXPECT_TRUE(sameBits(a.colour2Array, b.colour2Array));
        EXPECT_TRUE(sameBits(a.triangleArray, b.triangleArray)) << a.triangleCount() << " vs " << b.triangleCount();
    }
}

// A closed sphere-like solid of (n+1) rings with coordinates of many
// digits, vertices repeated at its seam, with the attributes asked for.
SingleMesh uvSphere(int n, bool normals, bool texture, bool colours, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> jitter(-1e-3f, 1e-3f);
    SingleMesh m("sphere");
    const float scale = 1000.0f * std::uniform_real_distribution<float>(0.001f, 1.0f)(random);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const float th = 3.14159265f * float(i) / float(n), ph = 6.2831853f * float(j) / float(n);
            const float r = 1.0f + (i == 0 || i == n || j == n ? 0.0f : jitter(random));
            const float jj = j == n ? 0.0f : ph;  // the seam's positions repeat the first column's
            Vector3 p(scale * r * std::sin(th) * std::cos(jj), scale * r * std::sin(th) * std::sin(jj),
                      scale * r * std::cos(th));
            if (i == 0 || i == n)
                p = Vector3(0.0f, 0.0f, scale * std::cos(th));
            m.positionArray.add(p);
            if (normals)
                m.normalArray.add(Vector3(std::sin(th) * std::cos(jj), std::sin(th) * std::sin(jj), std::cos(th)));
            if (texture)
                m.texture0Array.add(Vector2(float(j) / float(n), float(i) / float(n)));
            if (colours)
                m.colour1Array.add(ColourValue(float(i) / float(n), 0.3f, float(j % 7) / 7.0f, 1.0f));
        }
    auto at = [n](int i, int j) { return int32_t(i * (n + 1) + j); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (i > 0)
                m.triangleArray.add(IndexTriple(at(i, j), at(i + 1, j), at(i, j + 1)));
            if (i < n - 1)
                m.triangleArray.add(IndexTriple(at(i, j + 1), at(i + 1, j), at(i + 1, j + 1)));
        }
    return m;
}

TEST(ObjReader, FilesOfTheToolsOwnWriterReadAsTheImportLibraryReadsThem)
{
    const struct {
        bool normals, texture, colours;
    } kinds[] = {{false, false, false}, {true, false, false}, {false, true, false},
                 {true, true, false},   {false, false, true}, {true, true, true}};
    uint32_t seed = 1;
    for (const auto& k : kinds) {
        const std::string path = tempPath("written_" + std::to_string(seed) + ".obj");
        WriteMeshFile(path, uvSphere(24, k.normals, k.texture, k.colours, seed++));
        SingleMesh direct;
        std::string name;
        bool closed = false;
        EXPECT_TRUE(ReadPlainObj(readText(path), direct, name, closed)) << path;
        expectSameReading(path);
    }
}

// Plain texts the own reader takes, each written with some of the freedom
// OBJ files have.
const char* const kPlainTexts[] = {
    // relative indices, CRLF, no newline at the end
    "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nv 0 0 1\r\nf -4 -2 -3\r\nf -4 -3 -1\r\nf -4 -1 -2\r\nf -3 -2 -1",
    // comments, a name, smoothing, tabs, numbers written in several ways
    "# a tetrahedron\nmtllib none.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n",
    "o part\ns off\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\ns 1\nf 1 4 3\nf 2 3 4\n",
    "v\t0.1 0.2 0.3\nv 1.5051163 0 0 \nv 0 1e0 0\nv -0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n",
    "v\t0.1 0.2 0.3\nv 1.5051163 0 0\nv 0 1e0 0\nv -0 0 1\nf\t1\t3 2\nf 1 2 4 \nf 1  4 3\n\t\nf 2 3 4\n",
    "v 0.1 0.2 0.3\nv 1.5051163 0 0\nv 0 -1E-0 0\nv -0 0.5e+0 1.\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n",
    // v//vn with normals shared between faces
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nvn 0 0 -1\nvn 0 -1 0\nvn -1 0 0\nvn 0.57735 0.57735 0.57735\n"
    "f 1//1 3//1 2//1\nf 1//2 2//2 4//2\nf 1//3 4//3 3//3\nf 2//4 3//4 4//4\n",
    // v/vt, one corner repeated with two texture coordinates
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nvt 0 0\nvt 1 0\nvt 0 1\nvt 0.33333334 0.1\n"
    "f 1/1 3/3 2/2\nf 1/4 2/2 4/3\nf 1/1 4/3 3/3\nf 2/2 3/3 4/4\n",
    // v/vt/vn with negative attribute indices and coloured vertices
    "v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 0 1 0 0 0 1\nv 0 0 1 0.1 0.2 0.3\nvt 0.25 0.75\nvn 0 0 1\n"
    "f 1/-1/-1 3/1/1 2/1/1\nf 1/1/1 2/1/1 4/1/1\nf 1/1/1 4/1/1 3/1/1\nf 2/1/1 3/1/1 4/1/1\n",
    // texture coordinates of three numbers, some of two; bare smoothing and library lines
    "s\nmtllib\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nvt 0 0 0\nvt 1 0.5 0.25\nvt 0.125 1\n"
    "f 1/1 3/3 2/2\nf 1/1 2/2 4/3\nf 1/1 4/3 3/3\nf 2/2 3/3 4/3\n",
    // two vertex lines at one position are welded
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nv 0.0 0.00 0e3\nf 1 3 2\nf 5 2 4\nf 1 4 3\nf 2 3 4\n",
};

TEST(ObjReader, PlainTextsReadAsTheImportLibraryReadsThem)
{
    int n = 0;
    for (const char* text : kPlainTexts) {
        const std::string path = tempPath("plain_" + std::to_string(n++) + ".obj");
        writeText(path, text);
        SingleMesh direct;
        std::string name;
        bool closed = false;
        EXPECT_TRUE(ReadPlainObj(text, direct, name, closed)) << text;
        expectSameReading(path);
    }
}

// Texts outside the plain kind: the own reader declines them and the file
// reads as the import library reads it.
const char* const kOtherTexts[] = {
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nf 1 4 3 2\nf 1 2 5\nf 2 3 5\nf 3 4 5\nf 4 1 5\n",  // a quad
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\ng a\nf 1 3 2\nf 1 2 4\ng b\nf 1 4 3\nf 2 3 4\n",        // groups
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nusemtl red\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n",      // a material
    "v 0 0 0 1\nv 1 0 0 1\nv 0 1 0 1\nv 0 0 1 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n",          // w
    "v 0 0 0\nv 1 0 0 1 1 1\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n",            // some coloured
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nvn 0 0 1\nf 1//1 3//1 2//1\nf 1 2 4\nf 1 4 3\nf 2 3 4\n",  // mixed
    "v 0 0 nan\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n",                // NaN
    "v 0 0 .5\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n",                 // no digit first
    // two positions one step apart that the import library's conversion reads as one
    "v 1.5051163 0 0\nv 1.5051162 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n",
    "v 0 0 0\nv 1 0 0\nv 0 1 0\n  v 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n",                // indented
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n\tf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n",                // indented
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 02 4\nf 1 4 3\nf 2 3 4\n",                // a leading zero
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 01\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n",                // a leading zero
    "v 0 0 +1\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n",                 // a plus sign
    "v 0 0 1e39\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n",               // beyond float
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nvt 0 0\nf 1/2 3/1 2/1\nf 1/1 2/1 4/1\nf 1/1 4/1 3/1\nf 2/1 3/1 4/1\n",
    "v 0 0 0\nv 1 0 \\\n0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n",             // a joined line
    "o a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\no b\nf 1 4 3\nf 2 3 4\n",        // two objects
    "v 0 0 0 # origin\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n",         // a trailing comment
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n",                                                       // no faces
    "f 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n",  // vertices after the faces
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nl 1 2\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n",           // a line
};

TEST(ObjReader, OtherTextsAreLeftToTheImportLibrary)
{
    int n = 0;
    for (const char* text : kOtherTexts) {
        const std::string path = tempPath("other_" + std::to_string(n++) + ".obj");
        writeText(path, text);
        SingleMesh direct;
        std::string name;
        bool closed = false;
        EXPECT_FALSE(ReadPlainObj(text, direct, name, closed)) << text;
        EXPECT_EQ(direct.vertexCount(), 0);
        expectSameReading(path);
    }
}

// Malformed files are refused as before, naming the same line and fault.
TEST(ObjReader, MalformedFilesAreRefusedAsBefore)
{
    const struct {
        const char* text;
        const char* fault;
    } cases[] = {
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n", "line 4: a face with 2 corners"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 0\n", "line 4: a face corner '0' is not a vertex number"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\n\nf 1 2 4\n", "line 5: a face names vertex 4, but the file has only 3"},
        {"v 0 0 0\nv 1 0 0\nf 1 2 -3\nv 0 1 0\n", "line 3: a face names vertex -3, but only 2 are defined"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 x\n", "line 4: a face corner 'x' is not a vertex number"},
        {"v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 99999999999999999999\r\n", "line 4: a face names vertex"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 2147483648", "line 4: a face names vertex 2147483648"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1 2/1 3/1\nf 1 2\n", "line 5: a face with 2 corners"},
        {"\xff\xfe v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3 4\n", "line 4: a face names vertex 4"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = tempPath("malformed_" + std::to_string(n++) + ".obj");
        writeText(path, c.text);
        Reading own;
        readAs(path, true, own);
        EXPECT_NE(own.error.find(c.fault), std::string::npos) << c.text << " gave: " << own.error;
        expectSameReading(path);
    }
}

// Hostile texts given to the reader directly: it declines or reads them,
// never reading outside the text.
TEST(ObjReader, HostileTextsStayWithinTheirBounds)
{
    const std::string overlong = "v " + std::string(100000, '1') + " 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const std::string cases[] = {
        overlong,
        "f 1 2 3",
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 -4\n",
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3/",
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3//",
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3/-1/",
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 -",
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1/1/1 2 3",
        "v 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3",
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 1\nf 1/1 2/1 3/1",
        std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\0\n", 26),
        "v",
        "",
    };
    for (const std::string& text : cases) {
        SingleMesh m;
        std::string name;
        bool closed = false;
        EXPECT_FALSE(ReadPlainObj(text, m, name, closed)) << text.substr(0, 60);
        EXPECT_EQ(m.vertexCount(), 0);
    }
}

// The sample meshes, good and bad, where they are at hand.
TEST(ObjReader, SampleMeshesReadAsTheImportLibraryReadsThem)
{
    const char* dir = std::getenv("MESHCSG_CORPUS");
    const fs::path corpus = dir ? fs::path(dir) : fs::path("/work/shared/corpus");
    std::error_code ec;
    if (!fs::is_directory(corpus, ec))
        GTEST_SKIP() << "no sample meshes at " << corpus;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(corpus, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".obj") {
            expectSameReading(entry.path().string());
            ++files;
        }
    if (files == 0)
        GTEST_SKIP() << "no OBJ files at " << corpus;
}

}  // namespace

namespace {

// Work given to run beside the writing: its fault leaves the file as it was
// (and no temporary file beside it), its success puts the whole file in place,
// in every format.
TEST(ToolWriting, WorkBesideTheWritingFailsOrPutsTheWholeFileInPlace)
{
    const SingleMesh mesh = uvSphere(16, true, true, true, 5u);
    for (const char* ext : {"obj", "ply", "off", "stl", "glb"}) {
        for (const bool fails : {true, false}) {
            SCOPED_TRACE(std::string(ext) + (fails ? " failing" : " succeeding"));
            const std::string dir = tempPath(std::string("beside_") + ext + (fails ? "_f" : "_s"));
            fs::remove_all(dir);
            fs::create_directories(dir);
            const std::string path = (fs::path(dir) / (std::string("out.") + ext)).string();
            const std::string alone = (fs::path(dir) / (std::string("alone.") + ext)).string();
            writeText(path, "as it was");
            bool ran = false;
            std::string error;
            try {
                WriteMeshFileWhile(path, mesh, [&] {
                    ran = true;
                    if (fails)
                        throw std::runtime_error("the work beside failed");
                });
            } catch (const ToolError& e) {
                error = e.what();
            }
            EXPECT_TRUE(ran);
            size_t entries = 0;
            for (const fs::directory_entry& e : fs::directory_iterator(dir))
                entries += e.path().filename().string()[0] == '.' ? 100 : 1;
            if (fails) {
                EXPECT_NE(error.find("the work beside failed"), std::string::npos) << error;
                EXPECT_EQ(readText(path), "as it was");
                EXPECT_EQ(entries, 1u);
            } else {
                EXPECT_EQ(error, "");
                WriteMeshFile(alone, mesh);
                EXPECT_EQ(readText(path), readText(alone));
                EXPECT_EQ(entries, 1u);
            }
        }
    }
}

}  // namespace
