#pragma once

#include "core/plan/ExecutionStep.h"
#include "execution/operations/PlannedOperation.h"

#include <vector>

namespace quorvelle {

// Merges a file's execution steps into as few tool calls as possible: consecutive resize and convert
// steps become one ImageMagick call, followed by the MozJPEG or JPEG XL encode of its conversion; a
// JPEG XL encode that would be decoded again at once is dropped with the decode. Pure.
std::vector<PlannedOperation> planOperations(const std::vector<ExecutionStep>& steps);

} // namespace quorvelle
