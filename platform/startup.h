// Start-up of the two halves of the platform. Each reads its host settings
// and answers false with a reason when one is malformed.
#pragma once
#include <string>

namespace platform {
bool dosStart(std::string& problem);  // TARVIK_DRIVES, start drive and directories
bool pcStart(std::string& problem);   // TARVIK_ADAPTER, TARVIK_DATE, TARVIK_TIME, TARVIK_KEYS, ...
// True when the run has neither a terminal nor a key script (after pcStart).
bool unattended();
}  // namespace platform
