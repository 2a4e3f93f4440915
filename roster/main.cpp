#include <cstdio>

#include "roster/roster.h"
#include "support/colour.h"
#include "support/console.h"
#include "support/drives.h"
#include "support/program.h"

namespace {
[[noreturn]] void endRun() {
  SETDRIVE(homeDrive);
  std::int16_t err = 0;
  SETDIR("\\TARVIK", err);
  programEnd(0);
}
}  // namespace

int main(int argc, char** argv) {
  const std::string tail = dosTail(programStart(argc, argv));
  conLocate(1, 1);
  cursorVisible(false);

  functionCode = tailNumber(tail, 5);
  if (tail.empty() || tail[0] != '*' || functionCode == 0) {
    showRefusal();
    programEnd(0);
  }

  FILLSHAD();
  std::string problem;
  if (!READCFG(problem)) {
    std::fprintf(stderr, "ROSTER: %s. Nothing was done.\n", problem.c_str());
    std::fflush(stderr);
    endRun();
  }
  SETBLINK(0);
  RUNOP(functionCode);
  endRun();
}
