#include "support/text.h"
// Placeholder until the utilities land.
bool scrambleStart(std::string&) { return true; }
