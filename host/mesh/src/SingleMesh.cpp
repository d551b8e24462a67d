#include <meshcsg/SingleMesh.h>

namespace {

// Makes `dst` present for its current vertices (filling `fill` when it was
// absent), then appends other's values or neutral ones for its vertices.
template <class T>
void mergeAttribute(MeshArray<T>& dst, int32_t dstVerts, const MeshArray<T>& src, int32_t srcVerts, const T& fill)
{
    bool dstHas = dstVerts > 0 && dst.size() == dstVerts;
    bool srcHas = srcVerts > 0 && src.size() == srcVerts;
    if (!dstHas && !srcHas) {
        // Neither side carries the attribute, so neither does the result.
        // Stale entries are dropped: cut to the new vertex count they would
        // make the attribute look present with values of no vertex.
        dst.removeAll();
        return;
    }
    if (!dstHas) {
        dst.removeAll();
        dst.setSize(dstVerts, fill);
    }
    if (srcHas)
        dst.append(src);
    else
        dst.setSize(dstVerts + srcVerts, fill);
}

// Index of other's vertex i in the merged mesh. An index that names no
// vertex of other becomes -1: shifted by `base` it could otherwise land on one
// of this mesh's vertices and pass any later check as valid.
int32_t rebase(int64_t i, int32_t base, int32_t count)
{
    return i >= 0 && i < count ? static_cast<int32_t>(i + base) : -1;
}

}  // namespace

SingleMesh& SingleMesh::operator=(const SingleMesh& other)
{
    if (this == &other)
        return *this;
    meshType = other.meshType;
    positionArray = other.positionArray;
    normalArray = other.normalArray;
    colour1Array = other.colour1Array;
    colour2Array = other.colour2Array;
    texture0Array = other.texture0Array;
    triangleArray = other.triangleArray;
    triangle16Array = other.triangle16Array;
    origin = other.origin;
    return *this;
}

bool SingleMesh::merge(const SingleMesh* other)
{
    if (!other || other == this)
        return false;
    const int32_t base = positionArray.size();
    const int32_t add = other->positionArray.size();

    mergeAttribute(normalArray, base, other->normalArray, add, Vector3(0.0f, 0.0f, 0.0f));
    mergeAttribute(colour1Array, base, other->colour1Array, add, ColourValue::White);
    mergeAttribute(colour2Array, base, other->colour2Array, add, ColourValue::White);
    mergeAttribute(texture0Array, base, other->texture0Array, add, Vector2(0.0f, 0.0f));
    positionArray.append(other->positionArray);

    triangleArray.reserve(triangleArray.size() + other->triangleArray.size() + other->triangle16Array.size());
    for (const IndexTriple& t : other->triangleArray)
        triangleArray.add(IndexTriple(rebase(t[0], base, add), rebase(t[1], base, add), rebase(t[2], base, add)));
    for (const IndexTriple16& t : other->triangle16Array)
        triangleArray.add(IndexTriple(rebase(t[0], base, add), rebase(t[1], base, add), rebase(t[2], base, add)));
    return true;
}

void SingleMesh::setNull()
{
    positionArray.removeAll();
    normalArray.removeAll();
    colour1Array.removeAll();
    colour2Array.removeAll();
    texture0Array.removeAll();
    triangleArray.removeAll();
    triangle16Array.removeAll();
    origin = Vector3();
}
