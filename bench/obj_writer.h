#pragma once

// Writes a benchmark input as OBJ for timing other libraries on the same
// solid: vertices welded by position, every float written as the double it
// equals, so that a reader in double precision gets the float exactly.

#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <meshcsg/SingleMesh.h>

namespace benchobj {

inline void WriteObj(const SingleMesh& m, const std::string& path)
{
    std::ofstream out(path);
    out.precision(std::numeric_limits<double>::max_digits10);
    std::map<std::tuple<float, float, float>, int> ids;
    std::vector<int> id(static_cast<size_t>(m.positionArray.size()));
    for (int32_t v = 0; v < m.positionArray.size(); ++v) {
        const Vector3& p = m.positionArray[v];
        auto key = std::make_tuple(p.x, p.y, p.z);
        auto it = ids.find(key);
        if (it == ids.end()) {
            it = ids.emplace(key, int(ids.size()) + 1).first;
            out << "v " << double(p.x) << ' ' << double(p.y) << ' ' << double(p.z) << '\n';
        }
        id[size_t(v)] = it->second;
    }
    for (const IndexTriple& t : m.triangleArray)
        out << "f " << id[size_t(t[0])] << ' ' << id[size_t(t[1])] << ' ' << id[size_t(t[2])] << '\n';
}

// With MESHCSG_WRITE_OBJ=DIR, writes a benchmark's input pair as
// DIR/<stem>_A.obj and DIR/<stem>_B.obj; without it, nothing.
inline void WritePairIfAsked(const SingleMesh& a, const SingleMesh& b, const std::string& stem)
{
    const char* dir = std::getenv("MESHCSG_WRITE_OBJ");
    if (!dir)
        return;
    const std::string path = std::string(dir) + "/" + stem;
    WriteObj(a, path + "_A.obj");
    WriteObj(b, path + "_B.obj");
}

}  // namespace benchobj
