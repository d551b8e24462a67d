#pragma once

// An angle in radians, single precision.
class Radian {
public:
    Radian() = default;
    explicit Radian(float radians) : mRad(radians) {}

    float valueRadians() const { return mRad; }

private:
    float mRad = 0.0f;
};
