// Placeholder until the tree is written.
#include <meshcsg/ObbTree.h>
void* CreateObbtObj(void) { return nullptr; }
int32_t Add1TriToObbt(void*, const double*, const double*, const double*, int32_t) { return 0; }
int32_t BuildObbt(void*) { return 0; }
int32_t GetTriNumFromObbt(void*) { return 0; }
int32_t ObbtCollide(void*, void*, double, double, double, double) { return 0; }
int32_t GetCollideTriPair(void*, void*, TriCutPair** p, int32_t* c) { if (p) *p = nullptr; if (c) *c = 0; return 0; }
int32_t FindCollideTrisWithRay(void*, const double*, const double*, int32_t*, int32_t* c) { if (c) *c = 0; return 0; }
void DeleteObbtObj(void** t) { if (t) *t = nullptr; }
