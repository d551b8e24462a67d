#pragma once

#include <string>

// Hands one diagnostic to the host's LogManager at level 2 with the flag
// false, converted from UTF-8 to the GBK code page (936). Does nothing when
// the host has no LogManager. Never throws.
void LogText(const char* utf8);
void LogText(const std::string& utf8);

// The same for one line made from a printf format of messages.h and its
// arguments (at most 511 bytes; a longer line is cut).
void LogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The GBK bytes of a UTF-8 text; characters GBK lacks become '?'.
std::string Utf8ToGbk(const std::string& utf8);
