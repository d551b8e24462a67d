#include "placement.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Comma-separated finite numbers; false when a piece is not one.
bool parseNumbers(const std::string& text, std::vector<double>& out)
{
    out.clear();
    size_t from = 0;
    for (;;) {
        const size_t comma = text.find(',', from);
        const std::string piece = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        char* end = nullptr;
        errno = 0;
        const double v = std::strtod(piece.c_str(), &end);
        if (piece.empty() || end != piece.c_str() + piece.size() || errno == ERANGE || !std::isfinite(v))
            return false;
        out.push_back(v);
        if (comma == std::string::npos)
            return true;
        from = comma + 1;
    }
}

}  // namespace

std::string ParseMove(const std::string& option, const std::string& text, Placement* out)
{
    std::vector<double> v;
    if (!parseNumbers(text, v) || v.size() != 3)
        return option + ": expected X,Y,Z (three numbers), got '" + text + "'";
    out->moved = true;
    for (int k = 0; k < 3; ++k)
        out->move[k] = v[size_t(k)];
    return std::string();
}

std::string ParseRotation(const std::string& option, const std::string& text, Placement* out)
{
    std::vector<double> v;
    if (!parseNumbers(text, v) || v.size() != 4)
        return option + ": expected DEG,AX,AY,AZ (an angle in degrees and an axis), got '" + text + "'";
    const double len = std::sqrt(v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
    if (!(len > 0.0))
        return option + ": the axis (" + text.substr(text.find(',') + 1) + ") has no direction";
    out->turned = true;
    out->degrees = v[0];
    for (int k = 0; k < 3; ++k)
        out->axis[k] = v[size_t(k) + 1] / len;
    return std::string();
}

std::string ParseAbout(const std::string& option, const std::string& text, Placement* out)
{
    std::vector<double> v;
    if (!parseNumbers(text, v) || v.size() != 3)
        return option + ": expected X,Y,Z (three numbers), got '" + text + "'";
    for (int k = 0; k < 3; ++k)
        out->about[k] = v[size_t(k)];
    return std::string();
}

std::string ParseScale(const std::string& option, const std::string& text, Placement* out)
{
    std::vector<double> v;
    if (!parseNumbers(text, v) || (v.size() != 1 && v.size() != 3))
        return option + ": expected S or SX,SY,SZ, got '" + text + "'";
    for (int k = 0; k < 3; ++k) {
        out->scale[k] = v[v.size() == 1 ? 0 : size_t(k)];
        if (out->scale[k] == 0.0)
            return option + ": a factor of 0 flattens the solid";
    }
    out->scaled = true;
    return std::string();
}

std::string ParsePlacement(const std::string& move, const std::string& rotate, const std::string& about,
                           const std::string& scale, Placement* out)
{
    std::string wrong;
    if (wrong.empty() && !move.empty())
        wrong = ParseMove("--move-b", move, out);
    if (wrong.empty() && !rotate.empty())
        wrong = ParseRotation("--rotate-b", rotate, out);
    if (wrong.empty() && !about.empty())
        wrong = ParseAbout("--about", about, out);
    if (wrong.empty() && !scale.empty())
        wrong = ParseScale("--scale-b", scale, out);
    return wrong;
}

void ApplyPlacement(const Placement& pl, SingleMesh& mesh)
{
    if (!pl.any())
        return;
    // Rotation matrix about the unit axis (Rodrigues).
    const double pi = 3.14159265358979323846;
    const double a = pl.turned ? pl.degrees * pi / 180.0 : 0.0;
    const double c = std::cos(a), s = std::sin(a), t = 1.0 - c;
    const double x = pl.axis[0], y = pl.axis[1], z = pl.axis[2];
    const double r[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                            {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                            {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    for (int32_t i = 0; i < mesh.vertexCount(); ++i) {
        Vector3& p = mesh.positionArray[i];
        double q[3];
        for (int k = 0; k < 3; ++k)
            q[k] = (double(p[k]) - pl.about[k]) * pl.scale[k];
        for (int k = 0; k < 3; ++k)
            p[k] = float(r[k][0] * q[0] + r[k][1] * q[1] + r[k][2] * q[2] + pl.about[k] + pl.move[k]);
    }
    if (mesh.hasNormals())
        for (int32_t i = 0; i < mesh.vertexCount(); ++i) {
            // Normals go by the inverse transpose: divided by the scale, then turned.
            Vector3& n = mesh.normalArray[i];
            double q[3], m[3];
            for (int k = 0; k < 3; ++k)
                q[k] = double(n[k]) / pl.scale[k];
            for (int k = 0; k < 3; ++k)
                m[k] = r[k][0] * q[0] + r[k][1] * q[1] + r[k][2] * q[2];
            const double len = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
            if (len > 0.0)
                for (int k = 0; k < 3; ++k)
                    n[k] = float(m[k] / len);
        }
    if (pl.scale[0] * pl.scale[1] * pl.scale[2] < 0.0)
        for (IndexTriple& tri : mesh.triangleArray)
            std::swap(tri[0], tri[2]);
}
