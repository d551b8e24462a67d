#include "library_log.h"

#include <cerrno>
#include <mutex>

#include <iconv.h>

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

std::string GbkToUtf8(const std::string& gbk)
{
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == (iconv_t)-1)
        return gbk;
    std::string out;
    char* in = const_cast<char*>(gbk.data());
    size_t inLeft = gbk.size();
    char buf[256];
    while (inLeft > 0) {
        char* o = buf;
        size_t oLeft = sizeof buf;
        size_t rc = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buf, size_t(o - buf));
        if (rc == (size_t)-1 && errno != E2BIG) {
            out += '?';
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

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
