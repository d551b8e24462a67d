#pragma once

// The library's diagnostics of one call, as UTF-8 text.
//
// The library writes each diagnostic through the host's LogManager in the
// GBK code page. The module owns the LogManager (when no other exists) and one
// listener; a LogCapture on a thread collects every message logged on that
// thread while it lives. The library logs on the calling thread, so calls
// running side by side on several threads each see only their own messages.

#include <string>
#include <vector>

// Creates the module's LogManager and listener once; safe to call again.
void InstallLogListener();

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The messages logged on this thread since construction, in UTF-8.
    const std::vector<std::string>& Messages() const { return mMessages; }
    // Every message, one per line.
    std::string Joined() const;

    // Called by the listener.
    void Add(const std::string& gbk);

private:
    LogCapture* mOuter;
    std::vector<std::string> mMessages;
};

// UTF-8 text of GBK bytes; bytes that are no GBK character become '?'.
std::string GbkToUtf8(const std::string& gbk);
