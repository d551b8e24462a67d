#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

#include <meshcsg/ColourValue.h>
#include <meshcsg/Plane.h>
#include <meshcsg/SingleMesh.h>
#include <meshcsg/Vector2.h>
#include <meshcsg/Vector3.h>

class CLine;
class CTriPlane;
struct CornerSides;

// Corner indices (0, 1, 2) in ascending order.
using CornerList = std::vector<int32_t>;

// The same, held without heap storage: at most three corners. The splitter's
// hot paths use it in place of CornerList.
struct CornerSet {
    int32_t index[3] = {0, 0, 0};
    int32_t count = 0;

    void clear() { count = 0; }
    // A triangle has three corners; a fourth push is a fault of the caller,
    // caught in debug builds and ignored otherwise.
    void push(int32_t k)
    {
        assert(count < 3 && "a triangle has three corners");
        if (count < 3)
            index[count++] = k;
    }
};

// Corners of a triangle against a plane. A corner is positive when its
// distance is above the call's plane-side band (tol::Scale::PlaneSide),
// negative when below minus the band, else on the plane (plane_side.h).
enum TriPlaneSide {
    TRI_PLANE_ERROR = 0,         // no plane given
    TRI_PLANE_NEGATIVE = 1,      // some negative, none positive
    TRI_PLANE_POSITIVE = 2,      // some positive, none negative
    TRI_PLANE_ONEPOSTWONEG = 3,  // one positive, two negative
    TRI_PLANE_ONENEGTWOPOS = 4,  // one negative, two positive
    TRI_PLANE_ONEPOSONENEG = 5,  // one positive, one negative, one on the plane
    TRI_PLANE_COPLANE = 6        // all three on the plane
};

// Corners of a triangle against a line in its plane, seen along its normal.
enum TriLineSide {
    TRI_LINE_ERROR = 0,            // a side test failed, or no corner off the line
    TRI_LINE_LEFT = 1,             // some left, none right
    TRI_LINE_RIGHT = 2,            // some right, none left
    TRI_LINE_ONELEFTTWORIGHT = 3,  // one left, two right
    TRI_LINE_ONERIGHTTWOLEFT = 4,  // two left, one right
    TRI_LINE_ONElEFTONERIGHT = 5   // one left, one right, one on the line
};

// A self-contained copy of one triangle with its optional per-corner
// attributes; entry k of every array belongs to corner k.
class CTriangle {
public:
    Vector3 vertex[3];
    Vector3 normal;  // unit normal of (v1 - v0) x (v2 - v0); zero when degenerate
    bool hasTexCoords = false;
    bool hasNormals = false;
    bool hasColours1 = false;
    bool hasColours2 = false;
    Vector2 texCoord[3];
    Vector3 vertexNormal[3];
    ColourValue colour1[3];
    ColourValue colour2[3];

    CTriangle() = default;

    // Sets the corners and recomputes normal; attributes unchanged.
    void SetVertices(const Vector3& p, const Vector3& q, const Vector3& r);
    void SetTexCoords(const Vector2& a, const Vector2& b, const Vector2& c);
    void SetNormals(const Vector3& a, const Vector3& b, const Vector3& c);
    void SetColours1(const ColourValue& a, const ColourValue& b, const ColourValue& c);
    void SetColours2(const ColourValue& a, const ColourValue& b, const ColourValue& c);

    // Loads triangle i of the mesh with every attribute array whose size
    // equals positionArray's (the flag of any other set is cleared). A null
    // mesh changes nothing. A triangle index, or a vertex index of it, that
    // is out of range makes the record the default one (zero corners, zero
    // normal, no attributes), which fails IsValid; nothing is read out of range.
    void SetFromMesh(const SingleMesh* mesh, int32_t i);

    // Length of normal at least kMinNormalLength.
    bool IsValid() const;

    // TriPlaneSide of the corners; empties both lists, then fills them.
    // A null plane logs and returns TRI_PLANE_ERROR.
    int32_t JudeSideOfPlane(const Plane* plane, CornerList* positive, CornerList* negative) const;
    int32_t JudeSideOfPlane(const Plane* plane) const;
    // Same test into fixed corner sets (emptied first), with the same message.
    int32_t JudeSideOfPlane(const Plane* plane, CornerSet* positive, CornerSet* negative) const;
    // Against the plane of a triangle given by its three points: the sides
    // by the exact orientation of each corner against those points
    // (plane_side.h), as every stage decides an input vertex against an input
    // triangle.
    int32_t JudeSideOfPlane(const CTriPlane& plane, CornerSet* positive = nullptr,
                            CornerSet* negative = nullptr) const;

    // TriLineSide of the corners against a line in the triangle's plane,
    // viewed along normal. Appends to the lists (callers pass them empty).
    // Left and right are as CLine::GetSide reports them. TRI_LINE_ERROR
    // (logged) when a side test fails (the lists keep what was appended up to
    // that corner) or when no corner lies off the line. Null lists are
    // treated as lists that are thrown away.
    int32_t JudeSideOfLine(const CLine& line, CornerList* left, CornerList* right) const;
    // Same test into fixed corner sets, which are emptied first.
    int32_t JudeSideOfLine(const CLine& line, CornerSet* left, CornerSet* right) const;

    const Vector2* GetTexCoords() const { return texCoord; }
    const Vector3* GetNormals() const { return vertexNormal; }
    const ColourValue* GetColours1() const { return colour1; }
    const ColourValue* GetColours2() const { return colour2; }
    bool HasTexCoords() const { return hasTexCoords; }
    bool HasNormals() const { return hasNormals; }
    bool HasColours1() const { return hasColours1; }
    bool HasColours2() const { return hasColours2; }
};
