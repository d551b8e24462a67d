#pragma once
// Whether a host's vector holds numbers: a position that is infinite or not a
// number takes part in no geometry.

#include <cmath>

#include <meshcsg/Vector3.h>

inline bool IsFinite(const Vector3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
