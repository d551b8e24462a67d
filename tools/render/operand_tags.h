#pragma once

#include <cstdint>
#include <vector>

#include "picture.h"

// Which operand each triangle of a Boolean's result came from, for the two
// tints of its picture. Every triangle of a result is a piece of one
// operand's triangle and lies in it, so the operand whose surface is nearest
// to the piece's centroid is its source; a piece of a face that two operands
// share is given to the earlier operand. Distances are taken in double
// precision through a bounding-box hierarchy over all operands' triangles.
//
// Returns one tag per triangle of `result`: 0 for the first operand, 1 for
// any other; triangles that cannot be placed (a bad index, a corner that is
// not finite, no operand triangles) get 0.
std::vector<uint8_t> TagByNearestOperand(const PictureMesh& result, const std::vector<const PictureMesh*>& operands);
