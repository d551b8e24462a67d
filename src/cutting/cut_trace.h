#pragma once

// A count of how the triangles of the two solids were cut, for studying the
// cut on real meshes. Off unless the library is built with
// -DMESHCSG_CUT_TRACE; then each cut adds to the counts and writes them to
// standard error.

#include <cstdint>

struct CutTrace {
    int64_t alongSeams = 0;  // cut along the segments where they meet the other surface
    int64_t byPlanes = 0;    // cut by the planes of the triangles they touch
    int64_t coplanar = 0;    // lying in a face of the other solid, clipped by their partners
    // Why triangles went to the planes: a meeting the band could not tell,
    // a meeting in one plane for a triangle with no partners (not lying in a
    // face of the other solid by the contact search's rule), segments the
    // seam cut refused.
    int64_t unclear = 0;
    int64_t inPlaneNotPartner = 0;
    int64_t refused = 0;
    // Which step of the seam cut refused them: one point named on two sides,
    // a point near two sides (at a corner), points along a side out of its
    // ends or at one place, segments that cross, overlap or hang (the face
    // tracing), faces not covering the triangle, faces ear clipping could
    // not cut or whose triangles overlap.
    int64_t refusedPoints = 0;
    int64_t refusedNearCorner = 0;
    int64_t refusedSides = 0;
    int64_t refusedFaces = 0;
    int64_t refusedOutline = 0;
    int64_t refusedTriangles = 0;
};

#ifdef MESHCSG_CUT_TRACE
CutTrace& TheCutTrace();
void ReportCutTrace();
#define MESHCSG_TRACE_CUT(field) (++TheCutTrace().field)
#define MESHCSG_TRACE_CUT_ADD(field, n) (TheCutTrace().field += (n))
#define MESHCSG_REPORT_CUT_TRACE() ReportCutTrace()
#else
#define MESHCSG_TRACE_CUT(field) ((void)0)
#define MESHCSG_TRACE_CUT_ADD(field, n) ((void)0)
#define MESHCSG_REPORT_CUT_TRACE() ((void)0)
#endif
