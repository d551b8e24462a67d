#include "mesh_io.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "atomic_write.h"
#include "declared_counts.h"
#include "mesh_writers.h"
#include "parser_memory.h"
#include "declared_empty.h"
#include "obj_reader.h"
#include "text_coordinates.h"
#include "source_check.h"
#include "tool_error.h"
#include "weld.h"

namespace {

// ---------------------------------------------------------------- formats

enum class Writer { kObj, kStl, kPly, kOff, kGltf, kGlb, k3mf };

struct Format {
    const char* extension;  // lower case, without the dot
    Writer writer;
};

const Format kFormats[] = {
    {"obj", Writer::kObj}, {"stl", Writer::kStl},   {"ply", Writer::kPly}, {"off", Writer::kOff},
    {"gltf", Writer::kGltf}, {"glb", Writer::kGlb}, {"3mf", Writer::k3mf},
};

// Only a dot after the last slash counts: "a/Part.OBJ" gives "obj", while "out.v2/part" and
// "part." give an empty string, which no format matches.
std::string lowerExtension(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

const Format* findFormat(const std::string& path)
{
    const std::string ext = lowerExtension(path);
    for (const Format& f : kFormats)
        if (ext == f.extension)
            return &f;
    return nullptr;
}

std::string unknownFormatFault(const std::string& path)
{
    const std::string ext = lowerExtension(path);
    return (ext.empty() ? std::string("no file extension") : "unknown format '." + ext + "'") +
           " (known: .obj .stl .ply .off .gltf .glb .3mf)";
}

// One line for messages: newlines of library errors become spaces.
std::string oneLine(std::string s)
{
    for (char& c : s)
        if (c == '\n' || c == '\r')
            c = ' ';
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// ------------------------------------------------ child-to-parent stream
//
// The child process sends what it read as a flat byte stream: a tag byte
// ('E' error text, 'M' meshes), then for meshes their count and, per mesh,
// name, vertex and triangle counts, a flag byte of present attributes and
// the raw arrays. Both ends are this program, so the layout is native.

enum AttributeFlag : uint8_t { kHasNormals = 1, kHasTexture = 2, kHasColour1 = 4, kHasColour2 = 8 };

// Gathers the whole stream in memory; nothing is written to the descriptor until flush. The
// descriptor stays the caller's to close.
class ByteWriter {
public:
    explicit ByteWriter(int fd) : mFd(fd) {}
    void bytes(const void* p, size_t n)
    {
        if (n == 0)
            return;
        const char* c = static_cast<const char*>(p);
        mBuf.insert(mBuf.end(), c, c + n);
    }
    template <class T>
    void value(const T& v)
    {
        // Sends the object's raw bytes, so T must be a plain value type and ByteReader must ask
        // for the same type: value('M') is one byte, value<uint32_t> four.
        bytes(&v, sizeof v);
    }
    void text(const std::string& s)
    {
        value<uint32_t>(static_cast<uint32_t>(s.size()));
        bytes(s.data(), s.size());
    }
    bool flush()
    {
        size_t done = 0;
        while (done < mBuf.size()) {
            // write may take only part of the buffer, as a pipe holds less than a large mesh, so
            // done marks where the next call goes on; an interrupted call is simply repeated.
            ssize_t n = ::write(mFd, mBuf.data() + done, mBuf.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        mBuf.clear();
        return true;
    }

private:
    int mFd;
    std::vector<char> mBuf;
};

// Reads the stream back; every count is checked against the bytes that are
// actually there before anything is allocated.
class ByteReader {
public:
    // Keeps a reference, so the string must outlive the reader.
    explicit ByteReader(const std::string& data) : mData(data) {}
    bool bytes(void* p, size_t n)
    {
        if (n == 0)
            return true;  // an empty array may have no storage at all
        // mPos never passes the end, so the subtraction cannot wrap; mPos + n could for a huge n.
        if (n > mData.size() - mPos)
            return false;
        std::memcpy(p, mData.data() + mPos, n);
        mPos += n;
        return true;
    }
    template <class T>
    bool value(T& v)
    {
        return bytes(&v, sizeof v);
    }
    bool text(std::string& s)
    {
        uint32_t n = 0;
        if (!value(n) || n > mData.size() - mPos)
            return false;
        s.assign(mData.data() + mPos, n);
        mPos += n;
        return true;
    }
    template <class T>
    bool array(MeshArray<T>& a, uint32_t count)
    {
        // The product is taken in 64 bits so that a large count cannot wrap to a small size and
        // pass the test.
        if (uint64_t(count) * sizeof(T) > mData.size() - mPos)
            return false;
        a.setSize(int32_t(count));
        return bytes(a.data(), size_t(count) * sizeof(T));
    }

private:
    const std::string& mData;
    size_t mPos = 0;
};

// ------------------------------------------------------------ the child

// What the child reports when an allocation fails; the parent says which
// limit it met.
const char* const kOutOfMemory = "out of memory";

aiMatrix3x3 normalMatrix(const aiMatrix4x4& m)
{
    aiMatrix3x3 n(m);
    // The inverse transpose keeps normals perpendicular to the surface under uneven scaling: a
    // scale of (2,1,1) turns the normal (1,1,0) into (0.5,1,0), where the plain matrix would give
    // (2,1,0). The 3x3 part leaves out the translation.
    n.Inverse().Transpose();
    return n;
}

// Sends one mesh instance placed by `transform`. Only triangles are kept:
// after triangulation every other face is a point or a line.
void sendMesh(ByteWriter& w, const aiMesh* mesh, const aiMatrix4x4& transform, const std::string& fallbackName,
              bool facesOnly)
{
    const uint32_t nv = mesh->mNumVertices;
    if ((nv > 0 && !mesh->mVertices) || (mesh->mNumFaces > 0 && !mesh->mFaces))
        throw std::runtime_error("a mesh lacks its vertices or faces");
    std::vector<int32_t> tris;
    tris.reserve(size_t(mesh->mNumFaces) * 3);
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
        const aiFace& face = mesh->mFaces[f];
        // In formats that hold only faces, a face of one or two corners is
        // one cut off, not a point or a line.
        if (facesOnly && face.mNumIndices < 3)
            throw std::runtime_error("face " + std::to_string(f) + " has " + std::to_string(face.mNumIndices) +
                                     (face.mNumIndices == 1 ? " corner" : " corners") + " (a face needs three)");
        if (face.mNumIndices != 3 || !face.mIndices)
            continue;
        for (int k = 0; k < 3; ++k) {
            if (face.mIndices[k] >= nv)
                throw std::runtime_error("a face names vertex " + std::to_string(face.mIndices[k]) + " of " +
                                         std::to_string(nv));
            tris.push_back(int32_t(face.mIndices[k]));
        }
    }

    uint8_t flags = 0;
    if (mesh->mNormals)
        flags |= kHasNormals;
    if (mesh->mTextureCoords[0])
        flags |= kHasTexture;
    if (mesh->mColors[0])
        flags |= kHasColour1;
    if (mesh->mColors[1])
        flags |= kHasColour2;

    const bool moved = !transform.IsIdentity();
    const aiMatrix3x3 nm = normalMatrix(transform);

    // decodeMeshes reads in exactly this order: name, vertex count, triangle count, flags,
    // positions, the flagged attributes, then corner indices. A change on one side needs the same
    // change on the other.
    w.text(mesh->mName.length > 0 ? std::string(mesh->mName.C_Str()) : fallbackName);
    w.value<uint32_t>(nv);
    w.value<uint32_t>(uint32_t(tris.size() / 3));
    w.value<uint8_t>(flags);
    for (uint32_t i = 0; i < nv; ++i) {
        aiVector3D p = moved ? transform * mesh->mVertices[i] : mesh->mVertices[i];
        w.value(Vector3(p.x, p.y, p.z));
    }
    if (flags & kHasNormals)
        for (uint32_t i = 0; i < nv; ++i) {
            aiVector3D n = mesh->mNormals[i];
            if (moved) {
                n = nm * n;
                // A zero normal stays zero, since dividing by its length would give NaN.
                if (n.Length() > 0)
                    n.Normalize();
            }
            w.value(Vector3(n.x, n.y, n.z));
        }
    if (flags & kHasTexture)
        for (uint32_t i = 0; i < nv; ++i)
            w.value(Vector2(mesh->mTextureCoords[0][i].x, mesh->mTextureCoords[0][i].y));
    for (int set = 0; set < 2; ++set)
        if (flags & (set == 0 ? kHasColour1 : kHasColour2))
            for (uint32_t i = 0; i < nv; ++i) {
                const aiColor4D& c = mesh->mColors[set][i];
                w.value(ColourValue(c.r, c.g, c.b, c.a));
            }
    w.bytes(tris.data(), tris.size() * sizeof(int32_t));
}

// One placement of a mesh. mesh points into the scene, which the Importer owns, so an Instance is
// usable only while that Importer lives.
struct Instance {
    const aiMesh* mesh;
    aiMatrix4x4 transform;
    std::string name;
};

// Walks the node tree and multiplies the transforms on the way down: a parent moved by (1,0,0)
// with a child moved by (0,2,0) places the child's mesh at (1,2,0). A mesh named by two nodes
// gives two instances. The depth limit bounds the recursion.
void collectInstances(const aiScene* scene, const aiNode* node, const aiMatrix4x4& parent, int depth,
                      std::vector<Instance>& out)
{
    if (!node || depth > 1000)
        return;
    const aiMatrix4x4 global = parent * node->mTransformation;
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
        unsigned m = node->mMeshes[i];
        if (m < scene->mNumMeshes && scene->mMeshes[m])
            out.push_back({scene->mMeshes[m], global, node->mName.C_Str()});
    }
    for (unsigned c = 0; c < node->mNumChildren; ++c)
        collectInstances(scene, node->mChildren[c], global, depth + 1, out);
}

// Parses the file and writes the result to `fd`. Runs in the child process.
void importInChild(const std::string& path, int fd)
{
    ByteWriter w(fd);
    try {
        Assimp::Importer importer;
        // Triangulate splits polygons into triangles and is the only change.
        // The library's own validation pass is not asked for: it refuses a
        // file of points as "no faces", which is better reported as a file
        // without triangles; sendMesh checks what it reads instead.
        const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate);
        if (!scene) {
            // The import library turns its own allocation failures into text.
            const std::string why = oneLine(importer.GetErrorString());
            w.value('E');
            w.text(why == "std::bad_alloc" ? kOutOfMemory : why);
            w.flush();
            return;
        }
        std::vector<Instance> instances;
        collectInstances(scene, scene->mRootNode, aiMatrix4x4(), 0, instances);
        if (instances.empty() && !scene->mRootNode)
            for (unsigned m = 0; m < scene->mNumMeshes; ++m)
                if (scene->mMeshes[m])
                    instances.push_back({scene->mMeshes[m], aiMatrix4x4(), std::string()});
        for (const Instance& in : instances)
            if (in.mesh->mNumVertices > uint32_t(std::numeric_limits<int32_t>::max()) ||
                in.mesh->mNumFaces > uint32_t(std::numeric_limits<int32_t>::max() / 3))
                throw std::runtime_error("a mesh is too large for 32-bit indices");

        w.value('M');
        w.value<uint32_t>(uint32_t(instances.size()));
        for (size_t i = 0; i < instances.size(); ++i)
            sendMesh(w, instances[i].mesh, instances[i].transform,
                     instances[i].name.empty() ? "mesh" + std::to_string(i) : instances[i].name,
                     lowerExtension(path) == "ply" || lowerExtension(path) == "off");
        w.flush();
    } catch (const std::bad_alloc&) {
        ByteWriter err(fd);
        err.value('E');
        err.text(kOutOfMemory);
        err.flush();
    } catch (const std::exception& e) {
        // Nothing reaches the pipe before the end, so the parent gets either
        // the whole result or only this error.
        ByteWriter err(fd);
        err.value('E');
        err.text(oneLine(e.what()));
        err.flush();
    }
}

// Upper bound on the parse's processor time: 60 s plus 2 s per MB, far
// more than the import library needs for honest text files even in a
// sanitized build on a loaded machine (20 s was once reached there by a
// small file), and finite for a damaged file that makes its parser loop
// (some damaged PLY files do).
rlim_t cpuSecondsFor(off_t fileSize) { return rlim_t(60 + fileSize / (1 << 20) * 2); }

// The end of a failure message when the parser may have met its memory limit.
std::string limitText(uint64_t memoryLimit)
{
    return "its memory limit is " + MemoryText(memoryLimit) + " for this file (--max-memory sets it)";
}

// The executable that parses files in fresh processes of its own; empty
// when files are parsed in forked children.
std::string& readerExecutable()
{
    static std::string path;
    return path;
}

// Whether plain OBJ files are read by the tool's own reader.
bool& ownObjReader()
{
    static bool use = true;
    return use;
}


const char* const kReaderChildFlag = "--meshcsg-reader-child";
const int kReaderChildFd = 3;  // where a fresh reader process writes its stream

// The child's part: its limits, then the parse into `fd`.
void runReaderChild(const std::string& path, int fd, rlim_t cpuSeconds, uint64_t memoryLimit)
{
    rlimit cpu{cpuSeconds, cpuSeconds + 5};
    ::setrlimit(RLIMIT_CPU, &cpu);
    LimitThisProcessMemory(memoryLimit);
    importInChild(path, fd);
    ::close(fd);
}

// Starts the child that parses `path` and writes to the pipe's write end
// `out`; returns its pid. A fresh process of the tool inherits nothing
// another thread held locked; a forked child, where there is no such
// executable (the Python module), inherits the parent's memory as it is.
pid_t startReader(const std::string& path, off_t fileSize, uint64_t memoryLimit, int out)
{
    std::fflush(nullptr);
    if (!readerExecutable().empty()) {
        // Above the descriptors the child is given, so that the move to
        // kReaderChildFd cannot be a no-op that keeps close-on-exec set.
        const int high = ::fcntl(out, F_DUPFD_CLOEXEC, 10);
        if (high < 0)
            return -1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, high, kReaderChildFd);
        // The import library prints its assertion failures; the parent
        // reports failures in one line of its own.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const std::string cpu = std::to_string(cpuSecondsFor(fileSize)), limit = std::to_string(memoryLimit);
        std::vector<char*> argv = {const_cast<char*>(readerExecutable().c_str()),
                                   const_cast<char*>(kReaderChildFlag), const_cast<char*>(path.c_str()),
                                   const_cast<char*>(cpu.c_str()), const_cast<char*>(limit.c_str()), nullptr};
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, readerExecutable().c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(high);
        if (rc != 0) {
            errno = rc;
            return -1;
        }
        return pid;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
            ::close(devNull);
        }
        runReaderChild(path, out, cpuSecondsFor(fileSize), memoryLimit);
        ::_exit(0);
    }
    return pid;
}

// Runs the import in a child under `memoryLimit` and returns its stream;
// throws on a crash.
std::string importIsolated(const std::string& path, off_t fileSize, uint64_t memoryLimit)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw ToolError(path, std::string("cannot read: ") + std::strerror(errno));
    const pid_t pid = startReader(path, fileSize, memoryLimit, fds[1]);
    if (pid < 0) {
        int err = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        throw ToolError(path, std::string("cannot read: cannot start the file parser: ") + std::strerror(err));
    }
    ::close(fds[1]);
    // A child that neither ends nor uses processor time (stuck on a lock
    // it inherited, say) is stopped by the clock: four times its processor
    // budget and half a minute.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(4 * cpuSecondsFor(fileSize) + 30);
    std::string data;
    char buf[1 << 16];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                  std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        const int ready = left.count() > 0 ? ::poll(&p, 1, int(std::min<long long>(left.count(), 60000))) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0 && std::chrono::steady_clock::now() < deadline)
            continue;
        if (ready <= 0) {
            ::kill(pid, SIGKILL);
            ::close(fds[0]);
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            throw ToolError(path, "cannot read: the file parser did not finish within " +
                                      std::to_string(4 * cpuSecondsFor(fileSize) + 30) + " s and was stopped");
        }
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.append(buf, size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        int sig = WTERMSIG(status);
        if (sig == SIGXCPU)
            throw ToolError(path, "cannot read: the file parser was stopped after " +
                                      std::to_string(cpuSecondsFor(fileSize)) +
                                      " s of processor time (the file is probably damaged)");
        if (sig == SIGKILL)
            throw ToolError(path, "cannot read: the file parser was killed (out of memory?); " +
                                      limitText(memoryLimit));
        throw ToolError(path, "cannot read: the file parser crashed on this file (signal " + std::to_string(sig) +
                                  "); " + limitText(memoryLimit));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw ToolError(path, "cannot read: the file parser failed");
    return data;
}

void decodeMeshes(const std::string& path, const std::string& data, uint64_t memoryLimit, SuperMesh& out)
{
    ByteReader r(data);
    char tag = 0;
    if (!r.value(tag))
        throw ToolError(path, "cannot read: the file parser returned nothing");
    if (tag == 'E') {
        std::string msg;
        r.text(msg);
        if (msg == kOutOfMemory)
            throw ToolError(path, "cannot read: the file parser ran out of memory; " + limitText(memoryLimit));
        throw ToolError(path, "cannot read: " + (msg.empty() ? std::string("unknown parse error") : msg));
    }
    uint32_t count = 0;
    if (tag != 'M' || !r.value(count))
        throw ToolError(path, "cannot read: the file parser returned a broken result");
    const std::string broken = "cannot read: the file parser returned a broken result";
    for (uint32_t m = 0; m < count; ++m) {
        std::string name;
        uint32_t nv = 0, nt = 0;
        uint8_t flags = 0;
        if (!r.text(name) || !r.value(nv) || !r.value(nt) || !r.value(flags) || nv > INT32_MAX || nt > INT32_MAX / 3)
            throw ToolError(path, broken);
        SingleMesh* mesh = out.createSingleMesh(name);
        mesh->meshType = out.getSingleMeshNum() == 1 ? 0 : SingleMesh::kSolidPartType;
        bool ok = r.array(mesh->positionArray, nv);
        if (ok && (flags & kHasNormals))
            ok = r.array(mesh->normalArray, nv);
        if (ok && (flags & kHasTexture))
            ok = r.array(mesh->texture0Array, nv);
        if (ok && (flags & kHasColour1))
            ok = r.array(mesh->colour1Array, nv);
        if (ok && (flags & kHasColour2))
            ok = r.array(mesh->colour2Array, nv);
        if (ok)
            ok = r.array(mesh->triangleArray, nt);
        if (!ok)
            throw ToolError(path, broken);
        for (const IndexTriple& t : mesh->triangleArray)
            for (int k = 0; k < 3; ++k)
                if (t[k] < 0 || uint32_t(t[k]) >= nv)
                    throw ToolError(path, broken);
    }
}

}  // namespace

void ParseFilesWith(const std::string& executable) { readerExecutable() = executable; }

bool ParsesInFreshProcesses() { return !readerExecutable().empty(); }

void ReadPlainObjOwnWay(bool own) { ownObjReader() = own; }

bool RunReaderChildIfAsked(int argc, char** argv, int* exitCode)
{
    if (argc != 5 || std::strcmp(argv[1], kReaderChildFlag) != 0)
        return false;
    runReaderChild(argv[2], kReaderChildFd, rlim_t(std::strtoull(argv[3], nullptr, 10)),
                   std::strtoull(argv[4], nullptr, 10));
    *exitCode = 0;
    return true;
}

bool CanReadFormat(const std::string& path) { return findFormat(path) != nullptr; }

bool CanWriteFormat(const std::string& path) { return findFormat(path) != nullptr; }

void CheckWritablePath(const std::string& path)
{
    const Format* f = findFormat(path);
    if (!f)
        throw ToolError(path, "cannot write: " + unknownFormatFault(path));
    // A path that does not exist yet passes, since stat failing is the normal case for a new file.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw ToolError(path, "cannot write: it is a directory");
}

namespace {

// The plain OBJ text of `path` read by the tool's own reader into `out`;
// false, with `out` empty, for a file outside what that reader knows or one
// that cannot be read whole (the import library then reads it).
bool readPlainObjFile(const std::string& path, uint64_t size, SuperMesh& out, bool& closedByIndex)
{
    std::string text;
    {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
        if (!f || size > uint64_t(std::numeric_limits<size_t>::max() / 2))
            return false;
        try {
            text.resize(size_t(size));
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (std::fread(&text[0], 1, text.size(), f.get()) != text.size() || std::fgetc(f.get()) != EOF)
            return false;  // the file changed while it was read
    }
    SingleMesh* mesh = out.createSingleMesh("obj");
    if (!ReadPlainObj(text, *mesh, mesh->name, closedByIndex)) {
        out.setNull();
        return false;
    }
    return true;
}

// ReadMeshFile; with `mayBeEmpty`, a file holding no triangles leaves `out`
// empty and gives false instead of an error.
bool readMeshFile(const std::string& path, SuperMesh& out, uint64_t maxMemory, bool mayBeEmpty, bool* closedByIndex)
{
    out.setNull();
    if (closedByIndex)
        *closedByIndex = false;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        throw ToolError(path, errno == ENOENT ? std::string("no such file") : std::string(std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        throw ToolError(path, S_ISDIR(st.st_mode) ? "is a directory, not a mesh file" : "not a regular file");
    if (!findFormat(path))
        throw ToolError(path, unknownFormatFault(path));
    {
        int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0)
            throw ToolError(path, std::string("cannot open: ") + std::strerror(errno));
        ::close(fd);
    }
    if (st.st_size == 0)
        throw ToolError(path, "the file is empty");

    const std::string ext = lowerExtension(path);
    // A plain OBJ file is read here; one whose reading could pass a memory
    // limit the caller set goes to the child, where the limit holds. What
    // the own reader takes passes the source checks.
    MeshSource source;
    const bool ownRead = ext == "obj" && ownObjReader() &&
                         (maxMemory == 0 || uint64_t(st.st_size) <= maxMemory / kPlainObjBytesPerTextByte) &&
                         readPlainObjFile(path, uint64_t(st.st_size), out, source.closedByIndex);
    if (!ownRead)
        source = CheckMeshSource(path, ext);
    const bool indexedClosed = source.closedByIndex;
    CheckDeclaredCounts(path, ext, uint64_t(st.st_size));
    // The import library refuses some formats' empty files outright.
    if (mayBeEmpty && (source.noFaces || DeclaresNoTriangles(path, ext)))
        return false;
    const uint64_t memoryLimit = ParserMemoryLimit(ParserInputBytes(path, ext, uint64_t(st.st_size)), ext, maxMemory);
    try {
        if (!ownRead)
            decodeMeshes(path, importIsolated(path, st.st_size, memoryLimit), memoryLimit, out);
    } catch (...) {
        out.setNull();
        throw;
    }
    // Formats of one vertex per triangle corner (OBJ as the import library
    // reads it, STL) come with every corner on its own: the surface's
    // neighbours are found again by exact match, attributes kept apart where
    // they differ. An STL file's normals are its facets' own, not the
    // vertices': they would keep every facet apart, and every writer takes
    // a facet's normal from its corners anyway.
    if (!ownRead)
        RestoreTextCoordinates(path, ext, out);
    const bool facetNormals = lowerExtension(path) == "stl";
    int64_t triangles = 0;
    for (uint32_t i = 0; i < out.getSingleMeshNum(); ++i) {
        SingleMesh* mesh = out.getSingleMesh(i);
        if (facetNormals)
            mesh->normalArray.removeAll();
        *mesh = WeldVertices(*mesh);
        triangles += mesh->triangleCount();
    }
    if (triangles == 0) {
        out.setNull();
        if (mayBeEmpty)
            return false;
        throw ToolError(path, "the file holds no triangles");
    }
    if (closedByIndex)
        *closedByIndex = indexedClosed;
    return true;
}

}  // namespace

void ReadMeshFile(const std::string& path, SuperMesh& out, uint64_t maxMemory, bool* closedByIndex)
{
    readMeshFile(path, out, maxMemory, false, closedByIndex);
}

bool ReadMeshFileOrEmpty(const std::string& path, SuperMesh& out, uint64_t maxMemory, bool* closedByIndex)
{
    return readMeshFile(path, out, maxMemory, true, closedByIndex);
}

void WriteMeshFile(const std::string& path, const SingleMesh& mesh) { WriteMeshFileWhile(path, mesh, {}); }

void WriteMeshFileWhile(const std::string& path, const SingleMesh& mesh, const std::function<void()>& alongside)
{
    CheckWritablePath(path);
    const Writer writer = findFormat(path)->writer;
    // The glTF buffer is named after the file: OUT.gltf gets OUT.bin beside it.
    const size_t slash = path.find_last_of('/');
    const std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::string bufferName = base.substr(0, base.find_last_of('.')) + ".bin";
    WriteAtomically(path, [&](const std::string& tempPath) {
        std::exception_ptr failed;
        std::thread helper;
        if (alongside) {
            try {
                helper = std::thread([&] {
                    try {
                        alongside();
                    } catch (...) {
                        failed = std::current_exception();
                    }
                });
            } catch (const std::system_error&) {
                alongside();  // no thread to spare: first, on this one
            }
        }
        // The helper has ended before this returns or throws.
        struct Join {
            std::thread& t;
            ~Join()
            {
                if (t.joinable())
                    t.join();
            }
        } join{helper};
        switch (writer) {
        case Writer::kObj: WriteObj(tempPath, mesh); break;
        case Writer::kStl: WriteStl(tempPath, mesh); break;
        case Writer::kPly: WritePly(tempPath, mesh); break;
        case Writer::kOff: WriteOff(tempPath, mesh); break;
        case Writer::kGltf: WriteGltf(tempPath, bufferName, mesh); break;
        case Writer::kGlb: WriteGlb(tempPath, mesh); break;
        case Writer::k3mf: Write3mf(tempPath, mesh); break;
        }
        if (helper.joinable())
            helper.join();
        if (failed)
            std::rethrow_exception(failed);
    });
}

SingleMesh GatherSolid(const SuperMesh& file)
{
    SingleMesh solid("solid");
    if (file.getSingleMeshNum() == 0)
        return solid;
    solid = *file.getSingleMesh(0);
    for (uint32_t i = 1; i < file.getSingleMeshNum(); ++i)
        if (file.getSingleMesh(i)->meshType == SingleMesh::kSolidPartType)
            solid.merge(file.getSingleMesh(i));
    return solid;
}
