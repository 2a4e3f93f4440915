#include "platform/startup.h"
// Placeholder until the PC model lands.
bool platform::pcStart(std::string&) { return true; }
