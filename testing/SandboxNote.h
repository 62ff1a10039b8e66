#pragma once
// The line a run shows when its sandbox lacks something, so that it is never silent.

#include "base/Text.h"
#include "testing/ProcessRunner.h"

namespace korvane {

// "Sandbox: " and what is missing, or empty when every protection is in place.
Text SandboxNote(const SandboxInfo& info, const SandboxSettings& settings, const std::string& unknownUser = {});

}  // namespace korvane
