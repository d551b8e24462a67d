#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

// OpenSCAD's primitives and extrusions as triangle meshes, laid out as
// OpenSCAD lays them out, so that a model's volume agrees with its own
// render:
//
// - A circle of radius r has F corners at the angles 360 i / F, i = 0 ..
//   F - 1, starting on +X, where F is the fragment rule: 3 for r below
//   about 1e-6; else $fn when $fn > 0 (at least 3); else
//   ceil(max(min(360 / $fa, 2 pi r / $fs), 5)). $fa and $fs are at least
//   0.01.
// - A sphere has F (for its radius) corners per ring and (F + 1) / 2 rings;
//   ring i lies at the polar angle 180 (i + 0.5) / rings, so no corner
//   sits on a pole; the first and last rings are closed by flat caps.
// - A cylinder (or cone) joins a circle of r1 at the bottom and of r2 at
//   the top, F taken for the larger radius; a radius of zero is an apex.
// - linear_extrude: the outline at `slices` + 1 levels, level k turned by
//   -twist k / slices degrees about Z and then scaled by 1 + (scale - 1) k /
//   slices; each side quad is split along its shorter diagonal (along the
//   twist where both are equally long: from the lower corner to the next
//   upper one for a positive twist, the other way for a negative one). Without a
//   given slice count: 1, or with a twist ceil(min(|twist| / $fa, helix
//   length / $fs)) (F |twist| / 360 with $fn) over the outline's farthest
//   corner, or with an unequal scale ceil(length of the longest corner's
//   path / $fs).
// - rotate_extrude: the profile (x >= 0) in the XZ plane turned about Z at
//   F angles for its largest x: a full turn at 180 - 360 j / F, a part turn
//   of `angle` degrees in max(floor(F |angle| / 360), 1) steps from 0, with
//   flat ends.
//
// Every mesh is closed and wound outward; corners that coincide (an apex,
// a point on the axis) are one point.

using Point2 = std::array<double, 2>;
using Path2 = std::vector<Point2>;  // a simple closed outline, counter-clockwise

struct SolidMesh {
    std::vector<std::array<double, 3>> points;
    std::vector<std::array<int32_t, 3>> triangles;
};

// A primitive that cannot be built: too many fragments, a shape that
// collapses. The message is one sentence.
class ShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most points one primitive may have; more stops the translation.
constexpr int64_t kMaxShapePoints = 4000000;

struct FragmentSettings {
    double fn = 0.0, fa = 12.0, fs = 2.0;
};

int FragmentsFor(double radius, const FragmentSettings& settings);

// Sine and cosine of an angle in degrees, exact at multiples of 90 and
// 30 degrees (sine) so that square layouts meet the axes exactly.
double SinDegrees(double degrees);
double CosDegrees(double degrees);

SolidMesh CubeMesh(const double size[3], bool center);
SolidMesh SphereMesh(double radius, int fragments);
SolidMesh CylinderMesh(double r1, double r2, double height, bool center, int fragments);

Path2 CirclePath(double radius, int fragments);

struct LinearExtrusion {
    double height = 1.0;
    bool center = false;
    double twist = 0.0;   // degrees
    int slices = 1;
    double scale[2] = {1.0, 1.0};
};
SolidMesh ExtrudeLinearly(const Path2& outline, const LinearExtrusion& e);

// The slice count OpenSCAD takes when none is given (see above);
// `farthest` is the largest distance of an outline corner from the axis,
// `farthestShift` the largest distance a corner moves through the scale.
int DefaultSlices(const LinearExtrusion& e, double farthest, double farthestShift, const FragmentSettings& f);

struct RotateExtrusion {
    int fragments = 3;     // for a full turn
    double angle = 360.0;  // degrees; a full turn when |angle| >= 360
};
SolidMesh ExtrudeRotationally(const Path2& profile, const RotateExtrusion& e);

// Triangles over the corners of a simple polygon (ear clipping), each
// counter-clockwise when the outline is; triangles of no area are avoided
// where the outline allows.
std::vector<std::array<int32_t, 3>> TriangulatePolygon(const Path2& outline);

// Twice the signed area of an outline: positive when counter-clockwise.
double OutlineTwiceArea(const Path2& outline);
