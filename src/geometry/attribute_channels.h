#pragma once

// The per-vertex attribute channels that a Boolean carries through every
// cut, listed once: texture coordinates, vertex normals, first colours,
// second colours. Each visitor calls f once per channel, in that order, with
// the matching members of a triangle record and / or of a mesh, so that a
// stage that treats every channel alike names none of them.

#include <meshcsg/SingleMesh.h>

#include "geometry/triangle.h"

// f(meshArray) for each channel's per-vertex array of m.
template <class Mesh, class F>
void ForEachMeshChannel(Mesh& m, F&& f)
{
    f(m.texture0Array);
    f(m.normalArray);
    f(m.colour1Array);
    f(m.colour2Array);
}

// f(has, corners) for each channel of a triangle record: its presence flag
// and its three corner values.
template <class Triangle, class F>
void ForEachTriangleChannel(Triangle& t, F&& f)
{
    f(t.hasTexCoords, t.texCoord);
    f(t.hasNormals, t.vertexNormal);
    f(t.hasColours1, t.colour1);
    f(t.hasColours2, t.colour2);
}

// f(has, corners, meshArray) for each channel of a record and a mesh.
template <class Triangle, class Mesh, class F>
void ForEachChannel(Triangle& t, Mesh& m, F&& f)
{
    f(t.hasTexCoords, t.texCoord, m.texture0Array);
    f(t.hasNormals, t.vertexNormal, m.normalArray);
    f(t.hasColours1, t.colour1, m.colour1Array);
    f(t.hasColours2, t.colour2, m.colour2Array);
}
