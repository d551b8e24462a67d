#include "library_log.h"

#include <mutex>

namespace {

thread_local LibraryLog* tCurrent = nullptr;

class ThreadRouter : public LogListener {
public:
    void messageLogged(const std::string& text, int, bool) override
    {
        if (tCurrent)
            tCurrent->add(text);
    }
};

// Makes sure a LogManager exists and that the router listens to it.
void listen()
{
    static std::mutex mutex;
    static std::unique_ptr<LogManager> owned;
    static ThreadRouter router;
    std::lock_guard<std::mutex> lock(mutex);
    if (!LogManager::getSingletonPtr())
        owned = std::make_unique<LogManager>();
    LogManager::getSingleton().addListener(&router);  // once per manager
}

}  // namespace

LibraryLog::LibraryLog() : mOuter(tCurrent)
{
    listen();
    tCurrent = this;
}

LibraryLog::~LibraryLog() { tCurrent = mOuter; }

void LibraryLog::add(const std::string& gbk)
{
    try {
        mMessages.push_back(GbkToUtf8(gbk));
    } catch (...) {
        // Without memory the message is lost, never the call.
    }
}

std::string LibraryLog::joined() const
{
    std::string all;
    for (const std::string& m : mMessages)
        all += (all.empty() ? "" : "; ") + m;
    return all;
}
