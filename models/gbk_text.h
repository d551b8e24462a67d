#pragma once

#include <string>

// UTF-8 text of GBK bytes, the code page in which the library hands its
// messages to the host's log; bytes that are no GBK character become '?'.
std::string GbkToUtf8(const std::string& gbk);
