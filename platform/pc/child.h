// Another program of the suite started from this one: it gets the screen
// as video memory holds it now (TARVIK_VIDEO) and the terminal while it runs.
#pragma once
#include <string>
#include <vector>

namespace platform::pc {

// Starts file with args (argv[1] on) in the host directory dir, with the
// extra environment entries ("NAME=VALUE"), and waits for it. Its standard
// error goes to errFile when that is not empty. Answers its exit status
// (128 + signal when a signal ended it), or -1 with a reason when it could
// not be started.
//
// In a headless run the n-th program started this way (counting from 1)
// takes its keys from TARVIK_KEYS_n (none when unset) and, when this run
// saves its screen to FILE, saves its own to FILE-n (snaps FILE-n.1, ...).
int runChild(const std::string& file, const std::vector<std::string>& args, const std::string& dir,
             const std::vector<std::string>& extraEnv, const std::string& errFile, std::string& problem);

}  // namespace platform::pc
