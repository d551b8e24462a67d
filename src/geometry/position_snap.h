#pragma once

#include <cstdint>
#include <vector>

#include <meshcsg/Vector3.h>

#include "geometry/tolerances.h"

// Positions that lie within a snap distance of each other become one.

// Distance within which two positions of a Boolean's result count as one:
// a fixed multiple of the plane-side band of the call that made it, and never
// less than a few float steps of the result's largest absolute coordinate
// `maxAbsCoord` (so that far from the origin the rounding of the coordinates
// themselves stays covered).
double SnapDistance(const tol::Scale& scale, double maxAbsCoord);

// For each position, the index of its representative: positions are visited
// in order, and each joins the nearest representative within `distance` of it
// (Euclidean) or becomes a representative itself. Representatives are thus
// more than `distance` apart, and every position lies within `distance` of
// its own. Representatives are numbered 0, 1, ... in order of appearance;
// `representative[k]` receives the index of the position of number k.
std::vector<int32_t> SnapPositions(const std::vector<Vector3>& positions, double distance,
                                   std::vector<int32_t>* representative);

// For each position, the number of its place: positions equal in every
// coordinate (minus zero and zero alike) share one, numbered 0, 1, ... in
// order of first appearance; `first[k]` receives the index of the first
// position of number k.
std::vector<int32_t> ExactPositions(const std::vector<Vector3>& positions, std::vector<int32_t>* first);
