/*
 * Entry point of roster: answers the help option, takes the DOS command tail and refuses unless it
 * starts with an asterisk and yields a nonzero function code, then reads the configuration and
 * runs that operation before ENDRUN.
 */
#include <cstdio>

#include "roster/roster.h"
#include "support/colour.h"
#include "support/console.h"
#include "support/drives.h"
#include "support/program.h"

namespace {
const char* const help =
    "Usage: roster '*N'\n"
    "Keeps the user accounts of the Tarvik suite in \\TARVIK\\USER.ACT. The suite's menu\n"
    "(tarvik) starts it in \\TARVIK of the home drive with an asterisk and a number:\n"
    "  *1  add a user                  *4  compact USER.ACT\n"
    "  *2  edit a user                 *5  list the passwords due for change\n"
    "  *3  delete a user\n"
    "Started any other way it refuses. See tarvik(1) for the settings.\n";
}  // namespace

int main(int argc, char** argv) {
  helpOption(argc, argv, "roster", help);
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
  // A configuration problem is reported on standard error, and the run ends through ENDRUN without
  // running any operation.
  if (!READCFG(problem)) {
    std::fprintf(stderr, "ROSTER: %s. Nothing was done.\n", problem.c_str());
    std::fflush(stderr);
    ENDRUN();
  }
  SETBLINK(0);
  RUNOP(functionCode);
  ENDRUN();
}
