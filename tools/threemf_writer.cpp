// 3MF: the core 3D model (one object of one mesh, in millimetres) in an Open
// Packaging zip with its content types and relationship parts. Entries are
// stored without compression, so the package needs nothing beyond a CRC.
// Coordinates are written at full float precision.

#include "mesh_writers.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "tool_error.h"

namespace {

// The CRC-32 that zip uses, one table step per byte. Empty data gives 0, because the final
// inversion undoes the start value.
uint32_t crc32(const std::string& data)
{
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // Eight shifts run one byte through the reflected polynomial. For i = 128, seven plain
            // shifts bring c to 1 and the eighth gives 0xEDB88320.
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Both helpers copy the bytes in host order; zip fields are little-endian, so they need a
// little-endian host.
void put16(std::string& s, uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); }
void put32(std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }

// A zip archive of stored entries, dated 1980-01-01 so that the same mesh
// gives the same bytes.
class StoredZip {
public:
    // Records an entry twice: a local header directly before its data in mBody, and a directory
    // record in mCentral that finish() puts behind all the data. CRC, sizes and name must agree in
    // both.
    void add(const std::string& name, const std::string& data)
    {
        // Zip's size and offset fields have 32 bits, so this comes before the casts below and
        // before any member changes. Write3mf turns the exception into a ToolError.
        if (mBody.size() + data.size() > 0xFFFFFFF0u)
            throw std::length_error("the 3MF package would pass 4 GB, which needs zip64");
        const uint32_t crc = crc32(data);
        std::string header;
        put32(header, 0x04034b50u);
        put16(header, 20);  // version needed
        put16(header, 0);   // flags
        put16(header, 0);   // stored
        put16(header, 0);   // time
        // Packed as years since 1980 times 512, month times 32, and day: 0 + 32 + 1 = 0x21.
        put16(header, 0x21);  // date: 1980-01-01
        put32(header, crc);
        // Compressed and plain size, equal because the data is stored as it is.
        put32(header, uint32_t(data.size()));
        put32(header, uint32_t(data.size()));
        put16(header, uint16_t(name.size()));
        put16(header, 0);
        header += name;

        std::string central;
        put32(central, 0x02014b50u);
        put16(central, 20);  // made by
        put16(central, 20);  // needed
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, uint32_t(data.size()));
        put32(central, uint32_t(data.size()));
        put16(central, uint16_t(name.size()));
        put16(central, 0);  // extra
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        put32(central, 0);  // external attributes
        // Where this entry's local header starts, so it is taken before mBody grows. The first
        // entry gets 0, the second 30 header bytes + 19 name bytes + the size of the first data.
        put32(central, uint32_t(mBody.size()));
        central += name;

        mBody += header;
        mBody += data;
        mCentral += central;
        ++mCount;
    }

    std::string finish() const
    {
        // The directory begins where the bodies end, so mBody.size() serves as its offset in the
        // end record. The entry count is given twice, for this disk and for the whole archive.
        std::string out = mBody + mCentral;
        put32(out, 0x06054b50u);
        put16(out, 0);
        put16(out, 0);
        put16(out, uint16_t(mCount));
        put16(out, uint16_t(mCount));
        put32(out, uint32_t(mCentral.size()));
        put32(out, uint32_t(mBody.size()));
        put16(out, 0);
        return out;
    }

private:
    std::string mBody, mCentral;
    int mCount = 0;
};

// Looks at each input character once, so the ampersand that begins an entity is not escaped again.
// Apostrophes may stay, as the result goes into a double-quoted attribute.
std::string xmlEscaped(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

// Builds the whole package in memory and opens the file last, so that an invalid triangle or an
// oversized package leaves an existing file as it was.
void Write3mf(const std::string& path, const SingleMesh& mesh)
{
    for (int32_t t = 0; t < mesh.triangleCount(); ++t)
        for (int k = 0; k < 3; ++k)
            if (mesh.triangleArray[t][k] < 0 || mesh.triangleArray[t][k] >= mesh.vertexCount())
                throw ToolError(path, "cannot write: result triangle " + std::to_string(t) +
                                          " names a vertex that does not exist");
    std::string model =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<model unit=\"millimeter\" xml:lang=\"en-US\" "
        "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n"
        " <resources>\n  <object id=\"1\" name=\"" +
        xmlEscaped(mesh.name.empty() ? std::string("meshcsg") : mesh.name) +
        "\" type=\"model\">\n   <mesh>\n    <vertices>\n";
    for (const Vector3& p : mesh.positionArray)
        model += "     <vertex x=\"" + FloatText(p.x) + "\" y=\"" + FloatText(p.y) + "\" z=\"" + FloatText(p.z) +
                 "\"/>\n";
    model += "    </vertices>\n    <triangles>\n";
    for (const IndexTriple& t : mesh.triangleArray)
        model += "     <triangle v1=\"" + std::to_string(t[0]) + "\" v2=\"" + std::to_string(t[1]) + "\" v3=\"" +
                 std::to_string(t[2]) + "\"/>\n";
    // The build item refers to the object by the id 1 given above; the two must change together.
    model += "    </triangles>\n   </mesh>\n  </object>\n </resources>\n <build>\n  <item objectid=\"1\"/>\n"
             " </build>\n</model>\n";

    // Types go by file extension, so this list has to cover both other parts, .rels and .model.
    const std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
        " <Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
        " <Default Extension=\"model\" ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/>\n"
        "</Types>\n";
    // A reader finds the model through Target, which must match the entry name added below, apart
    // from the leading slash.
    const std::string rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
        " <Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
        "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/>\n"
        "</Relationships>\n";

    std::string package;
    try {
        StoredZip zip;
        zip.add("[Content_Types].xml", types);
        zip.add("_rels/.rels", rels);
        zip.add("3D/3dmodel.model", model);
        package = zip.finish();
    } catch (const std::length_error& e) {
        throw ToolError(path, std::string("cannot write: ") + e.what());
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw ToolError(path, std::string("cannot write: ") + std::strerror(errno));
    // errno is saved because fclose may change it. In the condition fclose comes first, so it runs
    // after a short write too; its own error is reported only when the write had succeeded.
    const bool ok = std::fwrite(package.data(), 1, package.size(), f) == package.size();
    const int err = errno;
    if (std::fclose(f) != 0 || !ok)
        throw ToolError(path, std::string("cannot write: ") + std::strerror(ok ? errno : err));
}
