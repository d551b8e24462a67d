#pragma once

#include <meshcsg/SingleMesh.h>

// An affine map of space in double precision: p -> L p + t, stored as the
// three upper rows of a row-major 4 x 4 matrix.
struct Affine {
    double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    static Affine Translation(double x, double y, double z);
    static Affine Scaling(double sx, double sy, double sz);
    // A turn by `degrees` about the line through `about` along `axis`
    // (any non-zero length), counter-clockwise looking against the axis.
    static Affine Rotation(double degrees, const double axis[3], const double about[3]);

    // This map followed by `next`.
    Affine then(const Affine& next) const;
    double determinant() const;  // of the linear part
    bool identity() const;
};

// Moves every position of `mesh` (rounded to float once per coordinate);
// a map that mirrors (negative determinant) reverses every triangle so the
// solid stays wound outward. Normals, where present, are turned with the
// inverse transpose and normalised.
void ApplyAffine(const Affine& map, SingleMesh& mesh);
