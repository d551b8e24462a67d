// The Python module's file parser: a small program of its own, installed
// beside the extension, that parses one mesh file in a fresh process and
// writes the result to the pipe its parent gave it. A fresh process
// inherits none of the locks the interpreter's other threads may hold,
// which a child forked from a threaded process would, and waits on for
// ever.

#include "mesh_io.h"

int main(int argc, char** argv)
{
    int exitCode = 2;
    if (RunReaderChildIfAsked(argc, argv, &exitCode))
        return exitCode;
    return 2;  // started by hand: it is only the module's parser
}
