#pragma once

// What one MakeConformingResult call did: how often each repair and each
// fallback of the conforming pass acted. A diagnostic for tests and tools,
// not part of the result: the counters follow the pass and may change from
// one version of the library to the next. Counting costs nothing worth
// measuring; a call without a trace counts nothing anyone reads.
//
//   ConformingTrace trace;
//   MakeConformingResult(op, result, &solid, &trace);
//   ForEachConformingCounter(trace, [](const char* name, int64_t n) { ... });

#include <cstdint>

struct ConformingTrace {
    // What the pass found.
    int64_t trianglesKept = 0;         // went out as they were (no cut touched them or a neighbour)
    int64_t facesRetriangulated = 0;   // faces of one plane cut anew from their outline
    // Repairs.
    int64_t positionsSnapped = 0;      // positions that the snap joined with points not at one place
    int64_t trianglesDropped = 0;      // left out: two corners in one position, or a corner on the far side
    int64_t tJunctionPoints = 0;       // points put on edges that no triangle walked back
    int64_t straightPointsDropped = 0; // outline points two faces walked straight through
    int64_t seamGapsZipped = 0;        // narrow loops of unmatched edges whose sides took each other's points
    int64_t seamGapsCovered = 0;       // narrow loops whose sides cross, covered by triangles of their own
    int64_t repeatedTriangles = 0;     // removed: a repeat, or one of a pair of opposite turns
    int64_t sliversFlipped = 0;        // slivers that gave up a side walked more than twice
    int64_t surplusSlivers = 0;        // slivers dropped that covered again what neighbours covered
    int64_t placesMended = 0;          // places still unmatched, covered anew from their rim
    // Fallbacks.
    int64_t loopsSplitAtRepeats = 0;   // faces cut as the loops that meet where an outline passes a point twice
    int64_t earsByExactTurns = 0;      // faces whose ears were found only by exact turns
    int64_t facesRestored = 0;         // faces cut from their outline as traced (dropped points put back)
    int64_t facesCutByPolygon = 0;     // faces cut polygon by polygon
    int64_t polygonsFanned = 0;        // polygons that were no simple polygon, cut as a fan
};

// Calls visit(name, count) for every counter, in the order above.
template <class Visit>
void ForEachConformingCounter(const ConformingTrace& t, Visit visit)
{
    visit("trianglesKept", t.trianglesKept);
    visit("facesRetriangulated", t.facesRetriangulated);
    visit("positionsSnapped", t.positionsSnapped);
    visit("trianglesDropped", t.trianglesDropped);
    visit("tJunctionPoints", t.tJunctionPoints);
    visit("straightPointsDropped", t.straightPointsDropped);
    visit("seamGapsZipped", t.seamGapsZipped);
    visit("seamGapsCovered", t.seamGapsCovered);
    visit("repeatedTriangles", t.repeatedTriangles);
    visit("sliversFlipped", t.sliversFlipped);
    visit("surplusSlivers", t.surplusSlivers);
    visit("placesMended", t.placesMended);
    visit("loopsSplitAtRepeats", t.loopsSplitAtRepeats);
    visit("earsByExactTurns", t.earsByExactTurns);
    visit("facesRestored", t.facesRestored);
    visit("facesCutByPolygon", t.facesCutByPolygon);
    visit("polygonsFanned", t.polygonsFanned);
}
