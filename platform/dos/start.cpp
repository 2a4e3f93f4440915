#include "platform/startup.h"
// Placeholder until the drive map lands.
bool platform::dosStart(std::string&) { return true; }
