// Placeholder until the test is written.
#include <meshcsg/TriTriIntersect.h>
int nodiv_tri_tri_intersect(const float*, const float*, const float*, const float*, const float*, const float*) { return 0; }
