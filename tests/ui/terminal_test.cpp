// The demonstration program in a real terminal (tmux): the pick list scrolls
// with the arrow keys and Enter hands back the line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/common/harness.h"

namespace {

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string capture(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

class Tmux {
 public:
  explicit Tmux(const harness::fs::path& socket) : base_("tmux -S " + quote(socket.string()) + " ") {}
  ~Tmux() { run("kill-server"); }
  int run(const std::string& args) const { return std::system((base_ + args + " >/dev/null 2>&1").c_str()); }
  std::string screen() const { return capture(base_ + "capture-pane -p -t demo 2>/dev/null"); }
  std::string format(const std::string& f) const {
    return capture(base_ + "display-message -p -t demo " + quote(f) + " 2>/dev/null");
  }
  // Waits up to ten seconds for text to appear on the pane.
  bool waitFor(const std::string& text) const {
    for (int i = 0; i < 200; ++i) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string base_;
};

TEST(UiDemoInTerminal, ListScrollsAndEnterReturnsTheLine) {
  if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  harness::TempDir dir;
  Tmux tmux(dir / "tmux.sock");
  const std::string command = "env -u TARVIK_KEYS -u TARVIK_SCREEN TERM=xterm-256color LANG=C.UTF-8 TARVIK_DRIVES=C=" +
                              dir.path().string() + " " + harness::binary("ui_demo").string();
  ASSERT_EQ(tmux.run("new-session -d -s demo -x 80 -y 25 " + quote(command)), 0);
  tmux.run("set-option -t demo remain-on-exit on");
  ASSERT_TRUE(tmux.waitFor("Line 10")) << tmux.screen();
  EXPECT_EQ(tmux.screen().find("Line 11"), std::string::npos);

  // Ten lines show; the eleventh Down scrolls the list by one.
  for (int i = 0; i < 11; ++i) tmux.run("send-keys -t demo Down");
  ASSERT_TRUE(tmux.waitFor("Line 12")) << tmux.screen();
  EXPECT_EQ(tmux.screen().find("Line 02"), std::string::npos);
  tmux.run("send-keys -t demo Up Enter");
  ASSERT_TRUE(tmux.waitFor("Chosen: [Line 11   ]")) << tmux.screen();
  // The list has put back what it covered.
  EXPECT_EQ(tmux.screen().find("Line 05"), std::string::npos);

  tmux.run("send-keys -t demo x");
  // The pane may read as dead (its terminal closed) a moment before tmux
  // has the exit status.
  std::string end;
  for (int i = 0; i < 200 && end != "1:0\n"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    end = tmux.format("#{pane_dead}:#{pane_dead_status}");
  }
  EXPECT_EQ(end, "1:0\n");
}

}  // namespace
