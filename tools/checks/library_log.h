#pragma once

#include <memory>
#include <string>
#include <vector>

#include <meshcsg/LogManager.h>

#include "gbk_text.h"

// Collects what the library logs on this thread while the object lives. The
// library hands its texts to the host's LogManager in the GBK code page; they
// are kept as UTF-8. One listener serves the whole process and routes each
// message to the innermost LibraryLog of the thread that logged it, so calls
// running side by side on several threads each see only their own messages.
// Creates the LogManager when none exists yet (the tool or the Python module
// is the host); it then lives as long as the process.
class LibraryLog {
public:
    LibraryLog();
    ~LibraryLog();
    LibraryLog(const LibraryLog&) = delete;
    LibraryLog& operator=(const LibraryLog&) = delete;

    void add(const std::string& gbk);
    const std::vector<std::string>& messages() const { return mMessages; }
    // The messages joined by "; ", for an error line.
    std::string joined() const;

private:
    LibraryLog* mOuter;
    std::vector<std::string> mMessages;
};

