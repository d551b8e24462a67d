#pragma once

#include <string>

#include "render/picture.h"

// One self-contained HTML page that shows a mesh in the browser and turns
// it with the mouse (drag to orbit, wheel to zoom, right drag to pan): the
// surface flat-shaded in the picture's tints (render/picture.h), faces seen
// from inside dull red, open edges magenta and non-manifold edges red over
// everything, and the legend of the picture. three.js (r147, embedded in
// the tool) is written into the page, so it needs no network. The same mesh
// gives the same bytes.
std::string ViewPage(const PictureMesh& mesh, const std::string& title);
