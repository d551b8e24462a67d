#include "thread_log.h"

#include <cerrno>

#include <iconv.h>

namespace {

std::string fromGbk(const std::string& gbk)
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
        const size_t rc = iconv(cd, &in, &inLeft, &o, &oLeft);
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

}  // namespace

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
    if (LogManager* log = LogManager::getSingletonPtr())
        log->removeListener(this);
}

void ThreadLog::messageLogged(const std::string& text, int, bool)
{
    if (std::this_thread::get_id() == mThread)
        mMessages.push_back(fromGbk(text));
}

std::string ThreadLog::joined() const
{
    std::string all;
    for (const std::string& m : mMessages)
        all += (all.empty() ? "" : "; ") + m;
    return all;
}
