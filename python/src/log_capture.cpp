#include "log_capture.h"

#include <iconv.h>

#include <cerrno>

#include <meshcsg/LogManager.h>

namespace {

thread_local LogCapture* tCapture = nullptr;

class ThreadRoutingListener : public LogListener {
public:
    void messageLogged(const std::string& text, int, bool) override
    {
        if (tCapture)
            tCapture->Add(text);
    }
};

}  // namespace

void InstallLogListener()
{
    // Both live as long as the process; the interpreter never unloads an
    // extension module.
    static LogManager manager;
    static ThreadRoutingListener listener;
    static const bool installed = [] {
        if (LogManager* log = LogManager::getSingletonPtr())
            log->addListener(&listener);
        return true;
    }();
    (void)installed;
}

LogCapture::LogCapture() : mOuter(tCapture) { tCapture = this; }

LogCapture::~LogCapture() { tCapture = mOuter; }

void LogCapture::Add(const std::string& gbk)
{
    try {
        mMessages.push_back(GbkToUtf8(gbk));
    } catch (...) {
        // Without memory the message is lost, never the call.
    }
}

std::string LogCapture::Joined() const
{
    std::string all;
    for (const std::string& m : mMessages) {
        if (!all.empty())
            all += '\n';
        all += m;
    }
    return all;
}

std::string GbkToUtf8(const std::string& gbk)
{
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return gbk;
    // A GBK character of one or two bytes takes at most three in UTF-8.
    std::string out(gbk.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(gbk.data());
    size_t inLeft = gbk.size();
    char* dst = &out[0];
    size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG || outLeft == 0)
            break;  // cannot happen with the room above; keep what was converted
        // An invalid or incomplete sequence: mark it and go on after its first byte.
        *dst++ = '?';
        --outLeft;
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}
