#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// The syntax tree of an OpenSCAD CSG file, the flattened form that
// `openscad -o model.csg model.scad` writes: a sequence of calls
//
//     name(argument, name = value, ...);
//     name(arguments) { calls }
//     name(arguments) call
//
// where a value is a number, true, false, undef, a string or a vector of
// values in brackets, optionally preceded by a modifier character (! # % *).
// Comments (// and /* */) are skipped. Nesting of calls and of vectors is
// bounded (kMaxCsgDepth), so no input can exhaust the stack.

constexpr int kMaxCsgDepth = 200;

struct CsgValue {
    enum Kind { kUndef, kBool, kNumber, kString, kVector };
    Kind kind = kUndef;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<CsgValue> items;
};

struct CsgArgument {
    std::string name;  // empty for a positional argument
    CsgValue value;
};

struct CsgCall {
    std::string name;
    int line = 0;        // where the name stands, counted from 1
    char modifier = 0;   // '!', '#', '%', '*' or 0
    std::vector<CsgArgument> arguments;
    std::vector<CsgCall> children;

    // The named argument, or nullptr.
    const CsgValue* argument(const std::string& key) const;
};

// A fault of the file, with the line it is on.
class CsgSyntaxError : public std::runtime_error {
public:
    CsgSyntaxError(int line, const std::string& what) : std::runtime_error(what), mLine(line) {}
    int line() const { return mLine; }

private:
    int mLine;
};

// Parses the whole text; throws CsgSyntaxError at the first fault.
std::vector<CsgCall> ParseCsg(const std::string& text);
