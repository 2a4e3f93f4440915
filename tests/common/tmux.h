// Terminal tests: a private tmux server whose one pane runs a command at a
// given size, with keys sent and the screen read back.
#pragma once
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/harness.h"

namespace harness {

// s as one word for sh.
inline std::string shellQuote(const std::string& s) {
  std::string out = "'";
  for (char ch : s) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return out + "'";
}

inline std::string capture(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

inline bool shell(const std::string& command) { return std::system(command.c_str()) == 0; }

inline bool haveTmux() { return shell("tmux -V >/dev/null 2>&1"); }

inline std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  for (std::size_t pos = 0, nl; pos < s.size(); pos = nl + 1) {
    nl = s.find('\n', pos);
    if (nl == std::string::npos) nl = s.size();
    out.push_back(s.substr(pos, nl - pos));
  }
  return out;
}

class Tmux {
 public:
  explicit Tmux(const fs::path& dir) : socket_((dir / "tmux.sock").string()) {}
  ~Tmux() { shell(base() + " kill-server >/dev/null 2>&1"); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  std::string base() const { return "tmux -S " + shellQuote(socket_); }
  bool start(const std::string& command, int cols = 80, int rows = 25) const {
    return shell(base() + " -f /dev/null new-session -d -x " + std::to_string(cols) + " -y " +
                 std::to_string(rows) + " " + shellQuote(command));
  }
  // What the pane shows; with escapes, its colours as escape sequences too.
  std::string pane(bool escapes = false) const {
    return capture(base() + " capture-pane -p " + (escapes ? "-e " : "") + "-t 0 2>/dev/null");
  }
  std::string show(const std::string& format) const {
    return capture(base() + " display-message -p -t 0 " + shellQuote(format) + " 2>/dev/null");
  }
  bool command(const std::string& args) const { return shell(base() + " " + args + " >/dev/null 2>&1"); }
  void keys(const std::string& k) const { command("send-keys -t 0 " + k); }
  // Waits up to ten seconds for the pane to show text.
  bool waitFor(const std::string& text) const {
    for (int i = 0; i < 200; ++i) {
      if (pane().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string socket_;
};

}  // namespace harness
