// The mesh of a primitive or polyhedron leaf, before its transform.

#include <cmath>

#include "model_eval.h"
#include "primitive_checks.h"
#include "primitives.h"
#include "simple_polygon.h"

namespace {

[[noreturn]] void failLeaf(const ModelNode& leaf, const ParamFault& f)
{
    std::string where = (leaf.path.empty() ? "" : leaf.path + ".") + ModelKindName(leaf.kind);
    if (!f.key.empty())
        where += "." + f.key;
    throw ModelError(where + ": " + f.message);
}

// A polyhedron's faces as triangles over its points. A face of more than
// three corners is cut by ear clipping in the plane it is seen flattest
// from, looked at from the side its corners turn counter-clockwise, so the
// triangles keep the face's winding.
SingleMesh polyhedronMesh(const ModelNode& leaf)
{
    const PolyhedronData& d = *leaf.polyhedron;
    SingleMesh m("polyhedron");
    for (const auto& p : d.points)
        m.positionArray.add(Vector3(float(p[0]), float(p[1]), float(p[2])));
    int64_t triangles = 0;
    for (const auto& f : d.faces)
        triangles += int64_t(f.size()) - 2;
    if (triangles > kMaxPrimitiveTriangles)
        failLeaf(leaf, {"faces", "make " + std::to_string(triangles) + " triangles, more than " +
                                     std::to_string(kMaxPrimitiveTriangles)});
    for (size_t fi = 0; fi < d.faces.size(); ++fi) {
        const std::vector<int32_t>& f = d.faces[fi];
        if (f.size() == 3) {
            m.triangleArray.add(IndexTriple(f[0], f[1], f[2]));
            continue;
        }
        double n[3] = {0, 0, 0};  // Newell's normal
        for (size_t k = 0; k < f.size(); ++k) {
            const auto &a = d.points[size_t(f[k])], &b = d.points[size_t(f[(k + 1) % f.size()])];
            n[0] += (a[1] - b[1]) * (a[2] + b[2]);
            n[1] += (a[2] - b[2]) * (a[0] + b[0]);
            n[2] += (a[0] - b[0]) * (a[1] + b[1]);
        }
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (std::fabs(n[k]) > std::fabs(n[axis]))
                axis = k;
        // The two other axes, in the order that looks down the normal.
        int u = (axis + 1) % 3, v = (axis + 2) % 3;
        if (n[axis] < 0.0)
            std::swap(u, v);
        std::vector<Point2> loop;
        for (int32_t i : f)
            loop.push_back({d.points[size_t(i)][size_t(u)], d.points[size_t(i)][size_t(v)]});
        std::vector<std::array<int32_t, 3>> tris;
        const std::string key = "faces[" + std::to_string(fi) + "]";
        if (!(n[axis] != 0.0) || TwiceArea(loop) <= 0.0 || !CheckSimpleRegion({loop}, key).empty() ||
            !TriangulateRegion({loop}, &tris))
            failLeaf(leaf, {key, "is not a simple polygon (seen along its normal)"});
        for (const auto& t : tris)
            m.triangleArray.add(IndexTriple(f[size_t(t[0])], f[size_t(t[1])], f[size_t(t[2])]));
    }
    return m;
}

}  // namespace

SingleMesh BuildLeafMesh(const ModelNode& leaf)
{
    SingleMesh m("leaf");
    ParamFault f;
    switch (leaf.kind) {
    case ModelKind::Box:
        f = BuildBox(leaf.box, &m);
        break;
    case ModelKind::Sphere:
        f = BuildUvSphere(leaf.sphere, &m);
        break;
    case ModelKind::Icosphere:
        f = BuildIcosphere(leaf.icosphere, &m);
        break;
    case ModelKind::Cylinder:
    case ModelKind::Cone:
        // A cylinder knows its radius as r.
        f = leaf.kind == ModelKind::Cylinder ? CheckLength(leaf.cone.r1, "r") : ParamFault{};
        if (f.empty())
            f = BuildCone(leaf.cone, &m);
        break;
    case ModelKind::Torus:
        f = BuildTorus(leaf.torus, &m);
        break;
    case ModelKind::Extrude:
        f = BuildExtrusion(leaf.extrude, &m);
        break;
    case ModelKind::Revolve:
        f = BuildRevolution(leaf.revolve, &m);
        break;
    case ModelKind::Polyhedron:
        if (!leaf.polyhedron)
            throw ModelError(leaf.path + ".polyhedron: has no points");
        return polyhedronMesh(leaf);
    default:
        throw ModelError(leaf.path + ": is not a primitive");
    }
    if (!f.empty())
        failLeaf(leaf, f);
    return m;
}
