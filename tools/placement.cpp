/*
 * Parses the texts that place an operand and applies the result to a mesh in place. The Parse
 * functions fill a Placement and return an error text, empty on success; ApplyPlacement then
 * scales, turns and moves the vertices with it. ApplyTransform does the same kind of work from a
 * ready 4x4 matrix, which it checks before touching the mesh. Both carry normals along and reverse
 * the triangles when the map mirrors.
 */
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
        // An empty piece needs its own test, because strtod stops at its start, which is also its
        // end. "inf" and "nan" parse completely and are caught by isfinite.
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
    // The flag is set only after the text has passed, and any() relies on it to tell whether there
    // is work to do.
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
    // The rotation formula needs a unit axis: "90,0,0,2" has length 2 and is stored as the axis
    // 0,0,1.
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
    // No flag is set here: a centre without a turn, scale or move leaves any() false, and the mesh
    // stays as it is.
    for (int k = 0; k < 3; ++k)
        out->about[k] = v[size_t(k)];
    return std::string();
}

std::string ParseScale(const std::string& option, const std::string& text, Placement* out)
{
    std::vector<double> v;
    if (!parseNumbers(text, v) || (v.size() != 1 && v.size() != 3))
        return option + ": expected S or SX,SY,SZ, got '" + text + "'";
    // A single number serves all three axes, so "2" becomes 2,2,2. Zero must not get through, as
    // ApplyPlacement divides normals by these factors.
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
    // The first error stops the rest, since each later step requires `wrong` to be empty.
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
    // Without a turn the angle is 0, so c = 1, s = 0 and t = 0 make the matrix below the identity,
    // and one formula serves all cases.
    const double a = pl.turned ? pl.degrees * pi / 180.0 : 0.0;
    const double c = std::cos(a), s = std::sin(a), t = 1.0 - c;
    const double x = pl.axis[0], y = pl.axis[1], z = pl.axis[2];
    // Rows of the matrix for column vectors. With 90 degrees about 0,0,1, c is about 0 and s is 1,
    // so the point 1,0,0 goes to 0,1,0.
    const double r[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                            {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                            {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    for (int32_t i = 0; i < mesh.vertexCount(); ++i) {
        Vector3& p = mesh.positionArray[i];
        // All of q is computed before p is overwritten, because each new coordinate mixes the
        // three old ones. With centre 1,0,0 and scale 2, the point 3,0,0 gives q = 4,0,0 and,
        // unturned and unmoved, lands on 5,0,0.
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
            // A normal of zero length has no direction to keep and stays unchanged.
            if (len > 0.0)
                for (int k = 0; k < 3; ++k)
                    n[k] = float(m[k] / len);
        }
    // One or three negative factors mirror the solid and turn its triangles inside out; two amount
    // to a half turn and need no swap.
    if (pl.scale[0] * pl.scale[1] * pl.scale[2] < 0.0)
        for (IndexTriple& tri : mesh.triangleArray)
            std::swap(tri[0], tri[2]);
}

std::string ApplyTransform(const double m[4][4], SingleMesh& mesh)
{
    // All checks come before the first write, which is what leaves the mesh unchanged on an error.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m[r][c]))
                return "the matrix holds a value that is not a finite number";
    if (m[3][0] != 0.0 || m[3][1] != 0.0 || m[3][2] != 0.0 || m[3][3] != 1.0)
        return "the matrix is not affine (its last row must be 0, 0, 0, 1)";
    // Cofactors of the linear part: its inverse transpose times the determinant.
    double cof[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Taking the next two rows and columns cyclically builds the cofactor's sign in, so no
            // alternating factor is needed.
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[r][c] = m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1];
        }
    const double det = m[0][0] * cof[0][0] + m[0][1] * cof[0][1] + m[0][2] * cof[0][2];
    // The negated comparison also refuses a NaN, which overflowing products can give even when
    // every entry is finite.
    if (!(std::fabs(det) > 0.0) || !std::isfinite(det))
        return "the matrix flattens the solid (its determinant is 0)";
    for (int32_t i = 0; i < mesh.vertexCount(); ++i) {
        Vector3& p = mesh.positionArray[i];
        const double q[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k)
            p[k] = float(m[k][0] * q[0] + m[k][1] * q[1] + m[k][2] * q[2] + m[k][3]);
    }
    if (mesh.hasNormals())
        for (int32_t i = 0; i < mesh.vertexCount(); ++i) {
            Vector3& n = mesh.normalArray[i];
            double t[3];
            for (int k = 0; k < 3; ++k)
                t[k] = cof[k][0] * n.x + cof[k][1] * n.y + cof[k][2] * n.z;
            const double len = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
            // The cofactors carry the determinant's sign: a mirror would turn the normal inward.
            const double unit = det < 0.0 ? -len : len;
            // A length of zero or one that overflowed leaves the normal as it was.
            if (len > 0.0 && std::isfinite(len))
                for (int k = 0; k < 3; ++k)
                    n[k] = float(t[k] / unit);
        }
    if (det < 0.0)
        for (IndexTriple& tri : mesh.triangleArray)
            std::swap(tri[0], tri[2]);
    return std::string();
}
