/*
 * Converts GBK bytes to UTF-8 through iconv, at most 256 output bytes at a time.
 */
#include "gbk_text.h"

#include <cerrno>

#include <iconv.h>

std::string GbkToUtf8(const std::string& gbk)
{
    iconv_t cd = iconv_open("UTF-8", "GBK");
    // Without a converter the text comes back unconverted.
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
        // E2BIG only means buf is full, so the loop goes on with the rest.
        if (rc == (size_t)-1 && errno != E2BIG) {
            out += '?';
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}
