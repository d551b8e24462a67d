#pragma once

#include <vector>

#include "geometry/triangle.h"

// An ordered sequence of independent triangle records; operations append at
// the end and never clear a list they are given.
using TriangleList = std::vector<CTriangle>;
