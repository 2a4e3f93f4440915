// What the suite's front door needs of the host beyond DOS files and the
// screen: new directories, the host place of a DOS name, other programs,
// and text for Linux tools.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Makes the directory a DOS path names (its parent must exist). err: 0, or
// a DOS error code (5 when something of that name is already there).
void MKDIR(const std::string& path, std::int16_t& err);
// The host path a DOS name leads to; "" when the name leads to no drive.
std::string hostPlace(const std::string& dosName);
// The host directory that holds the running program's file.
std::string programDir();
// Starts a host program in the host directory of the DOS directory dosDir,
// hands it the screen and the terminal and waits for it (see
// platform/pc/child.h). Its exit status, or -1 with a reason.
int runProgram(const std::string& file, const std::vector<std::string>& args, const std::string& dosDir,
               const std::vector<std::string>& extraEnv, const std::string& errFile, std::string& problem);
// Code page 437 text as UTF-8, each byte as the glyph the screen shows.
std::string utf8Text(const std::string& cp437);
