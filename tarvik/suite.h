// The suite's files as the front door knows them: where they are, how long
// their records are, and the names the compactions use while they run.
#pragma once
#include <cstdint>
#include <string>

#include "dummy/audit.h"
#include "roster/userrec.h"
#include "sweeper/sweeper.h"

// Data files in \TARVIK of the home drive, with their record lengths.
struct DataFile {
  const char* name;  // below \TARVIK
  std::int64_t recordLength;
};
inline constexpr DataFile dataFiles[] = {
    {"USER.ACT", userRecLen},         {"AUDIT.ACT", auditRecLen},
    {"WORDS.DAT", 4},                 {"EMPLOYEE.DAT", employeeRecLen},
    {"ACCOUNT.DAT", accountRecLen},   {"MAIL\\MAIL.NDX", mailIndexRecLen},
    {"MAIL\\MAIL.DAT", mailTextRecLen},
};

// Names a compaction gives a file, or the file it builds, while it runs
// (ROSTER's PACKUSER, SWEEPER's tasks 2 to 6). One of them left behind means
// a run was interrupted: the records may be there and nowhere else.
struct ScratchFile {
  const char* name;  // below \TARVIK
  const char* of;    // the file being compacted
};
inline constexpr ScratchFile scratchFiles[] = {
    {"USER.BAK", "USER.ACT"},         {"USER.$$$", "USER.ACT"},         {"EMPLOYEE.$$$", "EMPLOYEE.DAT"},
    {"ACCOUNT.$$$", "ACCOUNT.DAT"},   {"AUDIT.$$$", "AUDIT.ACT"},       {"MAIL\\MAIL.$$$", "MAIL\\MAIL.NDX"},
    {"MAIL\\MAIL.OLD", "MAIL\\MAIL.DAT"},
};

// GENPWD draws from the first 1000 words.
constexpr std::int64_t wordsNeeded = 1000;
