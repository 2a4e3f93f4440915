// tarvik: the suite's front door on Linux. Alone it shows the suite's menu;
// with a command it sets up, lists or checks the suite's files.
#include <cstdio>
#include <cstring>
#include <string>

#include "support/drives.h"
#include "support/program.h"
#include "tarvik/tarvik.h"

namespace {

const char* const help =
    "Usage: tarvik [COMMAND] [--csv | --json]\n"
    "The Tarvik suite's front door. The suite keeps its files in \\TARVIK of the home\n"
    "drive, the drive the programs start on (see TARVIK_DRIVES in tarvik(1)).\n"
    "\n"
    "Commands:\n"
    "  (none)   the suite's menu: start ROSTER's operations, SWEEPER's tasks or the\n"
    "           shell guard DUMMY; on drive C: a missing \\TARVIK is set up first\n"
    "  init     make \\TARVIK and \\TARVIK\\MAIL with a starter TARVIK.V4, WORDS.DAT\n"
    "           and TARVIK.HLP; files that exist are left alone\n"
    "  users    list the user accounts of USER.ACT (never a password)\n"
    "  audit    list the entries of the audit log AUDIT.ACT\n"
    "  due      list the users whose password change is due; status 1 when any is\n"
    "  check    read every suite file and report what is wrong; status 1 when\n"
    "           anything is\n"
    "\n"
    "Options:\n"
    "  --csv    users, audit, due: comma-separated values with a header line\n"
    "  --json   users, audit, due: one JSON object per line\n"
    "  --help   this text\n"
    "  --version\n"
    "\n"
    "Exit status: 0 done; 1 as said above, or the suite's files cannot be read;\n"
    "2 a wrong command line or setting.\n";

// Every command-line fault ends here with exit status 2.
int usage(const std::string& problem) {
  std::fprintf(stderr, "tarvik: %s\nTry 'tarvik --help'.\n", problem.c_str());
  return 2;
}

}  // namespace

// The letter is read once, on the first call, and kept: later drive changes, such as SCRUB moving
// between drives, do not change it. GETDRIVE fills the one-blank string and resize(1) keeps just
// the letter.
std::string homeLetter() {
  static std::string drive;
  if (drive.empty()) {
    drive = " ";
    GETDRIVE(drive);
    drive.resize(1);
  }
  return drive;
}

// With home drive C, "MAIL" gives C:\TARVIK\MAIL and an empty name gives C:\TARVIK itself.
std::string suitePath(const std::string& name) {
  return homeLetter() + ":\\TARVIK" + (name.empty() ? "" : "\\" + name);
}

int main(int argc, char** argv) {
  // Called once with the whole command line, and again below with only the program name and the
  // option for each --help or --version the loop meets.
  helpOption(argc, argv, "tarvik", help);
  std::string command;
  Format format = Format::Table;
  bool formatGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "--version") {
      const char* only[] = {argv[0], argv[i]};
      helpOption(2, const_cast<char**>(only), "tarvik", help);
    } else if (arg == "--csv" || arg == "--json") {
      const Format f = arg == "--csv" ? Format::Csv : Format::Json;
      // Repeating the same format is allowed ("--csv --csv"); mixing the two returns status 2.
      if (formatGiven && f != format) return usage("--csv and --json exclude each other");
      format = f;
      formatGiven = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage("unknown option '" + arg + "'");
    } else if (!command.empty()) {
      return usage("one command at a time: '" + command + "' and '" + arg + "'");
    } else {
      command = arg;
    }
  }
  const bool listing = command == "users" || command == "audit" || command == "due";
  if (!listing && command != "" && command != "init" && command != "check")
    return usage("unknown command '" + command + "'");
  // This also rejects a format given with no command at all.
  if (formatGiven && !listing) return usage("--csv and --json go with users, audit and due");

  // Reached only once the command line is known to be valid, so a wrong line returns 2 before
  // this.
  programStart(1, argv);
  int status = 0;
  if (command.empty()) status = RUNMENU();
  else if (command == "init") status = INITSUIT();
  else if (command == "users") status = LISTUSER(format);
  else if (command == "audit") status = LISTAUDT(format);
  else if (command == "due") status = LISTDUE(format);
  else status = CHECKSUI();
  // Output printed by the command is flushed before programEnd gets the status.
  std::fflush(stdout);
  programEnd(status);
}
