#pragma once

#include <cstdint>
#include <string>

// Formats whose header announces how many elements follow (PLY, binary
// STL): the least number of bytes those elements take, against what the
// file holds. A header that asks for more is refused before the file parser
// allocates for it: one such line can ask for gigabytes from a file of a
// few hundred bytes.
// Throws ToolError("cannot read: ...") naming `path`; other formats, and
// headers this check does not understand, pass (the parser judges them).
void CheckDeclaredCounts(const std::string& path, const std::string& lowerExtension, uint64_t fileSize);
