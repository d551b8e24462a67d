#pragma once

#include <string>

#include <meshcsg/SingleMesh.h>

// Where an operand is put before the operation: scaled,
// then turned, both about a centre (the origin unless given), then moved.
// Computed in double precision and rounded to float once per coordinate;
// normals turn with the surface, and a mirroring scale (an odd number of
// negative factors) reverses every triangle so the solid stays outward.
struct Placement {
    bool scaled = false, turned = false, moved = false;
    double scale[3] = {1, 1, 1};
    double degrees = 0.0;
    double axis[3] = {0, 0, 1};  // unit length once parsed
    double about[3] = {0, 0, 0};
    double move[3] = {0, 0, 0};
    bool any() const { return scaled || turned || moved; }
};

// Parses the options' texts ("" for an option not given): move "X,Y,Z",
// rotate "DEG,AX,AY,AZ", about "X,Y,Z", scale "S" or "SX,SY,SZ". Returns an
// empty string on success, else what is wrong, naming the option.
std::string ParsePlacement(const std::string& move, const std::string& rotate, const std::string& about,
                           const std::string& scale, Placement* out);

// One option each: move "X,Y,Z", rotation "DEG,AX,AY,AZ", centre "X,Y,Z",
// scale "S" or "SX,SY,SZ". Each fills its part of `out` and returns an empty
// string, or what is wrong, naming `option` as the user typed it.
std::string ParseMove(const std::string& option, const std::string& text, Placement* out);
std::string ParseRotation(const std::string& option, const std::string& text, Placement* out);
std::string ParseAbout(const std::string& option, const std::string& text, Placement* out);
std::string ParseScale(const std::string& option, const std::string& text, Placement* out);

void ApplyPlacement(const Placement& placement, SingleMesh& mesh);

// The affine map p -> M p + t of a 4x4 matrix whose last row is 0, 0, 0, 1,
// in double precision, rounded to float once per coordinate; normals go by
// the inverse transpose, and a mirroring map (negative determinant) reverses
// every triangle so the solid stays outward. Returns an empty string on
// success, else what is wrong with the matrix (not finite, not affine, or
// flattening); the mesh is then unchanged.
std::string ApplyTransform(const double matrix[4][4], SingleMesh& mesh);
