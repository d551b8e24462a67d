#include <meshcsg/CSGOperation.h>

// Filled by the cut-and-classify pipeline.
void CSGOperation::obbtreecut2(SingleMesh*, SingleMesh*) {}
