#pragma once

#include "tool_error.h"

// A run that --strict refuses: an operand needed a repair, or the result is
// not a sound solid. Reported like any ToolError, with its own exit code.
class StrictRefusal : public ToolError {
public:
    using ToolError::ToolError;
};
