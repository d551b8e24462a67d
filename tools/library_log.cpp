/*
 * Listens on the LogManager singleton for as long as the object lives, turns each text it is
 * handed into UTF-8 and keeps the texts in order of arrival.
 */
#include "library_log.h"

#include <cerrno>

#include <iconv.h>

namespace {

// GBK to UTF-8; bytes iconv cannot convert become '?'.
std::string gbkToUtf8(const std::string& gbk)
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
        // E2BIG only means that buf is full, so the loop goes on with it emptied; any other error
        // costs one input byte, which keeps the loop moving.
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

LibraryLog::LibraryLog()
{
    if (!LogManager::getSingletonPtr())
        mOwned = std::make_unique<LogManager>();
    LogManager::getSingleton().addListener(this);
}

LibraryLog::~LibraryLog()
{
    // mOwned is destroyed after this body, so a LogManager created by the constructor still exists
    // now.
    if (LogManager* log = LogManager::getSingletonPtr())
        log->removeListener(this);
}

void LibraryLog::messageLogged(const std::string& text, int, bool) { mMessages.push_back(gbkToUtf8(text)); }

std::string LibraryLog::joined() const
{
    std::string all;
    for (const std::string& m : mMessages)
        all += (all.empty() ? "" : "; ") + m;
    return all;
}
