#pragma once

#include <string>
#include <vector>

// `meshcsg eval MODEL -o OUT`: a model file's CSG tree evaluated in one
// process (see models/model_eval.h), and `meshcsg make KIND ... -o OUT`: one
// primitive solid written to a file.

struct EvalOptions {
    std::string model;
    std::string output;
    std::string keepDir;  // "" for none: every node's result written there
    int threads = 0;      // 0: one per hardware thread
    bool json = false;
    bool raw = false;
    std::string png;                // also draw the result into this picture
    std::string view, size;         // of the picture, as typed ("" for the defaults)
};

// Exit kExitOk, or kExitFailure with one line on standard error (a model
// fault names its JSON path).
int RunEval(const EvalOptions& options);

struct MakeOptions {
    std::string kind;  // cube (box), sphere, icosphere, cylinder, cone, torus
    std::string output;
    // Parameters as given, by their model-file names ("r", "segments",
    // "minor_segments", ...), each a number, a list "x,y,z" or "true".
    std::vector<std::pair<std::string, std::string>> params;
    bool json = false;
};

int RunMake(const MakeOptions& options);

namespace CLI {
class App;
}

// The two commands on the tool's command line, and what they parsed.
struct ModelCommands {
    EvalOptions eval;
    MakeOptions make;
    CLI::App* evalCommand = nullptr;
    CLI::App* makeCommand = nullptr;
    std::vector<std::pair<std::string, std::string>> makeValues;  // (name, text) of every parameter option
};

void AddModelCommands(CLI::App& app, ModelCommands* commands);

// Runs whichever of the two was parsed; -1 when neither was.
int RunModelCommands(ModelCommands& commands);
