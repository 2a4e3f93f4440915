// tarvik: the suite's front door. Each command is one routine; they share
// the home drive (the drive current at start) and the output format.
#pragma once
#include <cstdint>
#include <string>

enum class Format { Table, Csv, Json };

// The home drive letter and the full DOS path of a name in its \TARVIK.
std::string homeLetter();
std::string suitePath(const std::string& name);
bool suiteExists();  // \TARVIK is a directory on the home drive

// Each answers the exit status.
int INITSUIT();
int LISTUSER(Format format);
int LISTAUDT(Format format);
int LISTDUE(Format format);
int CHECKSUI();
int RUNMENU();

// Reads a whole file of \TARVIK; false when it cannot be read (missing
// included), with the DOS error in err (2 for a missing file).
bool readSuiteFile(const std::string& name, std::string& bytes, std::int16_t& err);
