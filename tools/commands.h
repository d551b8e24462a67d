#pragma once

#include <string>

#include <meshcsg/CSGOperation.h>

// Exit codes of every command.
enum ExitCode {
    kExitOk = 0,
    kExitFailure = 1,  // a file could not be read or written, or the library refused
    kExitUsage = 2,    // the command line was wrong
    kExitUnfit = 3,    // check: the mesh is not fit as a solid
};

struct BooleanOptions {
    CSG_OperationType kind = CSG_Union;
    std::string command;  // the name the user typed: union, inside, ...
    std::string a;
    std::string b;
    std::string output;
    bool weld = false;
    bool json = false;
};

// Reads A and B, runs the Boolean, writes the result and reports it (text on
// standard error, and with `json` one object on standard output). A file
// with several meshes goes through the super-mesh operation. Every failure
// is one line on standard error naming the file, kExitFailure, and no
// output file written.
int RunBoolean(const BooleanOptions& options);

// Reads one mesh file and reports whether it is fit as a solid for a
// Boolean: kExitOk when it is, kExitUnfit when not, kExitFailure when it
// cannot be read.
int RunCheck(const std::string& path, bool json);
