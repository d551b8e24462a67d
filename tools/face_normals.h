#pragma once

#include <vector>

#include <meshcsg/SingleMesh.h>

// Operands that carry normals and operands that do not: the result of a
// Boolean takes its pieces from both, and pieces of a surface without normals
// would carry zero vectors. Such an operand is given face normals first.

// The same triangles, each over three vertices of its own (other attributes
// copied) whose normal is the triangle's unit normal. A triangle without a
// normal (no area) gets the normal of the largest triangle, or +Z.
SingleMesh WithFaceNormals(const SingleMesh& mesh);

// When some of `operands` carry normals and others do not, gives the others
// face normals; returns the positions in `operands` of those given them.
std::vector<size_t> GiveMissingNormals(const std::vector<SingleMesh*>& operands);
