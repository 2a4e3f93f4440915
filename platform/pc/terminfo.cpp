// What the terminal understands, from terminfo. Kept apart: term.h defines
// macros (columns, lines, ...) that clash with ordinary names.
#include <term.h>

#include <cstdlib>
#include <string>

#include "platform/pc/render.h"

namespace platform::pc {

namespace {
std::string capability(const char* name, const std::string& fallback) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return fallback;
  return s;
}
}  // namespace

int readTermCaps(int fd, TermCaps& caps) {
  int err = 0;
  int colours = 8;  // an unknown terminal: plain ANSI
  if (setupterm(nullptr, fd, &err) == 0) {
    colours = tigetnum(const_cast<char*>("colors"));
    if (colours < 0) colours = 0;
    caps.enterScreen = capability("smcup", "");
    caps.leaveScreen = capability("rmcup", "");
    caps.hideCursor = capability("civis", caps.hideCursor);
    caps.showCursor = capability("cnorm", caps.showCursor);
    caps.cursorStyles = !capability("Ss", "").empty();
    caps.resetCursorStyle = capability("Se", caps.resetCursorStyle);
  }
  caps.colours = colours;
  if (colours == 8) {
    // Most terminals that call themselves xterm-alikes show the bright colours too.
    const char* term = std::getenv("TERM");
    const std::string t = term ? term : "";
    for (const char* k : {"xterm", "screen", "tmux", "rxvt", "kitty", "alacritty", "foot", "vte", "konsole"})
      if (t.find(k) != std::string::npos) caps.colours = 16;
  }
  return colours;
}

}  // namespace platform::pc
