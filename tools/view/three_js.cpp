// three.min.js, embedded in the tool as it stands (see README.md here).

#include "three_js.h"

__asm__(".section .rodata\n"
        ".balign 16\n"
        "meshcsg_three_js_begin:\n"
        ".incbin \"" MESHCSG_THREE_JS_PATH "\"\n"
        "meshcsg_three_js_end:\n"
        ".previous\n");

extern "C" const char meshcsg_three_js_begin[];
extern "C" const char meshcsg_three_js_end[];

std::string ThreeJs() { return std::string(meshcsg_three_js_begin, meshcsg_three_js_end); }
