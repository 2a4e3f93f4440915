// Kept alone so that a test program can link its own file path instead.
#include "platform/settings.h"

const char* const platform::builtSettingsFile = TARVIK_CONF_FILE;
