/*
 * Flips triangle facing in place, through the indices alone.
 */
#include "boolean/reverse_winding.h"

#include <utility>

#include <meshcsg/SingleMesh.h>

int32_t ReverseTriangleWinding(SingleMesh* mesh)
{
    if (!mesh)
        return 0;
    // Exchanging two corners negates the triangle's cross product.
    for (IndexTriple& t : mesh->triangleArray)
        std::swap(t[0], t[2]);
    return 1;
}
