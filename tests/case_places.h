#pragma once

// Where a case of the unit frame is put: scaled about (0.5, 0.5, 0.5),
// turned about a line through a point off the centre, moved away from the
// origin. The sizes and places every Boolean test family runs at.

#include "mesh_builders.h"

namespace meshtest {

struct Place {
    const char* name;
    double scale;
    double shift;
    bool turned;
};

const Place kPlaces[] = {
    {"at 0.001", 0.001, 0.0, false},
    {"at 1", 1.0, 0.0, false},
    {"at 1, turned", 1.0, 0.0, true},
    {"at 1000, turned", 1000.0, 0.0, true},
    {"at 1000, moved by 1e4", 1000.0, 1e4, false},
};

// p -> scale (turn(p) - (0.5, 0.5, 0.5)) + shift, in double.
inline Affine FrameOf(const Place& place)
{
    Affine f;
    if (place.turned)
        f = Affine::Rotation(Vector3(0.3f, -0.5f, 1.0f), 0.61, Vector3(0.8f, 0.3f, 0.6f));
    Affine out;
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k)
            out.m[r][k] = place.scale * f.m[r][k];
        out.t[r] = place.scale * (f.t[r] - 0.5) + place.shift * (r == 0 ? 1.0 : r == 1 ? 0.5 : -0.25);
    }
    return out;
}

}  // namespace meshtest
