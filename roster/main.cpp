#include <cstdio>

#include "roster/roster.h"
#include "support/colour.h"
#include "support/console.h"
#include "support/drives.h"
#include "support/program.h"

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
    ENDRUN();
  }
  SETBLINK(0);
  RUNOP(functionCode);
  ENDRUN();
}
