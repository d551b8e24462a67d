#include "atomic_write.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include "tool_error.h"

namespace fs = std::filesystem;

namespace {

std::string errnoText(int err) { return std::strerror(err); }

// Flushes a file or directory to disk; false (with errno set) on failure.
bool syncPath(const fs::path& p, bool directory)
{
    int fd = ::open(p.c_str(), directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0)
        return false;
    int rc = ::fsync(fd);
    int err = errno;
    ::close(fd);
    errno = err;
    return rc == 0;
}

// Holds back SIGINT, SIGTERM and SIGHUP for its lifetime; a signal that
// came meanwhile is delivered when it ends.
class SignalHold {
public:
    SignalHold()
    {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGHUP);
        sigprocmask(SIG_BLOCK, &set, &mOld);
    }
    ~SignalHold() { sigprocmask(SIG_SETMASK, &mOld, nullptr); }
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

private:
    sigset_t mOld;
};

void removeQuietly(const fs::path& dir)
{
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

void WriteAtomically(const std::string& target, const std::function<void(const std::string& tempPath)>& produce)
{
    const fs::path out(target);
    if (out.filename().empty())
        throw ToolError(target, "cannot write: the path names no file");
    const fs::path parent = out.has_parent_path() ? out.parent_path() : fs::path(".");

    std::error_code ec;
    if (fs::is_directory(out, ec))
        throw ToolError(target, "cannot write: it is a directory");
    if (!fs::is_directory(parent, ec))
        throw ToolError(target, "cannot write: directory " + parent.string() + " does not exist");

    // Ctrl-C, a hang-up or a polite kill while the files are being written
    // waits until they are renamed into place or removed again, so that such
    // an interrupt leaves no temporary directory behind.
    SignalHold hold;

    std::string templ = (parent / ("." + out.filename().string() + ".tmp-XXXXXX")).string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data()))
        throw ToolError(target, "cannot write: " + errnoText(errno));
    const fs::path tmpDir(buf.data());
    const fs::path tmpMain = tmpDir / out.filename();

    try {
        produce(tmpMain.string());
        if (!fs::is_regular_file(tmpMain, ec))
            throw ToolError(target, "cannot write: the writer produced no file");

        // Companion files first, so that the main file never names one that
        // is not there yet.
        std::vector<fs::path> files;
        for (const fs::directory_entry& e : fs::directory_iterator(tmpDir))
            if (e.path().filename() != out.filename())
                files.push_back(e.path());
        files.push_back(tmpMain);

        for (const fs::path& f : files)
            if (!syncPath(f, false))
                throw ToolError(target, "cannot write: " + errnoText(errno));
        for (const fs::path& f : files)
            if (::rename(f.c_str(), (parent / f.filename()).c_str()) != 0)
                throw ToolError(target, "cannot write: " + errnoText(errno));
        syncPath(parent, true);  // best effort: the rename is already visible
        removeQuietly(tmpDir);
    } catch (const ToolError&) {
        removeQuietly(tmpDir);
        throw;
    } catch (const std::exception& e) {
        removeQuietly(tmpDir);
        throw ToolError(target, std::string("cannot write: ") + e.what());
    }
}
