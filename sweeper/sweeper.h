// SWEEPER: the housekeeping tasks, one per run.
#pragma once
#include <cstdint>
#include <string>

// Record lengths of the files only SWEEPER touches.
constexpr std::int64_t employeeRecLen = 50;
constexpr std::int64_t accountRecLen = 50;
constexpr std::int64_t mailIndexRecLen = 31;
constexpr std::int64_t mailTextRecLen = 1243;

// The audit log keeps its newest entries beyond this many.
constexpr std::int64_t auditKeep = 4000;

// The tasks. homeDrive is the drive letter SWEEPER started on; tasks 3 to 6
// work in the current directory, task 2 in \TARVIK\MAIL of the home drive.
// Task 1 draws its window in the configured colours; it ends on the home
// drive in \TARVIK.
void SCRUB(const std::string& homeDrive, std::int16_t windowFg, std::int16_t windowBg, std::int16_t textAttr,
           std::int16_t fastVideo);
void MAILPACK(const std::string& homeDrive);  // task 2
void USERPACK();                              // task 3
void EMPLPACK();                              // task 4
void ACCTPACK();                              // task 5
void AUDITCUT();                              // task 6

// A line on standard error, for the cases where a task stops or recovers.
void NOTE(const std::string& text);

// Says on standard error what became of a last record that the file of
// size bytes held only in part (nothing when it holds whole records).
void PARTNOTE(const std::string& name, std::int64_t size, std::int64_t reclen);

// Exactly "DELETED" in the first seven bytes.
bool isDeletedMark(const char* record);
