#pragma once

#include <cstdint>
#include <string>

// The memory limit of the child process that parses a mesh file, so that a
// file asking for more than it can hold stops that child, not the machine.

// Bytes the parser reads for `path`: the file itself (`fileSize`), and for
// a .gltf also the buffer files it names beside it.
uint64_t ParserInputBytes(const std::string& path, const std::string& lowerExtension, uint64_t fileSize);

// The limit: `explicitLimit` when not 0, else derived from the input's size:
// 1 GB and 64 bytes per byte read (256 for .3mf, a zip archive), some ten
// times what the import library takes for honest files of each format.
uint64_t ParserMemoryLimit(uint64_t inputBytes, const std::string& lowerExtension, uint64_t explicitLimit);

// In the child: lets its address space grow by at most `limit` beyond what
// is mapped now. Returns false where that cannot be enforced (builds with
// the address sanitizer, which maps its shadow memory up front).
bool LimitThisProcessMemory(uint64_t limit);

// Bytes as a short text: "1.5 GB", "300 MB", "12 kB", "80 bytes" (binary units).
std::string MemoryText(uint64_t bytes);
