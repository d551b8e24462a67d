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
