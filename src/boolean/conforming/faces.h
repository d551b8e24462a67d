#pragma once

// Faces of a result in the conforming pass: polygons of one plane with one
// affine map of attributes, their outlines, and the outline points two
// faces can do without.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "boolean/conforming/surface.h"

namespace conforming {

// Step 4: faces. faceOf[p] is the face of polygon p; `merged` faces are
// triangulated anew from their outline, the others keep their polygons.
struct Faces {
    std::vector<int32_t> faceOf;
    std::vector<int32_t> start{0}, list;  // face -> its polygons
    std::vector<D3> normal;               // unit normal of the face's plane
    std::vector<char> merged;
    int32_t count() const { return int32_t(start.size()) - 1; }
};


// Steps 4 and 5: the outlines of the merged faces as rings of nodes.
struct Outlines {
    std::vector<Corner> corner;
    std::vector<int32_t> prev, next, face;
    std::vector<char> alive;
    std::vector<std::vector<int32_t>> removedAfter;  // positions dropped from the edge node -> next
    std::vector<int32_t> loopStart, loopFace;        // one node of each loop
    std::vector<int32_t> loopBegin, loopEnd;         // the loop's nodes as traced, in ring order

    // Room for `nodes` nodes in all.
    void reserve(size_t nodes)
    {
        corner.reserve(nodes);
        prev.reserve(nodes);
        next.reserve(nodes);
        face.reserve(nodes);
        alive.reserve(nodes);
        removedAfter.reserve(nodes);
    }

    // Room the tracing of one face reuses for the next.
    std::vector<std::pair<int32_t, int32_t>> boundary;  // (from position, corner)
    std::vector<std::array<int32_t, 4>> pairs;  // edges walked back within the face
    std::vector<char> boundaryUsed;
};


// Groups the polygons into faces; with `attributes`, faces are grown only
// across corners whose attributes agree and kept only where one affine map
// carries them.
Faces FindFaces(const Surface& s, const Edges& edges, bool attributes);

// Appends the outline of merged face `face` to `o` as loops of nodes; false
// (and `o` as it was) when its edges do not close into loops.
bool TraceOutline(const Surface& s, const Edges& edges, const Faces& f, int32_t face, Outlines* o);

// Drops the outline points that exactly two faces with usable outlines
// (`outlined`) share and both walk straight through; marks the faces that
// lost a point in `changed`, and lists each pair of faces that dropped a
// point together in `shared`.
void DropStraightPoints(const Surface& s, const Faces& f, const std::vector<char>& outlined, Outlines* o,
                        std::vector<char>* changed, std::vector<std::pair<int32_t, int32_t>>* shared);

}  // namespace conforming
