#pragma once

#include <mutex>
#include <string>
#include <vector>

enum LogMessageLevel { LML_TRIVIAL = 1, LML_NORMAL = 2, LML_CRITICAL = 3 };

// Receives every message handed to the LogManager: the text bytes exactly as
// logged (the caller's encoding), the level and the flag.
class LogListener {
public:
    virtual ~LogListener() = default;
    virtual void messageLogged(const std::string& text, int level, bool flag) = 0;
};

// The host's logging singleton. A host creates one LogManager (its lifetime is
// the host's); while none exists getSingletonPtr() returns null. By default it
// writes nothing anywhere: listeners decide where messages go.
class LogManager {
public:
    LogManager();
    ~LogManager();
    LogManager(const LogManager&) = delete;
    LogManager& operator=(const LogManager&) = delete;

    static LogManager* getSingletonPtr();
    // Only valid while a LogManager exists.
    static LogManager& getSingleton();

    void logMessage(const std::string& text, int level = LML_NORMAL, bool flag = false);

    void addListener(LogListener* listener);
    void removeListener(LogListener* listener);

private:
    std::mutex mMutex;
    std::vector<LogListener*> mListeners;
};
