// What every program does first and last.
#pragma once
#include <cstdint>
#include <string>

// Checks the host settings and returns the command tail (the arguments
// joined with single blanks). A malformed setting ends the run with status 2
// and a line on standard error, before any file is touched.
std::string programStart(int argc, char** argv);

// The tail as DOS hands it to a program: leading blanks removed, a to z in
// upper case.
std::string dosTail(std::string tail);

// The DOS environment: the host's, except that PATH is the host DOSPATH.
// COMSPEC and PATH also come from the system-wide settings file.
std::string dosEnv(const std::string& name);

// Ends the program: the screen goes where the run wants it (terminal or
// screen file) and the terminal is given back.
[[noreturn]] void programEnd(int status);

// The number after the first character of a command tail: leading blanks
// skipped, the longest decimal prefix read (none reads as 0), rounded to the
// nearest integer with halves to even, 0 when outside 1..highest.
std::int16_t tailNumber(const std::string& tail, std::int16_t highest);

// The refusal of a program not started by the menu: white on black, screen
// cleared, an empty line, then the message on row 2.
void showRefusal();

// The suite's version, as --version reports it.
const char* programVersion();

// Answers a command line that is exactly "--help" or "--version": prints the
// help text (or the name and version) on standard output and ends the run
// with status 0, before anything else is touched. Any other command line is
// left to the program.
void helpOption(int argc, char** argv, const char* name, const char* help);

// True when no key can ever come: the run has neither a terminal nor a key
// script (started by a daemon, cron, or ssh with a command).
bool runUnattended();

// The host path a DOS name leads to, for messages and the system log; ""
// when the name leads nowhere.
std::string hostFileName(const std::string& name);

// The exit status of a run that REBOOT ends (0 unless set here).
void rebootStatus(int status);
