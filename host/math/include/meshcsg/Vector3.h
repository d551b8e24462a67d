#pragma once

#include <cmath>

#include <meshcsg/Radian.h>

// Three-component single-precision vector.
class Vector3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3() = default;
    Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    Vector3 operator+(const Vector3& o) const { return Vector3(x + o.x, y + o.y, z + o.z); }
    Vector3 operator-(const Vector3& o) const { return Vector3(x - o.x, y - o.y, z - o.z); }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 operator*(float s) const { return Vector3(x * s, y * s, z * s); }
    Vector3 operator/(float s) const { return Vector3(x / s, y / s, z / s); }
    Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }

    // Exact comparison of all three coordinates.
    bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vector3& o) const { return !(*this == o); }

    float dotProduct(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    // this x other
    Vector3 crossProduct(const Vector3& o) const
    {
        return Vector3(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    float squaredLength() const { return x * x + y * y + z * z; }

    // Scales the vector to unit length in place and returns its former length.
    // A zero vector stays the zero vector (length 0), so degenerate normals
    // remain recognisable by their length.
    float normalise()
    {
        float len = length();
        if (len > 0.0f) {
            float inv = 1.0f / len;
            x *= inv;
            y *= inv;
            z *= inv;
        }
        return len;
    }

    // True when the angle between the two directions is at most `tolerance`.
    // The angle is taken as atan2(|a x b|, a . b) in double precision: acos of
    // a float dot product cannot resolve angles below about 3e-4 radian.
    // A zero vector has no direction and equals no direction.
    bool directionEquals(const Vector3& o, const Radian& tolerance) const
    {
        double ax = x, ay = y, az = z, bx = o.x, by = o.y, bz = o.z;
        double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
        double cross = std::sqrt(cx * cx + cy * cy + cz * cz);
        double dot = ax * bx + ay * by + az * bz;
        if (cross == 0.0 && dot == 0.0)
            return false;  // a zero vector
        return std::atan2(cross, dot) <= static_cast<double>(tolerance.valueRadians());
    }

    static const Vector3 ZERO;
    static const Vector3 UNIT_X;
    static const Vector3 UNIT_Y;
    static const Vector3 UNIT_Z;
};

inline Vector3 operator*(float s, const Vector3& v) { return v * s; }

inline const Vector3 Vector3::ZERO = Vector3(0.0f, 0.0f, 0.0f);
inline const Vector3 Vector3::UNIT_X = Vector3(1.0f, 0.0f, 0.0f);
inline const Vector3 Vector3::UNIT_Y = Vector3(0.0f, 1.0f, 0.0f);
inline const Vector3 Vector3::UNIT_Z = Vector3(0.0f, 0.0f, 1.0f);
