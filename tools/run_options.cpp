/*
 * Registers shared command-line options and converts what was typed. The options are bound to the
 * caller's variables by reference, so those must outlive the parsing. ResolveReadOptions belongs
 * after it, because the memory limit stays text until ParseMemorySize turns it into bytes.
 */
#include "run_options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

void AddReadOptions(CLI::App& c, ReadOptions& o)
{
    c.add_option("--merge-distance", o.mergeDistance,
                 "merge positions closer than D, in the file's units, before placement and the checks (closes "
                 "gaps of rounding noise; an open operand's refusal names the D that would close it)");
    c.add_option("--max-memory", o.maxMemoryText,
                 "memory the file parser may use per file, as 2G, 512M or bytes (default: from the file's size)");
}

void AddResultOptions(CLI::App& c, bool& strict, bool& progress, CLI::Option* force)
{
    c.add_flag("--strict", strict,
               "exit 2, writing nothing, when an operand needed a repair or the result is not a sound solid (open, "
               "non-manifold, inconsistently oriented, crossing itself)")
        ->excludes(force);
    c.add_flag("--progress", progress, "show the progress line from the start (else only after about a second)");
}

bool ParseMemorySize(const std::string& text, uint64_t* bytes)
{
    // strtod would also take leading spaces, a sign, "inf" or "nan"; asking for a digit first
    // rules these out, and ".5G" with them.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    char* end = nullptr;
    errno = 0;
    const double number = std::strtod(text.c_str(), &end);
    if (errno == ERANGE || !std::isfinite(number))
        return false;
    std::string unit(end);
    for (char& ch : unit)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    // "512MB" leaves "mb", which becomes "m"; a lone "b" stays and means bytes.
    if (unit.size() > 1 && unit.back() == 'b')
        unit.pop_back();
    double scale = 1.0;
    if (unit == "k")
        scale = 1024.0;
    else if (unit == "m")
        scale = 1024.0 * 1024.0;
    else if (unit == "g")
        scale = 1024.0 * 1024.0 * 1024.0;
    else if (unit == "t")
        scale = 1024.0 * 1024.0 * 1024.0 * 1024.0;
    else if (!unit.empty() && unit != "b")
        return false;
    const double value = number * scale;
    // The upper bound lies below 2^64, about 1.845e19, so the cast fits. Fractions are cut off
    // after scaling: "1.5k" gives 1536.
    if (!(value >= 1.0) || value > 1.8e19)
        return false;
    *bytes = uint64_t(value);
    return true;
}

std::string ResolveReadOptions(ReadOptions& o)
{
    if (!std::isfinite(o.mergeDistance) || o.mergeDistance < 0.0)
        return "--merge-distance: expected a distance of 0 or more";
    // Without the option maxMemory keeps its value. A typed size cannot come out as 0, which
    // stands for the derived limit, since values below 1 are refused.
    if (!o.maxMemoryText.empty() && !ParseMemorySize(o.maxMemoryText, &o.maxMemory))
        return "--max-memory: expected a size such as 2G, 512M or a number of bytes, got '" + o.maxMemoryText + "'";
    return std::string();
}
