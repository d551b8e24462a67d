#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <meshcsg/SingleMesh.h>

// Vertices in double precision and triangles over them, handed over as a
// SingleMesh with every coordinate rounded to float once.
class MeshBuilder {
public:
    int32_t vertex(double x, double y, double z)
    {
        mPoints.push_back({x, y, z});
        return int32_t(mPoints.size() - 1);
    }
    void triangle(int32_t a, int32_t b, int32_t c) { mTriangles.push_back({a, b, c}); }
    // The quad a, b, c, d (counter-clockwise seen from outside) as two
    // triangles split along a-c.
    void quad(int32_t a, int32_t b, int32_t c, int32_t d)
    {
        triangle(a, b, c);
        triangle(a, c, d);
    }
    void reserve(int64_t vertices, int64_t triangles)
    {
        mPoints.reserve(size_t(vertices));
        mTriangles.reserve(size_t(triangles));
    }

    SingleMesh take(const std::string& name)
    {
        SingleMesh m(name);
        m.positionArray.reserve(int32_t(mPoints.size()));
        for (const Point& p : mPoints)
            m.positionArray.add(Vector3(float(p.x), float(p.y), float(p.z)));
        m.triangleArray.reserve(int32_t(mTriangles.size()));
        for (const Tri& t : mTriangles)
            m.triangleArray.add(IndexTriple(t.a, t.b, t.c));
        mPoints.clear();
        mTriangles.clear();
        return m;
    }

private:
    struct Point {
        double x, y, z;
    };
    struct Tri {
        int32_t a, b, c;
    };
    std::vector<Point> mPoints;
    std::vector<Tri> mTriangles;
};
