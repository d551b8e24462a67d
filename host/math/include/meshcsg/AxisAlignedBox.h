#pragma once

#include <algorithm>

#include <meshcsg/Vector3.h>

// Axis-aligned box with an empty ("null") state. A new box is empty.
class AxisAlignedBox {
public:
    AxisAlignedBox() = default;
    AxisAlignedBox(const Vector3& mn, const Vector3& mx) : mMin(mn), mMax(mx), mNull(false) {}

    bool isNull() const { return mNull; }
    void setNull() { mNull = true; mMin = Vector3(); mMax = Vector3(); }

    const Vector3& getMinimum() const { return mMin; }
    const Vector3& getMaximum() const { return mMax; }
    void setMinimum(const Vector3& v) { mNull = false; mMin = v; }
    void setMaximum(const Vector3& v) { mNull = false; mMax = v; }
    void setExtents(const Vector3& mn, const Vector3& mx) { mNull = false; mMin = mn; mMax = mx; }

    void merge(const Vector3& p)
    {
        if (mNull) {
            setExtents(p, p);
            return;
        }
        mMin = Vector3(std::min(mMin.x, p.x), std::min(mMin.y, p.y), std::min(mMin.z, p.z));
        mMax = Vector3(std::max(mMax.x, p.x), std::max(mMax.y, p.y), std::max(mMax.z, p.z));
    }

    void merge(const AxisAlignedBox& o)
    {
        if (o.mNull)
            return;
        merge(o.mMin);
        merge(o.mMax);
    }

    // Closed boxes: boxes that only touch intersect. An empty box intersects nothing.
    bool intersects(const AxisAlignedBox& o) const
    {
        if (mNull || o.mNull)
            return false;
        return mMin.x <= o.mMax.x && o.mMin.x <= mMax.x && mMin.y <= o.mMax.y && o.mMin.y <= mMax.y &&
               mMin.z <= o.mMax.z && o.mMin.z <= mMax.z;
    }

    // Centre of the box; the zero vector for an empty box.
    Vector3 getCenter() const
    {
        if (mNull)
            return Vector3();
        return Vector3((mMin.x + mMax.x) * 0.5f, (mMin.y + mMax.y) * 0.5f, (mMin.z + mMax.z) * 0.5f);
    }

    Vector3 getSize() const { return mNull ? Vector3() : mMax - mMin; }

private:
    Vector3 mMin;
    Vector3 mMax;
    bool mNull = true;
};
