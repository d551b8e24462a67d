/*
 * Starts the built tool as a child process and collects its exit code and output, and gives tests
 * the file and JSON helpers to examine what it did. RunTool sends both output streams to temporary
 * files and reads them with ReadText once the child has ended. The JSON readers search the text
 * instead of parsing it, both through valueStart.
 */
#include "tool_runner.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <algorithm>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

ToolRun RunTool(const std::vector<std::string>& args)
{
    // These are writable arrays because mkstemp puts the chosen name in place of the X characters.
    char outName[] = "/tmp/meshcsg-test-out-XXXXXX";
    char errName[] = "/tmp/meshcsg-test-err-XXXXXX";
    int outFd = mkstemp(outName);
    int errFd = mkstemp(errName);
    if (outFd < 0 || errFd < 0)
        throw std::runtime_error("cannot create capture files");

    // argv must be complete before pointers into its strings are taken, and must outlive the
    // spawn; later growth could move the strings.
    std::vector<std::string> argv{MESHCSG_TOOL_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With files in place of pipes the child cannot block on a full pipe, so the parent may wait
    // first and read afterwards.
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    pid_t pid = 0;
    ToolRun run;
    if (posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, cargv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal is reported as a shell would: SIGTERM (15) gives 143. If the
        // spawn fails, exitCode keeps its initial -1.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(outFd);
    close(errFd);
    run.out = ReadText(outName);
    run.err = ReadText(errName);
    unlink(outName);
    unlink(errName);
    return run;
}

ScratchDir::ScratchDir()
{
    char name[] = "/tmp/meshcsg-tool-test-XXXXXX";
    if (!mkdtemp(name))
        throw std::runtime_error("cannot create a scratch directory");
    mPath = name;
}

ScratchDir::~ScratchDir()
{
    std::error_code ec;
    // Gives the owner access again in case a test made the directory read-only, which would stop
    // its entries from being removed. Errors go to ec, as a destructor must not throw.
    fs::permissions(mPath, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(mPath, ec);
}

std::vector<std::string> ScratchDir::entries() const
{
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(mPath))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

namespace {

// Returns the offset just past the colon, or npos. It matches compact JSON only, with no space
// around the colon. The 3 covers two quotes and the colon: key "ms" found at 10 has its value at
// 10 + 2 + 3 = 15.
size_t valueStart(const std::string& json, const std::string& object, const std::string& key)
{
    size_t from = 0;
    if (!object.empty()) {
        from = json.find("\"" + object + "\":{");
        if (from == std::string::npos)
            return std::string::npos;
    }
    size_t at = json.find("\"" + key + "\":", from);
    return at == std::string::npos ? at : at + key.size() + 3;
}

}  // namespace

double JsonNumber(const std::string& json, const std::string& object, const std::string& key)
{
    size_t at = valueStart(json, object, key);
    if (at == std::string::npos)
        return std::nan("");
    // strtod stops at the comma or brace after the number; a value that is no number, such as
    // null, reads as 0, unlike an absent key.
    return std::strtod(json.c_str() + at, nullptr);
}

bool JsonBool(const std::string& json, const std::string& object, const std::string& key)
{
    size_t at = valueStart(json, object, key);
    if (at == std::string::npos)
        throw std::runtime_error("no key " + key + " in " + json);
    return json.compare(at, 4, "true") == 0;
}
