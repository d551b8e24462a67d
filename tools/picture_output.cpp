/*
 * Draws meshes as PNG pictures and writes them into HTML pages for the command line tool. A
 * SingleMesh is flattened into the plain arrays of a PictureMesh, which is rendered and encoded in
 * memory before the finished bytes go to disk through WriteAtomically. ParsePictureOptions returns
 * a bad option as text, while later steps report trouble by throwing ToolError. RunView and
 * RunRender catch what derives from std::exception and turn it into a message on stderr and an
 * exit code.
 */
#include "picture_output.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <meshcsg/SuperMesh.h>

#include "atomic_write.h"
#include "commands.h"
#include "mesh_io.h"
#include "render/operand_tags.h"
#include "tool_error.h"
#include "view/view_page.h"

namespace {

// Numbers separated by `separator`, each a whole finite number.
bool parseList(const std::string& text, char separator, std::vector<double>* out)
{
    // Clearing first lets ParsePictureOptions use one vector for both options. After a failure it
    // still holds the numbers read so far.
    out->clear();
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        const std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // strtod would consume nothing here and leave `stop` at the end of the empty item, so
        // "1,,2" would pass with a 0 in the middle.
        if (item.empty())
            return false;
        char* stop = nullptr;
        // strtod sets errno on a range error but does not reset it on success.
        errno = 0;
        const double v = std::strtod(item.c_str(), &stop);
        // Stopping short of the end refuses "3px", ERANGE refuses "1e999", and isfinite refuses
        // "inf" and "nan", which strtod accepts as numbers.
        if (stop != item.c_str() + item.size() || errno == ERANGE || !std::isfinite(v))
            return false;
        out->push_back(v);
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

std::string baseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string ParsePictureOptions(const std::string& view, const std::string& size, PictureOptions* out)
{
    std::vector<double> v;
    if (!view.empty()) {
        // The count is tested before the elements, so v[0] to v[2] exist by the time they are
        // read.
        if (!parseList(view, ',', &v) || v.size() != 3 || (v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0))
            return "--view: expected a direction X,Y,Z (three numbers, not all zero), got '" + view + "'";
        for (int i = 0; i < 3; ++i)
            out->view[i] = v[size_t(i)];
    }
    if (!size.empty()) {
        // The sides are read as doubles, so "640.5x480" has to be refused by comparing with floor;
        // the casts to int below then drop no fraction.
        const bool ok = parseList(size, 'x', &v) && v.size() == 2 && v[0] == std::floor(v[0]) &&
                        v[1] == std::floor(v[1]) && v[0] >= kMinPictureSide && v[0] <= kMaxPictureSide &&
                        v[1] >= kMinPictureSide && v[1] <= kMaxPictureSide;
        if (!ok)
            return "--size: expected WIDTHxHEIGHT in pixels, each " + std::to_string(kMinPictureSide) + " to " +
                   std::to_string(kMaxPictureSide) + ", got '" + size + "'";
        out->width = int(v[0]);
        out->height = int(v[1]);
    }
    return "";
}

void CheckPicturePath(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    // The last dot is sought in the whole path: "out.d/pic" gives ".d/pic", which is refused like
    // any other wrong ending.
    std::string ext = dot == std::string::npos ? "" : path.substr(dot);
    // tolower is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned char.
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".png" || path.find_last_of('/') == path.size() - 1)
        throw ToolError(path, "a picture is written as PNG: give a file name ending in .png");
}

PictureMesh PictureMeshOf(const SingleMesh& mesh)
{
    // Vertex i ends up at positions[3i] to positions[3i + 2]. Indices are copied as they are,
    // without a range check.
    PictureMesh m;
    m.positions.reserve(size_t(mesh.vertexCount()) * 3);
    for (int32_t i = 0; i < mesh.vertexCount(); ++i) {
        const Vector3& p = mesh.positionArray[i];
        m.positions.insert(m.positions.end(), {p.x, p.y, p.z});
    }
    m.triangles.reserve(size_t(mesh.triangleCount()) * 3);
    for (const IndexTriple& t : mesh.triangleArray)
        m.triangles.insert(m.triangles.end(), {t[0], t[1], t[2]});
    return m;
}

void WritePicture(const std::string& path, const PictureMesh& mesh, const PictureOptions& options)
{
    Picture picture;
    PictureFacts facts;
    std::string why;
    std::vector<uint8_t> png;
    // The picture is encoded only once it has been rendered, and `why` carries the reason into the
    // exception. Both steps come before any file is opened.
    if (!RenderPicture(mesh, options, &picture, &facts, nullptr, &why) || !EncodePng(picture, &png, &why))
        throw ToolError(path, why);
    WriteAtomically(path, [&png](const std::string& temp) {
        std::ofstream out(temp, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        // Closing flushes the buffered bytes, so the test after it also catches a write that fails
        // this late.
        out.close();
        if (!out)
            throw ToolError(temp, "cannot write the picture");
    });
}

void WriteResultPicture(const std::string& path, const SingleMesh& result, const std::vector<const SingleMesh*>& operands,
                        const std::vector<std::string>& operandNames, PictureOptions options)
{
    PictureMesh mesh = PictureMeshOf(result);
    std::vector<PictureMesh> sources;
    for (const SingleMesh* o : operands)
        sources.push_back(PictureMeshOf(*o));
    // Pointers are taken once `sources` is complete, because a push_back that reallocates would
    // leave earlier ones dangling.
    std::vector<const PictureMesh*> pointers;
    for (const PictureMesh& s : sources)
        pointers.push_back(&s);
    mesh.operandTags = TagByNearestOperand(mesh, pointers);
    options.title = baseName(options.title);
    if (!operandNames.empty())
        options.operandNames[0] = baseName(operandNames[0]);
    // Two names are shown as they are; with four, the second label reads "the other 3 operands". A
    // single name leaves the second label as it came in.
    if (operandNames.size() == 2)
        options.operandNames[1] = baseName(operandNames[1]);
    else if (operandNames.size() > 2)
        options.operandNames[1] = "the other " + std::to_string(operandNames.size() - 1) + " operands";
    WritePicture(path, mesh, options);
}

namespace {

// Every mesh of the file, as one surface.
PictureMesh readSurface(const std::string& path)
{
    SuperMesh file;
    ReadMeshFile(path, file);
    PictureMesh mesh;
    for (uint32_t i = 0; i < file.getSingleMeshNum(); ++i) {
        const PictureMesh part = PictureMeshOf(*file.getSingleMesh(i));
        // `base` must be taken before this part's vertices are appended. After a first mesh of 8
        // vertices, index 2 of the second becomes 10.
        const int32_t base = int32_t(mesh.positions.size() / 3);
        const int32_t count = int32_t(part.positions.size() / 3);
        mesh.positions.insert(mesh.positions.end(), part.positions.begin(), part.positions.end());
        // An index outside its own mesh becomes -1, since shifting it could make it point at a
        // vertex of another mesh.
        for (int32_t v : part.triangles)
            mesh.triangles.push_back(v < 0 || v >= count ? -1 : v + base);
    }
    return mesh;
}

}  // namespace

int RunView(const std::string& path, const std::string& page)
{
    try {
        // The page's name is checked before the mesh file is read, so a wrong ending costs no
        // parsing.
        const size_t dot = page.find_last_of('.');
        std::string ext = dot == std::string::npos ? "" : page.substr(dot);
        for (char& c : ext)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (ext != ".html" && ext != ".htm")
            throw ToolError(page, "a page is written as HTML: give a file name ending in .html");
        const std::string text = ViewPage(readSurface(path), baseName(path));
        WriteAtomically(page, [&text](const std::string& temp) {
            std::ofstream out(temp, std::ios::binary);
            out << text;
            out.close();
            if (!out)
                throw ToolError(temp, "cannot write the page");
        });
        std::fprintf(stderr, "meshcsg: wrote %s\n", page.c_str());
        return kExitOk;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "meshcsg: error: %s\n", e.what());
        return kExitFailure;
    }
}

int RunRender(const std::string& path, const std::string& picture, const PictureOptions& options)
{
    try {
        CheckPicturePath(picture);
        const PictureMesh mesh = readSurface(path);
        // The caller's options are const, so the default title goes into a copy; a title already
        // set is kept.
        PictureOptions o = options;
        if (o.title.empty())
            o.title = baseName(path);
        WritePicture(picture, mesh, o);
        std::fprintf(stderr, "meshcsg: wrote %s\n", picture.c_str());
        return kExitOk;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "meshcsg: error: %s\n", e.what());
        return kExitFailure;
    }
}
