/*
 * Collects the library's log messages for one thread, registering a listener on construction and
 * removing it on destruction.
 */
#include "thread_log.h"

#include "gbk_text.h"

ThreadLog::Scope::Scope()
{
    if (!LogManager::getSingletonPtr())
        mOwned = std::make_unique<LogManager>();
}

ThreadLog::Scope::~Scope() = default;

ThreadLog::ThreadLog() : mThread(std::this_thread::get_id())
{
    if (LogManager* log = LogManager::getSingletonPtr())
        log->addListener(this);
}

ThreadLog::~ThreadLog()
{
    // Looked up again, since the manager may have gone meanwhile.
    if (LogManager* log = LogManager::getSingletonPtr())
        log->removeListener(this);
}

void ThreadLog::messageLogged(const std::string& text, int, bool)
{
    // Only the constructing thread appends, so this needs no lock.
    if (std::this_thread::get_id() == mThread)
        mMessages.push_back(GbkToUtf8(text));
}

std::string ThreadLog::joined() const
{
    std::string all;
    for (const std::string& m : mMessages)
        all += (all.empty() ? "" : "; ") + m;
    return all;
}
