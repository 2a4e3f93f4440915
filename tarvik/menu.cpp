// The suite's menu: ROSTER's operations, SWEEPER's tasks and the shell guard
// in a pick list over the background pattern. A chosen entry starts its
// program in \TARVIK of the home drive with the menu's screen in its video
// memory, waits for it and shows the menu again; Esc leaves.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/colour.h"
#include "support/console.h"
#include "support/host.h"
#include "support/itemread.h"
#include "support/program.h"
#include "support/screen.h"
#include "support/sysconfig.h"
#include "support/text.h"
#include "tarvik/tarvik.h"
#include "ui/ui.h"

#ifndef TARVIK_PROGRAMS_FROM_BIN
// The program directory is resolved relative to the directory of the running tarvik. The build can
// define a different path.
#define TARVIK_PROGRAMS_FROM_BIN "../libexec/tarvik"
#endif

namespace {

struct Entry {
  const char* label;
  const char* program;  // "" for the help entry
  const char* tail;     // the command tail, "" for none
  const char* topic;    // in TARVIK.HLP
};
// The help entry must stay last: items(false), help() and RUNMENU all treat the last entry as
// help. Menu choices are matched by item text, so two entries must never have both the same label
// and the same command (the two "Compact the user file" entries differ by command).
const Entry entries[] = {
    {"Add a user", "roster", "*1", "ROSTER1"},
    {"Edit a user", "roster", "*2", "ROSTER2"},
    {"Delete a user", "roster", "*3", "ROSTER3"},
    {"Compact the user file", "roster", "*4", "ROSTER4"},
    {"Passwords due for change", "roster", "*5", "ROSTER5"},
    {"Scrub the free disk space", "sweeper", "*1", "SWEEPER1"},
    {"Compact the mail files", "sweeper", "*2", "SWEEPER2"},
    {"Compact the user file", "sweeper", "*3", "SWEEPER3"},
    {"Compact the employee file", "sweeper", "*4", "SWEEPER4"},
    {"Compact the account file", "sweeper", "*5", "SWEEPER5"},
    {"Trim the audit log", "sweeper", "*6", "SWEEPER6"},
    {"Try the shell guard", "dummy", "", "DUMMY"},
    {"Help on these entries", "", "", ""},
};
// The count comes from the table, so adding an entry also moves listBottom: 6 + 13 - 1 = 18.
constexpr int entryCount = sizeof entries / sizeof entries[0];
constexpr int labelWidth = 28, itemWidth = 40;
constexpr std::int16_t listTop = 6, listLeft = 20, listBottom = listTop + entryCount - 1;

// Shared by all drawing below; RUNMENU sets them from TARVIK.V4 before the first draw.
SystemConfig cfg;
ConfigAttrs attr;
std::int16_t fast = 0;

// resize both pads and cuts, so the result always has exactly width characters.
std::string padded(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

// "Add a user" is padded to 28, followed by "roster *1", giving 37 characters, then padded to 40.
// The help entry has no program and shows its label alone.
std::string itemText(const Entry& e) {
  std::string cmd = e.program[0] ? std::string(e.program) + (e.tail[0] ? std::string(" ") + e.tail : "") : "";
  return padded(padded(e.label, labelWidth) + cmd, itemWidth);
}

// The list always begins with an empty string before the entries; withHelp false leaves out the
// last (help) entry.
std::vector<std::string> items(bool withHelp) {
  std::vector<std::string> list{""};
  for (int i = 0; i < entryCount - (withHelp ? 0 : 1); ++i) list.push_back(itemText(entries[i]));
  return list;
}

void bar(std::int16_t row, const std::string& text) { PRINTAT(padded(text, 80), row, 1, attr.bar, 0, fast); }

void paintMenu() {
  // Index 0 is never chosen, and only the first character of a pattern is used.
  static const char* const shading[] = {"", "\xB0", "\xB1", "\xB2", "\xDB", " "};
  const int pattern = cfg.backgroundPattern >= 1 && cfg.backgroundPattern <= 5 ? cfg.backgroundPattern : 1;
  const std::string row(80, shading[pattern][0]);
  // Fills all 25 rows of 80 columns before the bars are drawn over rows 1, 2, 24 and 25.
  for (std::int16_t r = 1; r <= 25; ++r) PRINTAT(row, r, 1, attr.screen, 0, fast);
  SETBLINK(0);
  bar(1, "  Tarvik V4.0 Utilities");
  bar(2, "  Suite files in " + suitePath(""));
  bar(24, "");
  bar(25, "  Use the \x18 and \x19 keys to choose, ENTER to start and ESC to leave.");
}

// The list as SCROLWIN showed it, left standing while a program runs.
void drawList(int chosen) {
  std::int16_t fg = 0, bg = 0, style = 1, explode = 0, shadow = 0;
  // The configured window attribute is split into the foreground and background that WINDOW takes.
  SPLITATR(fg, bg, attr.window);
  std::string title = "Tarvik Menu";
  // With the list at column 20 and items 40 wide, the frame ends at column 62.
  const std::int16_t right = listLeft + itemWidth + 2;
  WINDOW(listTop, listLeft, listBottom, right, style, fg, bg, explode, shadow, cfg.textFg, title, 0, fast);
  for (int i = 0; i < entryCount; ++i)
    PRINTAT(" " + itemText(entries[i]) + " ", static_cast<std::int16_t>(listTop + i), listLeft,
            i == chosen ? attr.highlight : attr.text, 0, fast);
}

void message(const std::string& text) {
  std::string keys, answer;
  // The text is cut to 74 characters before STATMSG shows it.
  STATMSG(text.substr(0, 74), keys, answer, 12, attr.text, attr.window, 0, 0, fast);
}

std::string programFile(const std::string& name) {
  const std::string dir = programDir();
  // Adjacent literals join, so this is the program directory, then "/../libexec/tarvik/", then the
  // name. It is used only if it is executable; otherwise the copy beside tarvik is tried.
  const std::string installed = dir + "/" TARVIK_PROGRAMS_FROM_BIN "/" + name;
  if (::access(installed.c_str(), X_OK) == 0) return installed;
  return dir + "/" + name;
}

std::string tempFile() {
  const char* tmp = std::getenv("TMPDIR");
  // TMPDIR is used only when it is an absolute path; otherwise /tmp is used.
  std::string templ = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/tarvik-err-XXXXXX";
  // mkstemp creates the file; only its name is kept. An empty name means no file could be made,
  // and the program's error output is then not captured.
  const int fd = ::mkstemp(templ.data());
  if (fd < 0) return "";
  ::close(fd);
  return templ;
}

void start(int index) {
  const Entry& e = entries[index];
  // The list stays drawn with the started entry highlighted while the program runs.
  drawList(index);
  bar(24, "  Running " + std::string(e.program) + (e.tail[0] ? std::string(" ") + e.tail : "") + " ...");
  const std::string file = programFile(e.program);
  if (::access(file.c_str(), X_OK) != 0) {
    message(std::string(e.program) + " is not installed beside tarvik.");
    return;
  }
  std::vector<std::string> args;
  if (e.tail[0]) args.push_back(e.tail);
  std::vector<std::string> env;
  // DUMMY finds the suite through the DOS search path; without it there it
  // would put the real command interpreter back and restart.
  if (std::string(e.program) == "dummy") {
    const std::string path = dosEnv("PATH");
    // The suite directory goes in front of any DOS PATH. With a PATH of C:\DOS on drive C, this
    // gives DOSPATH=C:\TARVIK;C:\DOS.
    env.push_back("DOSPATH=" + suitePath("") + (path.empty() ? "" : ";" + path));
  }
  const std::string errFile = tempFile();
  std::string problem;
  // The program starts with \TARVIK of the home drive as its directory; errFile receives what it
  // writes to standard error.
  const int status = runProgram(file, args, suitePath(""), env, errFile, problem);
  std::string said;
  if (!errFile.empty()) {
    std::ifstream in(errFile, std::ios::binary);
    // The whole file is read, then removed, whatever the program's status.
    said.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ::unlink(errFile.c_str());
  }
  if (!said.empty()) {
    // Written out again to the real standard error, so it can still be read in the terminal after
    // the menu is gone.
    std::fwrite(said.data(), 1, said.size(), stderr);
    std::fflush(stderr);
  }
  // Only one message is shown: a failure to start first, then the first line of error output, then
  // any status other than 0 or 126.
  if (status < 0) {
    message(problem);
  } else if (!said.empty()) {
    std::string first = said.substr(0, said.find('\n'));
    // Control characters become blanks so that the status line shows a single line of text.
    for (char& c : first) c = static_cast<unsigned char>(c) < 32 ? ' ' : c;
    message(first);
  } else if (status != 0 && status != 126) {
    message(std::string(e.program) + " ended with status " + std::to_string(status) + ".");
  }
}

// The lines of a TARVIK.HLP topic, as the help viewer shows them.
std::vector<std::string> topicLines(const std::string& topic) {
  // lines starts with an empty line and stops growing at 46, so at most 45 topic lines are shown,
  // each indented one blank and padded or cut to 62 characters.
  std::vector<std::string> items, lines{""};
  readTopic(suitePath("TARVIK.HLP"), topic, items);
  for (const std::string& item : items) {
    if (lines.size() > 45) break;
    lines.push_back(" " + padded(item, 62));
  }
  return lines;
}

void help() {
  for (;;) {
    std::string chosen, title = "Help on which entry?";
    std::int16_t style = 1, explode = 0, shadow = 0;
    // This list has no help entry, so its window is one row shorter than the menu, ending at row
    // 17.
    SCROLWIN(items(false), chosen, listTop, listLeft, static_cast<std::int16_t>(listBottom - 1), style, attr.window,
             attr.text, attr.highlight, cfg.textFg, title, explode, shadow, 1, 0, fast);
    if (chosen.empty()) return;
    int index = 0;
    while (index < entryCount - 1 && itemText(entries[index]) != chosen) ++index;
    const std::vector<std::string> lines = topicLines(entries[index].topic);
    // Fewer than two lines means the topic added nothing to the leading empty line.
    if (lines.size() < 2) {
      message("TARVIK.HLP has no help on this entry.");
      continue;
    }
    std::string ignored, helpTitle = "Tarvik Help";
    std::int16_t helpStyle = 1, helpExplode = 50, helpShadow = 0;
    SCROLWIN(lines, ignored, 5, 10, 18, helpStyle, attr.helpFrame, attr.helpText, attr.helpFrame, cfg.helpFrameFg,
             helpTitle, helpExplode, helpShadow, 1, 0, fast);
  }
}

}  // namespace

int RUNMENU() {
  if (!suiteExists()) {
    // The suite is set up without asking only on drive C; on any other drive tarvik stops with
    // status 1.
    if (homeLetter() != "C") {
      std::fprintf(stderr, "tarvik: there is no %s; 'tarvik init' makes one\n", suitePath("").c_str());
      return 1;
    }
    std::printf("There is no %s yet; setting it up with starter files (tarvik init):\n", suitePath("").c_str());
    if (INITSUIT() != 0) return 1;
    std::fflush(stdout);
  }
  std::string problem;
  // Any result other than itemOk stops the menu before the screen is touched.
  if (readConfigItems(suitePath("TARVIK.V4"), 28, cfg, problem) != itemOk) {
    std::fprintf(stderr, "tarvik: %s\n", problem.empty() ? "TARVIK.V4 cannot be read" : problem.c_str());
    std::fprintf(stderr, "'tarvik check' tells what else is wrong.\n");
    return 1;
  }
  attr = configAttrs(cfg);
  fast = cfg.fastVideo;
  cursorVisible(false);

  for (;;) {
    paintMenu();
    std::string chosen, title = "Tarvik Menu";
    std::int16_t style = 1, explode = 300, shadow = 0;
    SCROLWIN(items(true), chosen, listTop, listLeft, listBottom, style, attr.window, attr.text, attr.highlight,
             cfg.textFg, title, explode, shadow, 1, 0, fast);
    if (chosen.empty()) break;
    int index = 0;
    while (index < entryCount && itemText(entries[index]) != chosen) ++index;
    // An index equal to entryCount, where no entry matched, starts nothing.
    if (index == entryCount - 1) help();
    else if (index < entryCount) start(index);
  }
  // The screen is left in colour 7 on 0, cleared, with the cursor shown again.
  conColor(7, 0);
  conCls();
  cursorVisible(true);
  return 0;
}
