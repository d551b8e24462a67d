#pragma once

#include <cstdint>
#include <vector>

#include <meshcsg/Vector3.h>

// Positions that lie within a snap distance of each other become one.

// Distance within which two positions of a result count as one: a fixed
// fraction of the diagonal of the box of `positions`, and never less than a
// few float steps of their largest absolute coordinate (so that far from the
// origin the rounding of the coordinates themselves stays covered).
double SnapDistance(const std::vector<Vector3>& positions);

// The same from the box of the positions: its lowest and highest corner.
double SnapDistanceOfBox(const double lo[3], const double hi[3]);

// For each position, the index of its representative: positions are visited
// in order, and each joins the nearest representative within `distance` of it
// (Euclidean) or becomes a representative itself. Representatives are thus
// more than `distance` apart, and every position lies within `distance` of
// its own. Representatives are numbered 0, 1, ... in order of appearance;
// `representative[k]` receives the index of the position of number k.
std::vector<int32_t> SnapPositions(const std::vector<Vector3>& positions, double distance,
                                   std::vector<int32_t>* representative);
