// A scratch file that must not outlive the run: deleted when SIGINT,
// SIGTERM or SIGHUP ends the program, or when it ends while the file is
// still marked. One file at a time.
#pragma once
#include <cstdint>
#include <string>

// Marks name (the entry it leads to now, made or not) as the scratch file.
// err: 0, or the DOS error of the name.
void FSCRMARK(const std::string& name, std::int16_t& err);
// The scratch file is the caller's business again (deleted or kept).
void FSCRDONE();
