/*
 * Derives the length scale that a call's tolerances are multiplied by from the boxes of its two
 * solids, and publishes it to the code running on the same thread. A scope object points the
 * thread's current scale at its own copy and puts the previous pointer back when destroyed, so
 * nested scopes must end in reverse order. A stage opens such a scope only when none is active.
 * With no scope open, readers get the unit scale.
 */
#include "geometry/tolerances.h"

#include <meshcsg/SingleMesh.h>

namespace tol {

namespace {

// Not owned: points into the innermost live ScaleScope, null outside a call.
thread_local const Scale* gCallScale = nullptr;

const Scale kUnitScale;

// A length fit to scale by: positive and finite, else the unit length.
double UsableLength(double length) { return length > 0.0 && length < HUGE_VAL ? length : 1.0; }

double LargestAbs(const Vector3& mn, const Vector3& mx)
{
    double m = 0.0;
    for (int i = 0; i < 3; ++i)
        m = std::max(m, std::max(std::fabs(double(mn[i])), std::fabs(double(mx[i]))));
    return m;
}

double LargestExtent(const Vector3& mn, const Vector3& mx)
{
    double m = 0.0;
    for (int i = 0; i < 3; ++i)
        m = std::max(m, double(mx[i]) - double(mn[i]));
    return m;
}

// Box of a mesh's positions; false for a null or empty mesh.
bool MeshBox(const SingleMesh* m, Vector3& mn, Vector3& mx)
{
    if (!m || m->positionArray.size() == 0)
        return false;
    float lo[3] = {m->positionArray[0].x, m->positionArray[0].y, m->positionArray[0].z};
    float hi[3] = {lo[0], lo[1], lo[2]};
    for (const Vector3& p : m->positionArray) {
        lo[0] = p.x < lo[0] ? p.x : lo[0];
        lo[1] = p.y < lo[1] ? p.y : lo[1];
        lo[2] = p.z < lo[2] ? p.z : lo[2];
        hi[0] = p.x > hi[0] ? p.x : hi[0];
        hi[1] = p.y > hi[1] ? p.y : hi[1];
        hi[2] = p.z > hi[2] ? p.z : hi[2];
    }
    mn = Vector3(lo[0], lo[1], lo[2]);
    mx = Vector3(hi[0], hi[1], hi[2]);
    return true;
}

}  // namespace

Scale::Scale(double length, double smallerSize, double callerShift)
{
    mLength = UsableLength(length);
    const double shift = std::fabs(callerShift) < HUGE_VAL ? std::fabs(callerShift) : 0.0;
    mRoundingLength = kFloatRounding * (shift + mLength);
    // About 0.0238 * (shift + length), so it exceeds the length once the shift is some 41 times as
    // large. Length 1 with shift 1e4 gives 238, a plane-side band of 0.0024.
    const double rounding = kBandRoundings * mRoundingLength / kPlaneSide;
    const double wanted = std::max(mLength, rounding);
    const double cap = kScaleOfSmallerSolid * smallerSize;
    // A smaller solid of zero size gives no cap, and the pair then stays held.
    if (cap > 0.0 && cap < wanted) {
        mBandLength = cap;
        mHeld = rounding <= cap;
    } else {
        mBandLength = wanted;
    }
}

Scale Scale::OfBoxes(const Vector3& minA, const Vector3& maxA, const Vector3& minB, const Vector3& maxB,
                     double callerShift)
{
    const double length = std::max(LargestAbs(minA, maxA), LargestAbs(minB, maxB));
    const double smaller = std::min(LargestExtent(minA, maxA), LargestExtent(minB, maxB));
    return Scale(length, smaller, callerShift);
}

Scale Scale::OfMeshes(const SingleMesh* a, const SingleMesh* b)
{
    Vector3 minA, maxA, minB, maxB;
    const bool haveA = MeshBox(a, minA, maxA);
    const bool haveB = MeshBox(b, minB, maxB);
    if (haveA && haveB)
        return OfBoxes(minA, maxA, minB, maxB);
    // A lone mesh stands in for both solids, so its own size sets the cap.
    if (haveA)
        return OfBoxes(minA, maxA, minA, maxA);
    if (haveB)
        return OfBoxes(minB, maxB, minB, maxB);
    return Scale();
}

const Scale& CallScale() { return gCallScale ? *gCallScale : kUnitScale; }

bool InCall() { return gCallScale != nullptr; }

double LineInPlaneTolerance(float maxAbsCoord)
{
    // Inside a call the argument is ignored, so all stages share one band.
    if (gCallScale)
        return gCallScale->LineInPlane();
    const double local = std::fabs(static_cast<double>(maxAbsCoord));
    return kLineInPlane * (local > 1.0 && local < HUGE_VAL ? local : 1.0);
}

// Points at the member copy, so the argument may be a temporary.
ScaleScope::ScaleScope(const Scale& scale) : mScale(scale), mPrevious(gCallScale) { gCallScale = &mScale; }

ScaleScope::~ScaleScope() { gCallScale = mPrevious; }

StageScale::StageScale(const SingleMesh* a, const SingleMesh* b)
{
    if (!InCall())
        mScope.emplace(Scale::OfMeshes(a, b));
}

}  // namespace tol
