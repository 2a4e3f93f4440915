/*
 * Starts and ends each program. programStart runs the settings, DOS, scramble and PC startups in
 * that order, stops with status 2 at the first that fails, and then joins the arguments into a
 * command tail. Other routines read that tail and the DOS environment, and REBOOT ends the run
 * with the status rebootStatus left.
 */
#include "support/program.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/dos/dos.h"
#include "platform/settings.h"
#include "platform/startup.h"
#include "support/console.h"
#include "support/files.h"
#include "support/text.h"

namespace {
// The exit status REBOOT ends with: 0 unless rebootStatus set another.
int restartStatus = 0;

[[noreturn]] void badSetting(const std::string& problem) {
  std::fprintf(stderr, "%s\n", problem.c_str());
  std::fflush(stderr);
  // _Exit runs no atexit handlers and flushes no streams, so standard error is flushed by hand
  // just before it.
  std::_Exit(2);
}
}  // namespace

std::string programStart(int argc, char** argv) {
  std::string problem;
  // The settings file first: a bad line stops the run before the drive map
  // makes any directory.
  if (!platform::settingsStart(problem)) badSetting(problem);
  if (!platform::dosStart(problem)) badSetting(problem);
  if (!scrambleStart(problem)) badSetting(problem);
  if (!platform::pcStart(problem)) badSetting(problem);
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

std::string dosTail(std::string tail) {
  const std::size_t first = tail.find_first_not_of(' ');
  tail.erase(0, first == std::string::npos ? tail.size() : first);
  UPCASE(tail);
  return tail;
}

std::string dosEnv(const std::string& name) {
  // Only PATH is renamed; any other name is looked up as it is, and a missing setting gives "".
  const char* value = platform::setting(name == "PATH" ? "DOSPATH" : name);
  return value ? value : "";
}

bool runUnattended() { return platform::unattended(); }

std::string hostFileName(const std::string& name) {
  std::string path;
  if (platform::dos::hostPath(name, path) != 0) return "";
  return path;
}

void rebootStatus(int status) { restartStatus = status; }

void programEnd(int status) { std::exit(status); }

std::int16_t tailNumber(const std::string& tail, std::int16_t highest) {
  if (tail.empty()) return 0;
  // Index 1 skips the tail's first character, so for "X 2.5" the blank is skipped and "2.5" is
  // read.
  std::size_t i = 1;
  while (i < tail.size() && tail[i] == ' ') ++i;
  // The longest prefix that reads as a decimal number: sign, digits, fraction.
  std::size_t start = i;
  if (i < tail.size() && (tail[i] == '-' || tail[i] == '+')) ++i;
  std::size_t digits = 0;
  while (i < tail.size() && tail[i] >= '0' && tail[i] <= '9') ++i, ++digits;
  if (i < tail.size() && tail[i] == '.') {
    ++i;
    while (i < tail.size() && tail[i] >= '0' && tail[i] <= '9') ++i, ++digits;
  }
  // A lone sign or point has no digits and reads as 0.
  if (digits == 0) return 0;
  const double value = std::strtod(tail.substr(start, i - start).c_str(), nullptr);
  // Rounding to nearest makes nearbyint take halves to even: 2.5 gives 2 and 3.5 gives 4.
  std::fesetround(FE_TONEAREST);
  const double rounded = std::nearbyint(value);
  // Anything outside 1..highest gives 0; for example 0.4 rounds to 0 and is refused.
  if (!(rounded >= 1 && rounded <= highest)) return 0;
  return static_cast<std::int16_t>(rounded);
}

void showRefusal() {
  conColor(7, 0);
  conCls();
  conPrint("", true);
  conPrint("You must use Tarvik V4.0 to access this program.", true);
}

void REBOOT() {
  conColor(7, 0);
  conCls();
  // Give the terminal back first, so the line lands in the normal buffer.
  conRelease();
  std::fprintf(stderr, "System restart requested.\n");
  std::fflush(stderr);
  programEnd(restartStatus);
}
