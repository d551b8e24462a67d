/*
 * Keeps a process-wide atomic pointer to one manager, claimed at construction and released at
 * destruction, and fans messages out to the listeners, whose list a per-manager mutex guards.
 */
#include <meshcsg/LogManager.h>

#include <algorithm>
#include <atomic>

namespace {
std::atomic<LogManager*> gInstance{nullptr};
}

LogManager::LogManager()
{
    LogManager* expected = nullptr;
    // The first manager created becomes the singleton; a second one is an
    // ordinary object that nobody reaches through getSingletonPtr().
    gInstance.compare_exchange_strong(expected, this);
}

LogManager::~LogManager()
{
    // The exchange clears the pointer only if it names this object, so destroying a second manager
    // leaves the singleton in place.
    LogManager* self = this;
    gInstance.compare_exchange_strong(self, nullptr);
}

LogManager* LogManager::getSingletonPtr() { return gInstance.load(); }

LogManager& LogManager::getSingleton() { return *gInstance.load(); }

void LogManager::logMessage(const std::string& text, int level, bool flag)
{
    // Listeners are called from a copy, after the lock is released: one that logs from its
    // callback would otherwise lock the non-recursive mutex twice.
    std::vector<LogListener*> listeners;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        listeners = mListeners;
    }
    for (LogListener* l : listeners)
        l->messageLogged(text, level, flag);
}

void LogManager::addListener(LogListener* listener)
{
    if (!listener)
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    if (std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

void LogManager::removeListener(LogListener* listener)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
}
