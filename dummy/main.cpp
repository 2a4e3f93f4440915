// DUMMY stands in for the command interpreter: it records the attempt in the
// audit log, shows a warning, waits for a key and runs nothing. When the
// suite's directory is missing from PATH it puts the real interpreter back
// and restarts.
#include <cstdint>
#include <cstdio>
#include <string>

#include "dummy/audit.h"
#include "support/clock.h"
#include "support/console.h"
#include "support/drives.h"
#include "support/files.h"
#include "support/input.h"
#include "support/program.h"
#include "support/sysconfig.h"
#include "support/text.h"

namespace {

std::string comSpec;
std::string homeDrive;  // one letter, or empty for the current drive

// Finds the home drive in PATH: the character before the first ":\TARVIK"
// of the upper-cased text. False when PATH does not name the suite's
// directory at all.
bool FINDHOME(const std::string& dosPath, std::string& drive) {
  std::string path = dosPath;
  UPCASE(path);
  const std::size_t p = path.find(":\\TARVIK");
  if (p == std::string::npos) return false;
  // ":\TARVIK" with nothing before it still names the suite's directory;
  // taking it for "missing" would delete the command interpreter. The drive
  // is then the current one, as for any path without a drive letter.
  drive = p == 0 ? std::string() : path.substr(p - 1, 1);
  return true;
}

// Puts OMMAND.COM, the real interpreter kept in the current directory, in
// the place of this program and restarts. Errors are passed over: the
// restart comes in any case. Without an OMMAND.COM to put there, the file
// named by COMSPEC stays: deleting it would leave no interpreter at all.
[[noreturn]] void RESTORE() {
  std::int16_t err = 0;
  if (FEXISTS("OMMAND.COM")) {
    FDELETE(comSpec, err);
    FRENAME("OMMAND.COM", comSpec, err);
  }
  REBOOT();
}

void GOHOME() {
  std::int16_t err = 0;
  if (!homeDrive.empty()) SETDRIVE(homeDrive);
  SETDIR("\\TARVIK", err);
}

// Reads the configuration as the other programs do; none of the values is
// used, and a missing or short file changes nothing that follows.
void READCFG() {
  FSETATTR("TARVIK.V4", 0);
  FSETATTR("TARVIK.BAK", 0);
  std::string drive = homeDrive;
  if (drive.empty()) {
    drive = " ";
    GETDRIVE(drive);
  }
  SystemConfig cfg;
  std::string problem;
  readConfigItems(drive + ":\\TARVIK\\TARVIK.V4", 16, cfg, problem);
  FSETATTR("TARVIK.BAK", attrReadOnly | attrHidden);
  FSETATTR("TARVIK.V4", attrReadOnly | attrHidden);
}

void LOGSHELL() {
  const std::string start = timeText();
  const std::string end = timeText();
  AuditRecord rec;
  rec.entryTag = "";
  rec.subject = "SYSTEM ERROR";
  rec.activity = "Shell Access";
  rec.startTime = auditTime(start);
  rec.endTime = auditTime(end);
  rec.duration = auditElapsed(start, end);
  rec.outcome = "Attempted";
  rec.object = "DOS Shell";
  rec.date = auditDay(dateText());
  GOHOME();
  std::int16_t err = 0;
  auditAppend(auditFileName, auditEntry(rec), err);
  if (err != 0) {
    std::fprintf(stderr, "DUMMY: the entry was not written to %s: %s.\n", auditFileName, auditErrText(err).c_str());
  }
}

void WARNING() {
  conBeep();
  conColor(12, 0);
  conLocate(6, 24);
  conPrint("   WARNING  WARNING  WARNING", true);
  conColor(14, 0);
  conLocate(10, 24);
  conPrint("This is a Tarvik protected area!", true);
  conBeep();
  conColor(12, 0);
  conLocate(25, 28);
  conPrint("Press any key to continue", false);
  conBeep();
  std::int16_t ascii = 0, scan = 0, left = 0, right = 0;
  GETKEY(0, ascii, scan, left, right);
}

}  // namespace

int main(int argc, char** argv) {
  // The command tail is deliberately ignored: nothing given with /C runs.
  programStart(argc, argv);
  conColor(7, 0);
  conCls();
  comSpec = dosEnv("COMSPEC");
  if (!FINDHOME(dosEnv("PATH"), homeDrive)) RESTORE();
  GOHOME();
  READCFG();
  LOGSHELL();
  WARNING();
  conColor(7, 0);
  conCls();
  programEnd(0);
}
