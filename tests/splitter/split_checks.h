#pragma once

// Checks shared by the splitter tests: area and winding of pieces, where a
// piece lies against a plane or a line, and attribute values of a source
// triangle at a point (the linear interpolation a piece must reproduce).

#include <gtest/gtest.h>

#include <cmath>

#include <meshcsg/ColourValue.h>
#include <meshcsg/Plane.h>
#include <meshcsg/Vector2.h>
#include <meshcsg/Vector3.h>

#include "geometry/triangle.h"
#include "splitter/triangle_list.h"

// Which corner a test gave the unit normal n to, when the test marks corner k
// by the k-th axis: 0, 1, 2, or -1 for any other vector.
inline int CornerOfNormal(const Vector3& n)
{
    if (n == Vector3(1, 0, 0))
        return 0;
    if (n == Vector3(0, 1, 0))
        return 1;
    if (n == Vector3(0, 0, 1))
        return 2;
    return -1;
}

inline Vector3 Cross(const CTriangle& t) { return (t.vertex[1] - t.vertex[0]).crossProduct(t.vertex[2] - t.vertex[0]); }

inline double Area(const CTriangle& t) { return 0.5 * Cross(t).length(); }

inline double TotalArea(const TriangleList& list)
{
    double sum = 0.0;
    for (const CTriangle& t : list)
        sum += Area(t);
    return sum;
}

// Twice the area the piece covers, signed by its winding about `normal`.
inline double SignedDoubleArea(const CTriangle& t, const Vector3& normal)
{
    Vector3 n = normal;
    n.normalise();
    return Cross(t).dotProduct(n);
}

// Barycentric coordinates of p (in the plane of t) with respect to t.
inline void Barycentric(const CTriangle& t, const Vector3& p, double w[3])
{
    const Vector3 n = Cross(t);
    const double nn = n.dotProduct(n);
    for (int k = 0; k < 3; ++k) {
        const Vector3& a = t.vertex[(k + 1) % 3];
        const Vector3& b = t.vertex[(k + 2) % 3];
        w[k] = (b - a).crossProduct(p - a).dotProduct(n) / nn;
    }
}

inline Vector2 TexAt(const CTriangle& t, const Vector3& p)
{
    double w[3];
    Barycentric(t, p, w);
    return Vector2(static_cast<float>(w[0] * t.texCoord[0].x + w[1] * t.texCoord[1].x + w[2] * t.texCoord[2].x),
                   static_cast<float>(w[0] * t.texCoord[0].y + w[1] * t.texCoord[1].y + w[2] * t.texCoord[2].y));
}

inline ColourValue ColourAt(const ColourValue* c, const CTriangle& t, const Vector3& p)
{
    double w[3];
    Barycentric(t, p, w);
    auto mix = [&](float ColourValue::*ch) {
        return static_cast<float>(w[0] * (c[0].*ch) + w[1] * (c[1].*ch) + w[2] * (c[2].*ch));
    };
    return ColourValue(mix(&ColourValue::r), mix(&ColourValue::g), mix(&ColourValue::b), mix(&ColourValue::a));
}

inline bool Near(const Vector3& a, const Vector3& b, float eps)
{
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}
inline bool Near(const Vector2& a, const Vector2& b, float eps)
{
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
}
inline bool Near(const ColourValue& a, const ColourValue& b, float eps)
{
    return std::fabs(a.r - b.r) <= eps && std::fabs(a.g - b.g) <= eps && std::fabs(a.b - b.b) <= eps &&
           std::fabs(a.a - b.a) <= eps;
}

// Every attribute of every corner of `piece` is the source's linear
// interpolation at that corner (corners of the source keep their values).
inline void ExpectAttributesInterpolated(const CTriangle& src, const CTriangle& piece, float eps)
{
    EXPECT_EQ(piece.hasTexCoords, src.hasTexCoords);
    EXPECT_EQ(piece.hasNormals, src.hasNormals);
    EXPECT_EQ(piece.hasColours1, src.hasColours1);
    EXPECT_EQ(piece.hasColours2, src.hasColours2);
    for (int k = 0; k < 3; ++k) {
        const Vector3& p = piece.vertex[k];
        if (src.hasTexCoords) {
            EXPECT_TRUE(Near(piece.texCoord[k], TexAt(src, p), eps)) << "texture coordinate of corner " << k;
        }
        if (src.hasColours1) {
            EXPECT_TRUE(Near(piece.colour1[k], ColourAt(src.colour1, src, p), eps)) << "colour1 of corner " << k;
        }
        if (src.hasColours2) {
            EXPECT_TRUE(Near(piece.colour2[k], ColourAt(src.colour2, src, p), eps)) << "colour2 of corner " << k;
        }
    }
}

// A source triangle with all four attribute sets, each different per corner.
inline CTriangle WithAllAttributes(const Vector3& a, const Vector3& b, const Vector3& c)
{
    CTriangle t;
    t.SetVertices(a, b, c);
    t.SetTexCoords(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), Vector2(0.0f, 1.0f));
    t.SetNormals(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1));
    t.SetColours1(ColourValue(1, 0, 0, 1), ColourValue(0, 1, 0, 0.5f), ColourValue(0, 0, 1, 0));
    t.SetColours2(ColourValue(0.2f, 0.4f, 0.6f, 0.8f), ColourValue(0.9f, 0.1f, 0.3f, 0.2f),
                  ColourValue(0.5f, 0.5f, 0.0f, 1.0f));
    return t;
}
