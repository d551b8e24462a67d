/*
 * Plain colour value whose arithmetic treats alpha like the other channels and does not clamp, so
 * results can leave the 0 to 1 range.
 */
#pragma once

// RGBA colour, single precision per channel. The default colour is opaque white.
class ColourValue {
public:
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    ColourValue() = default;
    ColourValue(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    // White + White gives 2 in every channel, alpha included.
    ColourValue operator+(const ColourValue& o) const { return ColourValue(r + o.r, g + o.g, b + o.b, a + o.a); }
    ColourValue operator-(const ColourValue& o) const { return ColourValue(r - o.r, g - o.g, b - o.b, a - o.a); }
    ColourValue operator*(float s) const { return ColourValue(r * s, g * s, b * s, a * s); }
    // Exact float comparison, so a NaN channel makes a colour unequal even to itself.
    bool operator==(const ColourValue& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const ColourValue& o) const { return !(*this == o); }

    static const ColourValue White;
};

inline const ColourValue ColourValue::White = ColourValue(1.0f, 1.0f, 1.0f, 1.0f);
