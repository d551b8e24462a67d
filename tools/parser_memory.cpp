#include "parser_memory.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define MESHCSG_TOOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MESHCSG_TOOL_ASAN 1
#endif
#endif

uint64_t ParserInputBytes(const std::string& path, const std::string& ext, uint64_t fileSize)
{
    if (ext != "gltf" || fileSize > (64u << 20))
        return fileSize;
    // The buffers are named by "uri" strings; those that are not data: URIs
    // are files relative to the .gltf. A plain text scan is enough to add
    // up their sizes.
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    uint64_t total = fileSize;
    for (size_t at = text.find("\"uri\""); at != std::string::npos; at = text.find("\"uri\"", at + 5)) {
        const size_t open = text.find('"', text.find(':', at + 5));
        const size_t close = open == std::string::npos ? open : text.find('"', open + 1);
        if (close == std::string::npos)
            break;
        const std::string uri = text.substr(open + 1, close - open - 1);
        struct stat st;
        if (uri.rfind("data:", 0) != 0 && uri.find("..") == std::string::npos &&
            ::stat((dir + uri).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            total += uint64_t(st.st_size);
    }
    return total;
}

uint64_t ParserMemoryLimit(uint64_t inputBytes, const std::string& ext, uint64_t explicitLimit)
{
    if (explicitLimit != 0)
        return explicitLimit;
    const uint64_t base = uint64_t(1) << 30;
    const uint64_t perByte = ext == "3mf" ? 256 : 64;
    if (inputBytes > (UINT64_MAX - base) / perByte)
        return UINT64_MAX;
    return base + inputBytes * perByte;
}

bool LimitThisProcessMemory(uint64_t limit)
{
#ifdef MESHCSG_TOOL_ASAN
    (void)limit;
    return false;
#else
    // What is mapped already (the parent's meshes among it) stays; the
    // limit is on what the parse adds.
    // Read with plain system calls: this runs in a child forked from a
    // process that may have other threads.
    uint64_t pages = 0;
    const int fd = ::open("/proc/self/statm", O_RDONLY);
    if (fd >= 0) {
        char text[64];
        const ssize_t n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
            pages = pages * 10 + uint64_t(text[i] - '0');
    }
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const uint64_t mapped = pages * uint64_t(pageSize > 0 ? pageSize : 4096);
    const uint64_t total = limit > RLIM_INFINITY - mapped ? RLIM_INFINITY : mapped + limit;
    rlimit as{rlim_t(total), rlim_t(total)};
    return ::setrlimit(RLIMIT_AS, &as) == 0;
#endif
}

std::string MemoryText(uint64_t bytes)
{
    const char* units[] = {"bytes", "kB", "MB", "GB", "TB"};
    double value = double(bytes);
    int unit = 0;
    while (value >= 1024.0 && unit < 4) {
        value /= 1024.0;
        ++unit;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, unit == 0 ? "%.0f %s" : "%.3g %s", value, units[unit]);
    return buf;
}
