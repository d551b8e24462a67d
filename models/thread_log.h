#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <meshcsg/LogManager.h>

// What the library logs on this thread while the object lives, as UTF-8
// (the library hands its texts over in the GBK code page). Other threads'
// messages, which the host's one logger hands to every listener, are left
// out. A LogManager is made for the purpose when the host has none.
class ThreadLog : public LogListener {
public:
    ThreadLog();
    ~ThreadLog() override;
    ThreadLog(const ThreadLog&) = delete;
    ThreadLog& operator=(const ThreadLog&) = delete;

    void messageLogged(const std::string& text, int level, bool flag) override;
    // The messages joined by "; ".
    std::string joined() const;

    // Keeps a LogManager for the listeners of several threads; made (when
    // the host has none) before any ThreadLog and dropped after the last.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::unique_ptr<LogManager> mOwned;
    };

private:
    std::thread::id mThread;
    std::vector<std::string> mMessages;
};
