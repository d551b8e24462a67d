#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A still picture of a triangle mesh, drawn on the processor: no display,
// no graphics card, the same bytes for the same input on every run.
//
// The view is an orthographic projection along a stated direction, fitted
// so that every corner of the mesh lies inside the picture. Triangles are
// filled through a depth buffer at twice the picture's resolution in both
// directions and averaged down (antialiasing), with flat Lambert shading
// under a light that comes from over the viewer's shoulder. Faces seen
// from behind (through an opening, or a surface wound inward) are drawn in
// a dull red, so that a hole into the inside of a part is visible at once;
// creases (edges where the surface folds by more than 30 degrees) are thin
// dark lines where they are not hidden.
// Over the shading, every open edge (used by one triangle) and every
// non-manifold edge (used by three or more), taken after matching corner
// positions exactly, is drawn as a three-pixel line in a colour that the
// shading never produces, whether it is in front or hidden. A legend at the
// bottom gives the triangles, the volume and whether the surface is closed,
// and, when triangles carry operand tags, which tint is which operand.

// Colours of the picture, as 8-bit RGB.
struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
constexpr Rgb kOpenEdgeColour = {255, 0, 255};
constexpr Rgb kNonManifoldEdgeColour = {255, 0, 0};

// The mesh as three coordinates per vertex and three vertex indices per
// triangle. Triangles naming a vertex that does not exist, or with a corner
// that is not a finite number, are left out of the picture (and counted in
// the legend as skipped).
struct PictureMesh {
    std::vector<float> positions;   // x, y, z per vertex
    std::vector<int32_t> triangles; // three indices per triangle
    // Empty, or one entry per triangle: 0 for the first operand (A), 1 for
    // any other operand. Tagged triangles are drawn in two tints.
    std::vector<uint8_t> operandTags;
};

struct PictureOptions {
    int width = 800;   // picture size in pixels, kMinPictureSide to kMaxPictureSide
    int height = 600;
    // Direction from the part towards the viewer; all zero for the default
    // isometric view (1, -1, 1), from the front, the right and above, with
    // +Z up. A view straight along Z has +Y up.
    double view[3] = {0, 0, 0};
    std::string title;            // first item of the legend (a file name)
    std::string operandNames[2];  // legend names of the two tints
};
constexpr int kMinPictureSide = 64;
constexpr int kMaxPictureSide = 2048;  // the buffers at twice this each way stay below 150 MB

// 8-bit RGB pixels, row by row from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    Rgb at(int x, int y) const
    {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// What the picture shows in its legend, computed in double precision.
struct PictureFacts {
    int64_t triangles = 0;          // drawn
    int64_t skippedTriangles = 0;   // bad index or corner not finite
    double volume = 0.0;            // signed, over the drawn triangles
    int64_t openEdges = 0;
    int64_t nonManifoldEdges = 0;
    bool closed() const { return triangles > 0 && openEdges == 0 && nonManifoldEdges == 0; }
};

// Where a point of the mesh lands in the picture (pixel coordinates, x to
// the right, y down, the centre of pixel (i, j) at (i + 0.5, j + 0.5)).
struct PictureProjection {
    double right[3] = {1, 0, 0}, up[3] = {0, 1, 0};
    double centre[2] = {0, 0};  // of the mesh's extent, in view coordinates
    double scale = 1.0;         // pixels per unit
    double middle[2] = {0, 0};  // pixel position of `centre`

    void toPixel(const double p[3], double* x, double* y) const;
};

// Returns false with `why` set when the options are out of range (size, view)
// or the triangles overlap so often that drawing them would take too long
// (their boxes together cover the picture about a thousand times over).
bool RenderPicture(const PictureMesh& mesh, const PictureOptions& options, Picture* picture, PictureFacts* facts,
                   PictureProjection* projection, std::string* why);

// The picture as a PNG file's bytes (8-bit RGB, no time stamp or text, so
// that the same picture always gives the same bytes). Returns false with
// `why` set when the encoder fails.
bool EncodePng(const Picture& picture, std::vector<uint8_t>* bytes, std::string* why);
