#pragma once

// The outlines of the faces of a result in the conforming pass.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "boolean/conforming/faces.h"
#include "boolean/conforming/surface.h"

namespace conforming {

// The outlines of the merged faces as rings of nodes.
struct Outlines {
    std::vector<Corner> corner;
    std::vector<int32_t> prev, next, face;
    std::vector<char> alive;
    std::vector<std::vector<int32_t>> removedAfter;  // positions dropped from the edge node -> next
    std::vector<int32_t> loopStart, loopFace;        // one node of each loop
    std::vector<int32_t> loopBegin, loopEnd;         // the loop's nodes as traced, in ring order
    // The loops of face f: faceLoops[faceLoopStart[f] .. faceLoopStart[f + 1] - 1].
    std::vector<int32_t> faceLoopStart, faceLoops;
    const int32_t* loopsOf(int32_t face) const { return faceLoops.data() + faceLoopStart[size_t(face)]; }
    size_t loopCount(int32_t face) const
    {
        return size_t(faceLoopStart[size_t(face) + 1] - faceLoopStart[size_t(face)]);
    }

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

// Appends the outline of merged face `face` to `o` as loops of nodes; false
// (and `o` as it was) when its edges do not close into loops, which edges
// matched one for one always do.
bool TraceOutline(const Surface& s, const Edges& edges, const Faces& f, int32_t face, Outlines* o);

// The outlines of every merged face, each face's loops listed in order.
// Flags by face whether its outline was traced.
std::vector<char> TraceOutlines(const Surface& s, const Edges& edges, const Faces& f, Outlines* o);

// The nodes of loop l of `o` in ring order: as traced (every point kept), or
// as they are now, without the points dropped since.
template <class Visit>
void ForLoopNodes(const Outlines& o, int32_t l, bool traced, Visit visit)
{
    if (traced) {
        for (int32_t n = o.loopBegin[size_t(l)]; n < o.loopEnd[size_t(l)]; ++n)
            visit(n);
        return;
    }
    const int32_t startNode = o.loopStart[size_t(l)];
    int32_t n = startNode;
    do {
        visit(n);
        n = o.next[size_t(n)];
    } while (n != startNode);
}

}  // namespace conforming
