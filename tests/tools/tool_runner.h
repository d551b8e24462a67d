#pragma once

#include <string>
#include <vector>

// Runs the built meshcsg tool and gives back its exit code and output, and a
// scratch directory per test that is removed afterwards.

struct ToolRun {
    int exitCode = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs the tool with `args` (each passed as one argument, no shell).
ToolRun RunTool(const std::vector<std::string>& args);

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return mPath; }
    std::string file(const std::string& name) const { return mPath + "/" + name; }
    // Names of every entry, hidden ones included, sorted.
    std::vector<std::string> entries() const;

private:
    std::string mPath;
};

bool FileExists(const std::string& path);
std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

// The number after "key": in the object that follows "object": in a JSON
// text (or in the whole text when `object` is empty); NaN when absent.
double JsonNumber(const std::string& json, const std::string& object, const std::string& key);
// true/false after "key":; throws when absent.
bool JsonBool(const std::string& json, const std::string& object, const std::string& key);
