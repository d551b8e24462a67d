#pragma once

#include <meshcsg/Vector3.h>

// Orientation of a point against the plane of three points, for float
// coordinates, after J. R. Shewchuk, "Adaptive Precision Floating-Point
// Arithmetic and Fast Robust Geometric Predicates" (1997).
//
// The determinant is first evaluated in double together with a bound on its
// rounding error; only when the value does not exceed the bound is it
// evaluated again exactly, as a sum of double expansions. Float inputs make
// the exact step simple: the product of two floats is exact in double, so
// each of the 24 triple products of the determinant splits into two doubles
// without error, and their sum is kept exactly as an expansion.

// Sign of ((b - a) x (c - a)) . (p - a): +1 when p lies on the side that the
// normal of the counter-clockwise triangle a, b, c points to, -1 behind it,
// 0 exactly in the plane (or when a, b, c are collinear). Exact for every
// finite input.
int Orient3dSign(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p);

// The same determinant in double, with *errorBound receiving a bound on its
// rounding error: where |value| > *errorBound the sign of the value is exact.
double Orient3dApprox(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p, double* errorBound);

// The exact sign alone, by expansion arithmetic (the slow path).
int Orient3dExactSign(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p);
