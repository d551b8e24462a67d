/*
 * Reports the current stage and the seconds elapsed on stderr, from the caller's thread and a
 * background one. stage(), finish() and run() share their state under mMutex, and show() expects
 * it to be held. finish() may be called early; the destructor calls it again without harm.
 */
#include "progress_line.h"

#include <cstdio>

#include <unistd.h>

ProgressLine::ProgressLine(bool fromStart)
    : mQuietFor(fromStart ? Clock::duration::zero() : std::chrono::seconds(1)), mTerminal(::isatty(2) == 1)
{
    mThread = std::thread([this] { run(); });
}

ProgressLine::~ProgressLine() { finish(); }

void ProgressLine::stage(const std::string& what)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mStop)
        return;
    mStage = what;
    // If the quiet time is not over, run() shows the stage at a later wake-up.
    mShown = false;
    if (Clock::now() - mStart >= mQuietFor)
        show(false);
}

void ProgressLine::finish()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mStop)
            return;
        mStop = true;
        if (mLineOpen) {
            std::fputs("\r\033[K", stderr);
            std::fflush(stderr);
            mLineOpen = false;
        }
    }
    // The lock is released by now, as run() needs it to see mStop and let the join return.
    mWake.notify_all();
    if (mThread.joinable())
        mThread.join();
}

void ProgressLine::run()
{
    std::unique_lock<std::mutex> lock(mMutex);
    while (!mStop) {
        mWake.wait_for(lock, std::chrono::milliseconds(250));
        if (mStop || Clock::now() - mStart < mQuietFor || mStage.empty())
            continue;
        // A terminal's line shows the time going on; a log gets each stage once.
        if (!mShown || mTerminal)
            show(mShown);
    }
}

void ProgressLine::show(bool again)
{
    const double seconds = std::chrono::duration<double>(Clock::now() - mStart).count();
    if (mTerminal) {
        std::fprintf(stderr, "\r\033[Kmeshcsg: %.0f s: %s", seconds, mStage.c_str());
        mLineOpen = true;
    } else if (!again) {
        std::fprintf(stderr, "meshcsg: %.1f s: %s\n", seconds, mStage.c_str());
    }
    std::fflush(stderr);
    mShown = true;
}
