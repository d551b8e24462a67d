#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The parameters of every primitive solid, with the defaults a model file or
// the tool falls back to, and the limits that keep any input within a
// reasonable size. Lengths are in the model's units; angles in degrees.

// Every primitive has at most this many triangles: enough for a very fine
// sphere (a 2048 x 1024 UV sphere has 4.2 million), small enough that a
// hostile model cannot make one leaf take gigabytes.
constexpr int64_t kMaxPrimitiveTriangles = 8'000'000;
// Segments around a circle, and points of one outline or profile. The outline
// limit bounds the pairwise check that edges do not cross.
constexpr int32_t kMaxSegments = 100'000;
constexpr int32_t kMaxOutlinePoints = 10'000;
constexpr int32_t kMaxSubdivisions = 9;
// No length or coordinate beyond this, so that every position stays a finite
// float after a transform of ordinary size.
constexpr double kMaxLength = 1e30;

// What is wrong with a primitive's parameters: the parameter (its key in a
// model file, "" for the whole primitive) and one sentence.
struct ParamFault {
    std::string key;
    std::string message;
    bool empty() const { return message.empty(); }
};

using Point2 = std::array<double, 2>;

struct BoxParams {
    double size[3] = {1.0, 1.0, 1.0};
    bool center = false;  // centred on the origin, else from the origin to size
};

struct SphereParams {
    double r = 1.0;
    int32_t segments = 32;  // around the axis
    int32_t rings = 16;     // bands from pole to pole
};

struct IcosphereParams {
    double r = 1.0;
    int32_t subdivisions = 2;
};

// A cylinder has r1 == r2; a cone may have one radius 0 (an apex).
struct ConeParams {
    double r1 = 1.0;  // at the bottom
    double r2 = 1.0;  // at the top
    double h = 1.0;
    int32_t segments = 32;
    bool center = false;  // from -h/2 to h/2, else from 0 to h
};

struct TorusParams {
    double R = 2.0;  // from the axis to the centre of the tube
    double r = 0.5;  // of the tube
    int32_t segments = 32;        // around the axis
    int32_t minorSegments = 16;   // around the tube
};

// A simple polygon (holes optional) in the XY plane, extruded along +Z.
struct ExtrudeParams {
    std::vector<Point2> points;
    std::vector<std::vector<Point2>> holes;
    double h = 1.0;
    bool center = false;
    double scale[2] = {1.0, 1.0};  // of the top against the bottom
    double twist = 0.0;            // degrees the top turns, clockwise seen from above
    int32_t slices = 1;            // layers along the height
};

// A simple polygon in the (r, z) half-plane, r >= 0, turned about the Z axis.
struct RevolveParams {
    std::vector<Point2> points;
    int32_t segments = 32;  // over the whole angle
    double angle = 360.0;
};
