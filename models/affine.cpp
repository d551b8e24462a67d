/*
 * Builds affine maps, chains them and applies one to a mesh. Maps joined with then() act in the
 * order written, so a whole chain can reach ApplyAffine as one matrix. ApplyAffine asks identity()
 * whether there is anything to do and determinant() whether the map mirrors, which decides both
 * the sign of the normals and the winding.
 */
#include "affine.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

Affine Affine::Translation(double x, double y, double z)
{
    Affine a;
    a.m[0][3] = x;
    a.m[1][3] = y;
    a.m[2][3] = z;
    return a;
}

Affine Affine::Scaling(double sx, double sy, double sz)
{
    Affine a;
    a.m[0][0] = sx;
    a.m[1][1] = sy;
    a.m[2][2] = sz;
    return a;
}

Affine Affine::Rotation(double degrees, const double axis[3], const double about[3])
{
    const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    const double x = axis[0] / len, y = axis[1] / len, z = axis[2] / len;
    // Whole quarter turns are exact, so a model turned by 90 degrees keeps
    // its coordinates.
    const double turns = degrees / 90.0;
    double c, s;
    if (turns == std::floor(turns)) {
        // The nested fmod brings negative turns into 0 to 3: -90 degrees gives turns = -1, then -1
        // + 4 = 3, which picks cosine 0 and sine -1.
        const long q = long(std::fmod(std::fmod(turns, 4.0) + 4.0, 4.0));
        const double cs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        c = cs[q][0];
        s = cs[q][1];
    } else {
        c = std::cos(degrees * kPi / 180.0);
        s = std::sin(degrees * kPi / 180.0);
    }
    const double t = 1.0 - c;
    Affine a;
    // Axis-angle form. At a full turn t and s are 0, so the matrix comes out as an exact identity,
    // which identity() recognises.
    const double l[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                            {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                            {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k)
            a.m[r][k] = l[r][k];
        // p -> L (p - about) + about
        a.m[r][3] = about[r] - (l[r][0] * about[0] + l[r][1] * about[1] + l[r][2] * about[2]);
    }
    return a;
}

// Computes next times this, with the bottom row that is not stored taken as 0 0 0 1, so next's
// translation enters column 3 alone. Moving by 1 and then scaling by 2 sends 0 to 2; the other
// order sends it to 1.
Affine Affine::then(const Affine& next) const
{
    Affine out;
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 4; ++k) {
            double v = 0.0;
            for (int j = 0; j < 3; ++j)
                v += next.m[r][j] * m[j][k];
            out.m[r][k] = v + (k == 3 ? next.m[r][3] : 0.0);
        }
    }
    return out;
}

double Affine::determinant() const
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Compares exactly: a map off by one rounding step is still applied.
bool Affine::identity() const
{
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k)
            if (m[r][k] != (r == k ? 1.0 : 0.0))
                return false;
    return true;
}

void ApplyAffine(const Affine& a, SingleMesh& mesh)
{
    // This leaves the normals as they are too, even those not of unit length.
    if (a.identity())
        return;
    for (int32_t i = 0; i < mesh.vertexCount(); ++i) {
        Vector3& p = mesh.positionArray[i];
        const double x = p.x, y = p.y, z = p.z;
        p = Vector3(float(a.m[0][0] * x + a.m[0][1] * y + a.m[0][2] * z + a.m[0][3]),
                    float(a.m[1][0] * x + a.m[1][1] * y + a.m[1][2] * z + a.m[1][3]),
                    float(a.m[2][0] * x + a.m[2][1] * y + a.m[2][2] * z + a.m[2][3]));
    }
    if (mesh.hasNormals()) {
        // Cofactors of the linear part: the inverse transpose up to a
        // positive or negative factor, which normalising and the mirror
        // sign below take care of.
        const auto& m = a.m;
        // Scaling(-1, 1, 1) has cofactors 1, -1, -1 on the diagonal; the sign makes them -1, 1, 1,
        // so normal (1, 0, 0) becomes (-1, 0, 0) and (0, 1, 0) stays.
        const double sign = a.determinant() < 0.0 ? -1.0 : 1.0;
        const double cof[3][3] = {{m[1][1] * m[2][2] - m[1][2] * m[2][1], m[1][2] * m[2][0] - m[1][0] * m[2][2],
                                   m[1][0] * m[2][1] - m[1][1] * m[2][0]},
                                  {m[0][2] * m[2][1] - m[0][1] * m[2][2], m[0][0] * m[2][2] - m[0][2] * m[2][0],
                                   m[0][1] * m[2][0] - m[0][0] * m[2][1]},
                                  {m[0][1] * m[1][2] - m[0][2] * m[1][1], m[0][2] * m[1][0] - m[0][0] * m[1][2],
                                   m[0][0] * m[1][1] - m[0][1] * m[1][0]}};
        for (int32_t i = 0; i < mesh.vertexCount(); ++i) {
            Vector3& n = mesh.normalArray[i];
            const double x = n.x, y = n.y, z = n.z;
            double v[3];
            for (int r = 0; r < 3; ++r)
                v[r] = sign * (cof[r][0] * x + cof[r][1] * y + cof[r][2] * z);
            const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            // A zero normal, or a map that flattens space, can give a vector without a direction;
            // the old normal then stays.
            if (len > 0.0 && std::isfinite(len))
                n = Vector3(float(v[0] / len), float(v[1] / len), float(v[2] / len));
        }
    }
    if (a.determinant() < 0.0)
        for (IndexTriple& t : mesh.triangleArray)
            std::swap(t[0], t[2]);
}
