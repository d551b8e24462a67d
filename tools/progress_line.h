#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// What a long run is doing, on standard error: nothing for a run that ends
// within about a second; after that the current stage ("reading a.obj",
// "checking a.obj", "Boolean of a.obj and b.obj", "conforming pass",
// "writing out.obj") with the time since the start. On a terminal one line
// is rewritten in place every second and cleared at the end; elsewhere (a
// log, a pipe) each stage gets one line of its own.
class ProgressLine {
public:
    // With `fromStart` every stage shows at once.
    explicit ProgressLine(bool fromStart);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void stage(const std::string& what);
    // Ends the line before the run prints its summary; later stages are not shown.
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    void run();
    void show(bool again);  // with mMutex held

    const Clock::time_point mStart = Clock::now();
    const Clock::duration mQuietFor;
    const bool mTerminal;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::string mStage;
    bool mShown = true;      // the current stage has been shown (nothing to show yet)
    bool mLineOpen = false;  // a terminal line waits to be cleared
    bool mStop = false;
    std::thread mThread;
};
