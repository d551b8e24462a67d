#pragma once

#include <string>

// The text of three.min.js.
std::string ThreeJs();
