/*
 * Turns UTF-8 diagnostics into GBK and hands them to the host's log. LogFormat prints into a fixed
 * buffer and passes the line to LogText, which looks up the LogManager first and converts only
 * when there is one.
 */
#include "mesh/log.h"

#include <iconv.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include <meshcsg/LogManager.h>

namespace {
constexpr int kLogLevel = 2;
}

std::string Utf8ToGbk(const std::string& utf8)
{
    iconv_t cd = iconv_open("GBK", "UTF-8");
    // Without a converter the UTF-8 bytes are passed on unchanged rather than lost.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return utf8;
    std::string out;
    out.resize(utf8.size() * 2 + 4);
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* dst = &out[0];
    size_t outLeft = out.size();
    while (inLeft > 0) {
        size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
        if (r != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG) {
            size_t used = out.size() - outLeft;
            out.resize(out.size() * 2);
            // Resizing may move the storage, so dst is taken anew, just after the bytes already
            // written.
            dst = &out[used];
            outLeft = out.size() - used;
        } else {
            // Invalid or unmappable byte: mark it and go on with the next one.
            if (outLeft == 0) {
                size_t used = out.size() - outLeft;
                out.resize(out.size() * 2);
                dst = &out[used];
                outLeft = out.size() - used;
            }
            *dst++ = '?';
            --outLeft;
            // Only one byte is skipped, so a three-byte character that GBK lacks gives three
            // marks: its two continuation bytes fail in turn.
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

void LogText(const std::string& utf8)
{
    LogManager* log = LogManager::getSingletonPtr();
    if (!log)
        return;
    try {
        log->logMessage(Utf8ToGbk(utf8), kLogLevel, false);
    } catch (...) {
        // A listener that throws must not unwind through the library.
    }
}

void LogText(const char* utf8) { LogText(std::string(utf8 ? utf8 : "")); }

void LogFormat(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    LogText(line);
}
