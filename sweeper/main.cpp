// SWEEPER: the suite's housekeeping. The menu starts it with "*" and a task
// number; it carries out that one task and ends.
#include <cstdint>
#include <string>

#include "support/colour.h"
#include "support/console.h"
#include "support/drives.h"
#include "support/files.h"
#include "support/program.h"
#include "support/sysconfig.h"
#include "sweeper/sweeper.h"

namespace {

const char* const help =
    "Usage: sweeper '*N'\n"
    "The Tarvik suite's housekeeping. The suite's menu (tarvik) starts it in \\TARVIK of\n"
    "the home drive with an asterisk and a task number:\n"
    "  *1  scrub the free space of every drive    *4  compact EMPLOYEE.DAT\n"
    "  *2  compact the mail files                 *5  compact ACCOUNT.DAT\n"
    "  *3  compact USER.ACT                       *6  trim AUDIT.ACT\n"
    "Started any other way it refuses. See tarvik(1) for the settings.\n";

std::string homeDrive = " ";
SystemConfig config;
std::int16_t textAttr = 0;  // texts in the scrubbing window

// Items 1 to 15 of TARVIK.V4. SWEEPER leaves the file with normal
// attributes. False when the file is missing or short: nothing is done then.
bool READCFG() {
  GETDRIVE(homeDrive);
  FSETATTR("TARVIK.V4", 0);
  std::string problem;
  const std::string path = homeDrive.substr(0, 1) + ":\\TARVIK\\TARVIK.V4";
  const int status = readConfigItems(path, 15, config, problem);
  FSETATTR("TARVIK.V4", 0);
  if (status != itemOk) {
    if (problem.empty()) problem = path + ": " + itemStatusText(status);
    NOTE(problem + "; nothing done");
    return false;
  }
  MAKEATTR(config.textFg, config.windowBg, textAttr);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  helpOption(argc, argv, "sweeper", help);
  const std::string tail = dosTail(programStart(argc, argv));
  cursorVisible(false);
  const std::int16_t task = tailNumber(tail, 6);
  if (tail.empty() || tail[0] != '*' || task == 0) {
    showRefusal();
    programEnd(0);
  }
  if (!READCFG()) programEnd(0);
  SETBLINK(0);
  switch (task) {
    case 1: SCRUB(homeDrive, config.windowFg, config.windowBg, textAttr, config.fastVideo); break;
    case 2: MAILPACK(homeDrive); break;
    case 3: USERPACK(); break;
    case 4: EMPLPACK(); break;
    case 5: ACCTPACK(); break;
    case 6: AUDITCUT(); break;
    default: break;
  }
  programEnd(0);
}
