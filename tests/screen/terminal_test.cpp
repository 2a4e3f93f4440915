// The demo program in a real terminal (tmux at 80x25): box characters, a
// colour, keys and a click round trip, and the terminal given back.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/harness.h"

namespace {

std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char ch : s) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return out + "'";
}

std::string capture(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf{};
  std::size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  ::pclose(p);
  return out;
}

bool shell(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

class Tmux {
 public:
  explicit Tmux(const harness::fs::path& dir) : socket_((dir / "tmux.sock").string()) {}
  ~Tmux() { shell(base() + " kill-server >/dev/null 2>&1"); }
  std::string base() const { return "tmux -S " + quoted(socket_); }
  bool start(const std::string& command, int cols = 80, int rows = 25) {
    return shell(base() + " -f /dev/null new-session -d -x " + std::to_string(cols) + " -y " +
                 std::to_string(rows) + " " + quoted(command));
  }
  std::string pane(bool escapes = false) const {
    return capture(base() + " capture-pane -p " + (escapes ? "-e " : "") + "-t 0 2>/dev/null");
  }
  std::string show(const std::string& format) const {
    return capture(base() + " display-message -p -t 0 " + quoted(format));
  }
  void keys(const std::string& k) const { shell(base() + " send-keys -t 0 " + k); }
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

std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  for (std::size_t pos = 0, nl; pos < s.size(); pos = nl + 1) {
    nl = s.find('\n', pos);
    if (nl == std::string::npos) nl = s.size();
    out.push_back(s.substr(pos, nl - pos));
  }
  return out;
}

std::string script(const harness::TempDir& tmp, const std::string& env = "") {
  const auto before = tmp / "stty.before", after = tmp / "stty.after";
  const std::string demo = "echo $$ > " + quoted((tmp / "pid").string()) +
                           "; exec env -u TARVIK_KEYS -u TARVIK_SCREEN LANG=C.UTF-8 " + env + " " +
                           quoted(harness::binary("screen_demo").string());
  return "stty -g > " + quoted(before.string()) + "; sh -c " + quoted(demo) + "; echo \"status=$?\"; stty -g > " +
         quoted(after.string()) + "; echo finished; sleep 30";
}

TEST(Terminal, DemoDrawsReadsKeysAndGivesTheTerminalBack) {
  if (!shell("tmux -V >/dev/null 2>&1")) GTEST_SKIP() << "tmux not installed";
  harness::TempDir tmp;
  Tmux tmux(tmp.path());
  ASSERT_TRUE(tmux.start("sh -c " + quoted(script(tmp, "TERM=tmux-256color"))));
  ASSERT_TRUE(tmux.waitFor("Esc ends")) << tmux.pane();
  EXPECT_EQ(tmux.show("#{alternate_on}"), "1\n");

  auto rows = lines(tmux.pane());
  ASSERT_GE(rows.size(), 8u);
  EXPECT_EQ(rows[1], "  \u2554" + [] { std::string s; for (int i = 0; i < 20; ++i) s += "\u2550"; return s; }() + "\u2557");
  EXPECT_EQ(rows[2], "  \u2551 Screen demo        \u2551");
  // Yellow (bright) on red, and black on bright cyan: the bright background shows.
  const std::string coloured = tmux.pane(true);
  EXPECT_NE(coloured.find("\x1b[93m\x1b[41m Yellow on red"), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("\x1b[30m\x1b[106m Bright background"), std::string::npos) << coloured;

  tmux.keys("a");
  ASSERT_TRUE(tmux.waitFor("Key 97,30")) << tmux.pane();
  tmux.keys("F1");
  ASSERT_TRUE(tmux.waitFor("Key 0,59")) << tmux.pane();
  tmux.keys("Right");
  ASSERT_TRUE(tmux.waitFor("Key 0,77")) << tmux.pane();
  tmux.keys("C-c");
  ASSERT_TRUE(tmux.waitFor("Key 3,46")) << tmux.pane();
  tmux.keys("-l \u00e9");
  ASSERT_TRUE(tmux.waitFor("Key 130,0")) << tmux.pane();
  tmux.keys("-l \"$(printf '\\033[<0;12;5M\\033[<0;12;5m')\"");
  ASSERT_TRUE(tmux.waitFor("Click 5,12 left 1")) << tmux.pane();

  tmux.keys("Escape");
  ASSERT_TRUE(tmux.waitFor("finished")) << tmux.pane();
  EXPECT_EQ(tmux.show("#{alternate_on}"), "0\n");
  EXPECT_EQ(harness::readFile(tmp / "stty.after"), harness::readFile(tmp / "stty.before"));
  // The last screen stays in the normal buffer, without the blank rows under it.
  rows = lines(tmux.pane());
  ASSERT_GE(rows.size(), 12u);
  EXPECT_EQ(rows[2], "  \u2551 Screen demo        \u2551");
  EXPECT_EQ(rows[9], "  Key 27,1");
  EXPECT_EQ(rows[10], "status=0");
}

TEST(Terminal, SmallTerminalShowsWhatFits) {
  if (!shell("tmux -V >/dev/null 2>&1")) GTEST_SKIP() << "tmux not installed";
  harness::TempDir tmp;
  Tmux tmux(tmp.path());
  ASSERT_TRUE(tmux.start("sh -c " + quoted(script(tmp, "TERM=tmux-256color")), 40, 10));
  ASSERT_TRUE(tmux.waitFor("needs 80x25")) << tmux.pane();
  EXPECT_NE(tmux.pane().find("Screen demo"), std::string::npos);
  tmux.keys("b");
  tmux.keys("Escape");
  ASSERT_TRUE(tmux.waitFor("finished")) << tmux.pane();
  EXPECT_NE(tmux.pane().find("status=0"), std::string::npos);
}

TEST(Terminal, SigtermGivesTheTerminalBack) {
  if (!shell("tmux -V >/dev/null 2>&1")) GTEST_SKIP() << "tmux not installed";
  harness::TempDir tmp;
  Tmux tmux(tmp.path());
  ASSERT_TRUE(tmux.start("sh -c " + quoted(script(tmp, "TERM=tmux-256color"))));
  ASSERT_TRUE(tmux.waitFor("Esc ends")) << tmux.pane();
  ASSERT_TRUE(shell("kill -TERM \"$(cat " + quoted((tmp / "pid").string()) + ")\""));
  ASSERT_TRUE(tmux.waitFor("finished")) << tmux.pane();
  EXPECT_EQ(tmux.show("#{alternate_on}"), "0\n");
  EXPECT_NE(tmux.pane().find("status=143"), std::string::npos) << tmux.pane();
  EXPECT_NE(tmux.pane().find("Screen demo"), std::string::npos) << tmux.pane();
  EXPECT_EQ(harness::readFile(tmp / "stty.after"), harness::readFile(tmp / "stty.before"));
}

}  // namespace
