#pragma once

#include <functional>
#include <string>

// Writes a file so that `target` is either left exactly as it was or replaced
// by the complete new content: never half-written, never removed on failure.
//
// `produce` receives a path inside a new hidden directory beside `target`
// (same file system, same file name) and writes the file there, possibly
// with companion files (a glTF buffer, say). Every file it leaves in that
// directory is flushed to disk and renamed into target's directory, the
// companions first and the main file last; then the directory is removed.
// If `produce` throws, or the main file is missing, or a step fails, all it
// wrote is removed and the error is passed on as a ToolError naming
// `target`. SIGINT, SIGTERM and SIGHUP are held back until the files are in
// place or removed; only a run killed outright (SIGKILL, power loss) can
// leave the hidden directory behind, and never a partial `target`.
void WriteAtomically(const std::string& target, const std::function<void(const std::string& tempPath)>& produce);
