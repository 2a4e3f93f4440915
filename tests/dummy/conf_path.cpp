// DUMMY for secure-execution tests: its settings file lies in the build tree.
#include "platform/settings.h"

const char* const platform::builtSettingsFile = TARVIK_CONF_FILE;
