#pragma once

#include <string>
#include <vector>

#include <meshcsg/CSGOperation.h>

#include "picture_output.h"
#include "placement.h"
#include "run_options.h"

// Exit codes of every command.
enum ExitCode {
    kExitOk = 0,
    kExitFailure = 1,  // a file could not be read or written, an operand is unfit, or the library refused
    kExitUsage = 2,    // the command line was wrong
    kExitUnfit = 3,    // check: the mesh is not fit as a solid
    // --strict: an operand needed a repair, or the result is not a sound
    // solid. Shares its code with usage errors; the message tells which.
    kExitNotSound = 2,
};

struct BooleanOptions {
    CSG_OperationType kind = CSG_Union;
    std::string command;                // the name the user typed: union, inside, ...
    std::vector<std::string> operands;  // A, B, and for union, intersection and difference any further ones
    std::string output;
    std::vector<Placement> placements;  // per operand, in order; missing ones stay in place
    bool weld = false;
    bool json = false;
    bool force = false;  // use the operands as they are: no checks, no repairs (one warning)
    bool raw = false;    // write the library's plain form, not the conforming one
    bool strict = false;    // a repair, or a result that is not a sound solid, is kExitNotSound
    bool progress = false;  // the progress line from the start, not only after a second
    ReadOptions read;
    std::string png;     // also draw the result into this picture, when given
    PictureOptions picture;
};

// Reads the operands, checks and prepares each (see input_solid.h), runs the
// Boolean (several operands folded in a balanced order: union and
// intersection pair neighbours level by level; difference takes A minus the
// union of the others), writes the result and reports it (text on standard
// error, and with `json` one object on standard output). Every failure is
// one line on standard error naming the file, kExitFailure (kExitNotSound
// for a --strict refusal), and no output file written.
int RunBoolean(const BooleanOptions& options);

// Reads one mesh file and reports whether it is fit as a solid for a
// Boolean: kExitOk when it is, kExitUnfit when not, kExitFailure when it
// cannot be read.
int RunCheck(const std::string& path, bool json, const ReadOptions& read = ReadOptions());
