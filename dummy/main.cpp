// DUMMY stands in for the command interpreter: it records the attempt in the
// audit log and the system log, shows a warning, waits for a key and runs
// nothing. When the suite's directory is missing from PATH it puts the real
// interpreter back and restarts.
#include <pwd.h>
#include <syslog.h>
#include <unistd.h>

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

// Exit statuses: a command asked for is refused as one that could not be
// run, so that callers do not take it for done; a plain shell ends normally.
constexpr int statusRefused = 126;
constexpr int statusShell = 0;

std::string comSpec;
std::string homeDrive;  // one letter, or empty for the current drive

// What the caller asked for.
struct Request {
  bool command = false;  // -c COMMAND or /C COMMAND
  std::string text;      // the command, when one was given
  bool login = false;    // started as a login shell (argv[0] begins with '-')
};
Request request;

// The command a caller asks a shell to run: -c COMMAND as POSIX shells take
// it (also within an option cluster such as -lc), or /C COMMAND as DOS
// callers give it (the rest of the tail, with or without a blank after /C).
// Anything else asks for a shell.
void READARGS(int argc, char** argv, Request& req) {
  req.login = argc > 0 && argv[0] && argv[0][0] == '-';
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") break;
    if (arg.size() >= 2 && arg[0] == '/' && (arg[1] == 'C' || arg[1] == 'c')) {
      req.command = true;
      std::string rest = arg.substr(2);
      for (int k = i + 1; k < argc; ++k) rest += (rest.empty() ? "" : " ") + std::string(argv[k]);
      const std::size_t first = rest.find_first_not_of(' ');
      req.text = first == std::string::npos ? "" : rest.substr(first);
      return;
    }
    if (arg.size() >= 2 && arg[0] == '-' && arg[1] != '-' && arg.find('c') != std::string::npos) {
      req.command = true;
      req.text = i + 1 < argc ? argv[i + 1] : "";
      return;
    }
  }
}

// A value for the system log: quoted, with quotes, backslashes and control
// bytes escaped so that no caller can forge a line, and cut when long.
std::string logValue(const std::string& value) {
  constexpr std::size_t maxLength = 512;
  std::string out = "\"";
  for (std::size_t i = 0; i < value.size() && i < maxLength; ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (value.size() > maxLength) out += "...";
  return out + "\"";
}

// Who and what is behind this run, read at start while the parent is still there.
struct Caller {
  std::string user;
  std::string tty;
  std::string parent;
  long ppid = 0;
};
Caller caller;

void WHOCALLS(Caller& who) {
  const uid_t uid = getuid();
  const passwd* pw = getpwuid(uid);
  who.user = pw && pw->pw_name ? pw->pw_name : "#" + std::to_string(uid);
  who.tty = "none";
  for (int fd = 0; fd <= 2; ++fd) {
    if (const char* name = isatty(fd) ? ttyname(fd) : nullptr) {
      who.tty = name;
      break;
    }
  }
  who.ppid = static_cast<long>(getppid());
  std::string cmdline;
  if (FILE* f = std::fopen(("/proc/" + std::to_string(who.ppid) + "/cmdline").c_str(), "rb")) {
    char buffer[1024];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && cmdline.size() < 4096) cmdline.append(buffer, n);
    std::fclose(f);
  }
  while (!cmdline.empty() && cmdline.back() == '\0') cmdline.pop_back();
  for (char& c : cmdline)
    if (c == '\0') c = ' ';
  who.parent = cmdline;
}

// Sends one line to the system log (facility authpriv), unless
// TARVIK_SYSLOG=0 turns it off.
void SYSLOG(int priority, const std::string& what, const std::string& auditPath) {
  const std::string off = dosEnv("TARVIK_SYSLOG");
  if (off == "0") return;
  std::string line = what + ": user=" + logValue(caller.user) + " uid=" + std::to_string(getuid()) +
                     " euid=" + std::to_string(geteuid()) + " gid=" + std::to_string(getgid()) +
                     " egid=" + std::to_string(getegid()) + " tty=" + logValue(caller.tty) +
                     " ppid=" + std::to_string(caller.ppid) + " parent=" + logValue(caller.parent) +
                     " command=" + (request.command ? logValue(request.text) : std::string("none")) +
                     " login=" + (request.login ? "yes" : "no") + " audit=" + logValue(auditPath);
  openlog("tarvik-dummy", LOG_PID, LOG_AUTHPRIV);
  syslog(priority, "%s", line.c_str());
  closelog();
}

// Finds the home drive in PATH: the character before the first ":\TARVIK"
// of the upper-cased text, "/" read as "\" since DOS paths take either.
// False when PATH does not name the suite's directory at all.
bool FINDHOME(const std::string& dosPath, std::string& drive) {
  std::string path = dosPath;
  UPCASE(path);
  for (char& c : path)
    if (c == '/') c = '\\';
  const std::size_t p = path.find(":\\TARVIK");
  if (p == std::string::npos) return false;
  // ":\TARVIK" with nothing before it still names the suite's directory;
  // taking it for "missing" would delete the command interpreter. The drive
  // is then the current one, as for any path without a drive letter.
  drive = p == 0 ? std::string() : path.substr(p - 1, 1);
  return true;
}

// Whether OMMAND.COM in the current directory can take the name in
// COMSPEC: it must be there, and the name must lie on the current drive (a
// rename never crosses drives) in a directory that exists.
bool CANMOVE() {
  if (!FEXISTS("OMMAND.COM")) return false;
  std::string current = " ";
  GETDRIVE(current);
  std::string target = comSpec;
  UPCASE(target);
  if (target.size() >= 2 && target[1] == ':' && target[0] != current[0]) return false;
  return !hostFileName(comSpec).empty();
}

// Puts OMMAND.COM, the real interpreter kept in the current directory, in
// the place of this program and restarts. Errors are passed over: the
// restart comes in any case. Unless OMMAND.COM can take its name, the file
// named by COMSPEC stays: deleting it would leave no interpreter at all.
[[noreturn]] void RESTORE() {
  std::int16_t err = 0;
  if (CANMOVE()) {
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

void LOGSHELL(std::int16_t& err) {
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
  err = 0;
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
  helpOption(argc, argv, "dummy", "Usage: dummy\nStands in for the command interpreter: logs the attempt to AUDIT.ACT and refuses it.\nSee tarvik(1).\n");
  programStart(argc, argv);
  READARGS(argc, argv, request);
  WHOCALLS(caller);
  const int status = request.command ? statusRefused : statusShell;
  rebootStatus(status);
  conColor(7, 0);
  conCls();
  comSpec = dosEnv("COMSPEC");
  if (!FINDHOME(dosEnv("PATH"), homeDrive)) {
    SYSLOG(LOG_ERR, "shell refused, no audit entry: the suite's directory is not on the DOS PATH, restore step taken",
           "");
    RESTORE();
  }
  GOHOME();
  READCFG();
  std::int16_t err = 0;
  LOGSHELL(err);
  const std::string auditPath = hostFileName(auditFileName);
  SYSLOG(LOG_NOTICE, "shell refused", auditPath);
  if (err != 0) SYSLOG(LOG_ERR, "audit entry lost: DOS error " + std::to_string(err), auditPath);
  const std::string lost = err == 0 ? "" : "dummy: the audit entry could not be written to " +
                                               (auditPath.empty() ? std::string(auditFileName) : auditPath) +
                                               " (DOS error " + std::to_string(err) + ")\n";
  if (runUnattended()) {
    // Nobody can press a key: say it where a log or a caller sees it, and go.
    std::fprintf(stderr, "   WARNING  WARNING  WARNING\nThis is a Tarvik protected area!\n%s", lost.c_str());
    std::fflush(stderr);
    programEnd(status);
  }
  WARNING();
  conColor(7, 0);
  conCls();
  if (!lost.empty()) {
    conRelease();  // so that the line lands in the normal terminal buffer
    std::fputs(lost.c_str(), stderr);
    std::fflush(stderr);
  }
  programEnd(status);
}
