// Host settings: the environment and the system-wide settings file.
//
// The settings file holds NAME=VALUE lines for the settings a site fixes for
// every user (the drives, the DOS PATH and COMSPEC, the password key and
// mask, the adapter). The environment overrides the file, except in a
// secure-execution run (set-user-ID or set-group-ID), where only the file
// counts and no other TARVIK_ setting is taken from the environment: the
// user who starts such a run must not choose what it writes, where, or when
// it says it happened.
#pragma once
#include <string>

namespace platform {

// The file's path fixed at build time.
extern const char* const builtSettingsFile;

// The settings file this run reads: the built path, or TARVIK_CONF when set
// in a run that is not a secure-execution run (for tests and trials).
std::string settingsFile();

// Reads the settings file once. False with a reason naming the file and the
// line when a line is malformed or the file exists but cannot be read. A
// missing file holds no settings.
bool settingsStart(std::string& problem);

// The value of a host setting, or nullptr when it is not set. Later calls
// give the same pointer.
const char* setting(const std::string& name);

// Where the value of a setting came from, to put before a message about it:
// "/etc/tarvik.conf, line 3: " for the file, "" for the environment.
std::string settingSource(const std::string& name);

// True in a secure-execution run.
bool secureRun();

// Forgets what was read, so that a test can read another file.
void resetSettingsForTests();

}  // namespace platform
