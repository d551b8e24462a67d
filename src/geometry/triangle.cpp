#include "geometry/triangle.h"

#include "geometry/attribute_channels.h"
#include "geometry/line.h"
#include "geometry/plane_side.h"
#include "geometry/tolerances.h"
#include "geometry/tri_plane.h"
#include "mesh/log.h"
#include "mesh/messages.h"
#include "mesh/triangle_access.h"

namespace {

// Side code from how many corners lie on each side; the first rule that
// holds wins and every combination is covered.
int32_t PlaneCode(int32_t positive, int32_t negative)
{
    if (positive > 0 && negative == 0)
        return TRI_PLANE_POSITIVE;
    if (negative > 0 && positive == 0)
        return TRI_PLANE_NEGATIVE;
    if (positive == 2 && negative == 1)
        return TRI_PLANE_ONENEGTWOPOS;
    if (negative == 2 && positive == 1)
        return TRI_PLANE_ONEPOSTWONEG;
    if (positive == 1 && negative == 1)
        return TRI_PLANE_ONEPOSONENEG;
    return TRI_PLANE_COPLANE;
}

// The corners on the positive and the negative side into pos and neg (both
// empty), and the side code of the triangle.
int32_t SortCornersBySide(const CornerSides& sides, CornerSet& pos, CornerSet& neg)
{
    for (int32_t k = 0; k < 3; ++k) {
        if (sides.side[k] > 0)
            pos.push(k);
        else if (sides.side[k] < 0)
            neg.push(k);
    }
    return PlaneCode(pos.count, neg.count);
}

// The corners on each side of `plane` (measured with the call's plane-side
// band) into the sets given, either of which may be null, and the side code.
template <class PlaneT>
int32_t CornersBySide(const PlaneT& plane, const Vector3 vertex[3], CornerSet* positive, CornerSet* negative)
{
    CornerSet ownPositive, ownNegative;
    CornerSet& pos = positive ? *positive : ownPositive;
    CornerSet& neg = negative ? *negative : ownNegative;
    pos.clear();
    neg.clear();
    CornerSides sides;
    SidesOfCorners(plane, vertex, tol::CallScale().PlaneSide(), sides);
    return SortCornersBySide(sides, pos, neg);
}

// Side code from how many corners lie left and right; 0 when none is off the
// line (the caller logs).
int32_t LineCode(int32_t left, int32_t right)
{
    if (right > 0 && left == 0)
        return TRI_LINE_RIGHT;
    if (left > 0 && right == 0)
        return TRI_LINE_LEFT;
    if (right == 2 && left == 1)
        return TRI_LINE_ONELEFTTWORIGHT;
    if (left == 2 && right == 1)
        return TRI_LINE_ONERIGHTTWOLEFT;
    if (left == 1 && right == 1)
        return TRI_LINE_ONElEFTONERIGHT;
    return TRI_LINE_ERROR;
}

void CopyInto(const CornerSet& set, CornerList* list)
{
    if (!list)
        return;
    for (int32_t i = 0; i < set.count; ++i)
        list->push_back(set.index[i]);
}

}  // namespace

// The setters copy their arguments first, so a record may be set from its
// own entries (as reversing does).
void CTriangle::SetVertices(const Vector3& p, const Vector3& q, const Vector3& r)
{
    const Vector3 a = p, b = q, c = r;
    vertex[0] = a;
    vertex[1] = b;
    vertex[2] = c;
    normal = CTriPlane(a, b, c).normal;
}

void CTriangle::SetTexCoords(const Vector2& a, const Vector2& b, const Vector2& c)
{
    const Vector2 x = a, y = b, z = c;
    texCoord[0] = x;
    texCoord[1] = y;
    texCoord[2] = z;
    hasTexCoords = true;
}

void CTriangle::SetNormals(const Vector3& a, const Vector3& b, const Vector3& c)
{
    const Vector3 x = a, y = b, z = c;
    vertexNormal[0] = x;
    vertexNormal[1] = y;
    vertexNormal[2] = z;
    hasNormals = true;
}

void CTriangle::SetColours1(const ColourValue& a, const ColourValue& b, const ColourValue& c)
{
    const ColourValue x = a, y = b, z = c;
    colour1[0] = x;
    colour1[1] = y;
    colour1[2] = z;
    hasColours1 = true;
}

void CTriangle::SetColours2(const ColourValue& a, const ColourValue& b, const ColourValue& c)
{
    const ColourValue x = a, y = b, z = c;
    colour2[0] = x;
    colour2[1] = y;
    colour2[2] = z;
    hasColours2 = true;
}

void CTriangle::SetFromMesh(const SingleMesh* mesh, int32_t i)
{
    if (!mesh)
        return;
    const int32_t n = mesh->positionArray.size();
    if (i < 0 || i >= mesh->triangleArray.size()) {
        *this = CTriangle();
        return;
    }
    const IndexTriple& t = mesh->triangleArray[i];
    if (!IndexTripleValid(t, n)) {
        *this = CTriangle();
        return;
    }
    const int32_t a = t[0], b = t[1], c = t[2];
    SetVertices(mesh->positionArray[a], mesh->positionArray[b], mesh->positionArray[c]);

    // An attribute array counts only while it runs parallel to the positions;
    // otherwise the set is absent and its old values are left as they were.
    ForEachChannel(*this, *mesh, [&](bool& has, auto* corners, const auto& values) {
        has = values.size() == n;
        if (has) {
            corners[0] = values[a];
            corners[1] = values[b];
            corners[2] = values[c];
        }
    });
}

bool CTriangle::IsValid() const { return tol::AtLeast(normal.length(), tol::kMinNormalLength); }

int32_t CTriangle::JudeSideOfPlane(const Plane* plane, CornerSet* positive, CornerSet* negative) const
{
    if (!plane) {
        if (positive)
            positive->clear();
        if (negative)
            negative->clear();
        LogText(msg::kJudeSideOfPlaneBadArg);
        return TRI_PLANE_ERROR;
    }
    return CornersBySide(*plane, vertex, positive, negative);
}

int32_t CTriangle::JudeSideOfPlane(const CTriPlane& plane, CornerSet* positive, CornerSet* negative) const
{
    return CornersBySide(plane, vertex, positive, negative);
}

int32_t CTriangle::JudeSideOfPlane(const Plane* plane, CornerList* positive, CornerList* negative) const
{
    if (positive)
        positive->clear();
    if (negative)
        negative->clear();
    CornerSet pos, neg;
    const int32_t code = JudeSideOfPlane(plane, &pos, &neg);
    CopyInto(pos, positive);
    CopyInto(neg, negative);
    return code;
}

int32_t CTriangle::JudeSideOfPlane(const Plane* plane) const
{
    return JudeSideOfPlane(plane, static_cast<CornerSet*>(nullptr), static_cast<CornerSet*>(nullptr));
}

int32_t CTriangle::JudeSideOfLine(const CLine& line, CornerSet* left, CornerSet* right) const
{
    CornerSet ownLeft, ownRight;
    CornerSet& l = left ? *left : ownLeft;
    CornerSet& r = right ? *right : ownRight;
    l.clear();
    r.clear();
    for (int32_t k = 0; k < 3; ++k) {
        switch (line.GetSide(vertex[k], normal)) {
        case LINE_SIDE_LEFT:
            l.push(k);
            break;
        case LINE_SIDE_RIGHT:
            r.push(k);
            break;
        case LINE_SIDE_ON:
            break;
        default:
            LogText(msg::kJudeSideOfLineSideFailed);
            return TRI_LINE_ERROR;
        }
    }
    const int32_t code = LineCode(l.count, r.count);
    if (code == TRI_LINE_ERROR)
        LogText(msg::kJudeSideOfLineNoSide);
    return code;
}

int32_t CTriangle::JudeSideOfLine(const CLine& line, CornerList* left, CornerList* right) const
{
    // The lists are appended to, not emptied: callers hand in empty ones.
    CornerSet l, r;
    const int32_t code = JudeSideOfLine(line, &l, &r);
    CopyInto(l, left);
    CopyInto(r, right);
    return code;
}
