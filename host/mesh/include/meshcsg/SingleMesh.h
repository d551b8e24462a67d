#pragma once

#include <cstdint>
#include <string>

#include <meshcsg/ColourValue.h>
#include <meshcsg/IndexTriple.h>
#include <meshcsg/MeshArray.h>
#include <meshcsg/Vector2.h>
#include <meshcsg/Vector3.h>

// One named triangle mesh. Every per-vertex array is indexed like
// positionArray; an attribute array counts as present only while its size
// equals that of positionArray.
class SingleMesh {
public:
    // meshType of a mesh that belongs to the solid when a SuperMesh is gathered.
    static constexpr int32_t kSolidPartType = 4;

    std::string name;
    int32_t meshType = 0;
    MeshArray<Vector3> positionArray;
    MeshArray<Vector3> normalArray;
    MeshArray<ColourValue> colour1Array;
    MeshArray<ColourValue> colour2Array;
    MeshArray<Vector2> texture0Array;
    MeshArray<IndexTriple> triangleArray;
    MeshArray<IndexTriple16> triangle16Array;
    Vector3 origin;

    SingleMesh() = default;
    explicit SingleMesh(const std::string& meshName) : name(meshName) {}
    SingleMesh(const SingleMesh&) = default;

    // Full copy of every array, meshType and origin. The receiving mesh keeps
    // its own name: a name identifies a mesh inside its SuperMesh.
    SingleMesh& operator=(const SingleMesh& other);

    // Appends other's vertices (with their attributes) and its triangles, the
    // indices re-based onto the appended vertices; other's 16-bit triangles
    // are folded into triangleArray the same way. An attribute present in
    // either mesh is present in the result: vertices of the mesh that lacks it
    // get a neutral value (normal (0,0,0), colour white, texture (0,0)).
    // An attribute absent from both is absent (empty) in the result. A
    // triangle index of other that names no vertex of other becomes -1, so it
    // stays invalid instead of naming a vertex of this mesh. `origin` of other
    // is not applied. Returns false for a null or self merge.
    bool merge(const SingleMesh* other);

    // Empties every array and resets origin; the name and meshType stay.
    void setNull();

    int32_t vertexCount() const { return positionArray.size(); }
    int32_t triangleCount() const { return triangleArray.size(); }
    bool hasNormals() const { return normalArray.size() == positionArray.size() && !positionArray.empty(); }
    bool hasColours1() const { return colour1Array.size() == positionArray.size() && !positionArray.empty(); }
    bool hasColours2() const { return colour2Array.size() == positionArray.size() && !positionArray.empty(); }
    bool hasTexCoords() const { return texture0Array.size() == positionArray.size() && !positionArray.empty(); }
};
