#pragma once

#include <stdexcept>
#include <string>

// A failure the tool reports to its user as one line and a non-zero exit:
// the file (or command) it concerns and what went wrong with it. Thrown only
// inside the tool; the library itself never throws.
class ToolError : public std::runtime_error {
public:
    ToolError(const std::string& subject, const std::string& fault)
        : std::runtime_error(subject.empty() ? fault : subject + ": " + fault)
    {
    }
};
