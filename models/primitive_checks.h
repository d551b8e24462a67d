/*
 * Turns an out-of-range length, count or triangle total into a ParamFault; a value that passes
 * gives a default one, whose empty() is true.
 */
#pragma once

#include <cmath>
#include <string>

#include "primitive_params.h"

// Range checks shared by the primitives; each gives a fault under `key`.

inline ParamFault CheckLength(double v, const std::string& key)
{
    // Zero fails, so a cone's apex radius of 0 cannot pass here; 1e30 itself does.
    if (!std::isfinite(v) || !(v > 0.0) || v > kMaxLength)
        return {key, "must be a positive number no larger than 1e30"};
    return {};
}

inline ParamFault CheckCount(int64_t v, int64_t lo, int64_t hi, const std::string& key)
{
    if (v < lo || v > hi)
        return {key, "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi)};
    return {};
}

// Totals need 64-bit arithmetic before the call: 100000 by 100000 quads make 2e10 triangles, past
// int32_t.
inline ParamFault CheckTriangles(int64_t triangles, const std::string& key)
{
    if (triangles > kMaxPrimitiveTriangles)
        return {key, "gives " + std::to_string(triangles) + " triangles, more than the " +
                         std::to_string(kMaxPrimitiveTriangles) + " a primitive may have"};
    return {};
}
