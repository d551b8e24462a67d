// Placeholder until the test is written.
#include <meshcsg/RayTriangle.h>
int IntersectRayTriangle(Vector3, Vector3, Vector3, Vector3, Vector3, Vector3*, int) { return 0; }
