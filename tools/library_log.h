#pragma once

#include <memory>
#include <string>
#include <vector>

#include <meshcsg/LogManager.h>

// Collects what the library logs during a run. The library hands its texts
// to the host's LogManager in the GBK code page; they are kept as UTF-8.
// Creates the LogManager when none exists yet (the tool is the host).
class LibraryLog : public LogListener {
public:
    LibraryLog();
    ~LibraryLog() override;
    LibraryLog(const LibraryLog&) = delete;
    LibraryLog& operator=(const LibraryLog&) = delete;

    void messageLogged(const std::string& text, int level, bool flag) override;
    const std::vector<std::string>& messages() const { return mMessages; }
    // The messages joined by "; ", for an error line.
    std::string joined() const;

private:
    std::unique_ptr<LogManager> mOwned;
    std::vector<std::string> mMessages;
};
