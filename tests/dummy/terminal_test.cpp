// DUMMY in a real terminal (tmux): the warning shows, a key ends it and the
// terminal comes back as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/common/harness.h"

namespace {

using harness::fs::path;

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

bool haveTmux() { return shell("tmux -V >/dev/null 2>&1"); }

class Tmux {
 public:
  explicit Tmux(const path& dir) : socket_((dir / "tmux.sock").string()) {}
  ~Tmux() { shell(base() + " kill-server >/dev/null 2>&1"); }
  std::string base() const { return "tmux -S " + quoted(socket_); }
  bool start(const std::string& shellCommand) {
    return shell(base() + " -f /dev/null new-session -d -x 80 -y 25 " + quoted(shellCommand));
  }
  std::string pane() const { return capture(base() + " capture-pane -p -t 0 2>/dev/null"); }
  void keys(const std::string& k) const { shell(base() + " send-keys -t 0 " + k); }
  // Waits up to ten seconds for the pane to show `text`.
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

TEST(DummyTerminal, WarningEndsWithAKeyAndTheTerminalIsRestored) {
  if (!haveTmux()) GTEST_SKIP() << "tmux not installed";
  harness::TempDir tmp;
  const path c = tmp / "c";
  harness::fs::create_directories(c / "TARVIK");
  const path before = tmp / "stty.before", after = tmp / "stty.after";
  const path go = tmp / "go", output = tmp / "output";
  // The shell waits for `go` so that the pane's output is recorded from the start.
  const std::string run = "while [ ! -e " + quoted(go.string()) + " ]; do sleep 0.05; done; cd " +
                          quoted(c.string()) + " && stty -g > " + quoted(before.string()) +
                          "; env -u TARVIK_KEYS -u TARVIK_SCREEN TARVIK_DRIVES=" +
                          quoted("C=" + c.string()) + " DOSPATH=" + quoted("C:\\TARVIK") +
                          " COMSPEC=" + quoted("C:\\DUMMY.COM") + " " +
                          quoted(harness::binary("dummy").string()) + "; echo \"status=$?\"; stty -g > " +
                          quoted(after.string()) + "; echo finished; sleep 30";
  Tmux tmux(tmp.path());
  ASSERT_TRUE(tmux.start("sh -c " + quoted(run)));
  ASSERT_TRUE(shell(tmux.base() + " pipe-pane -o -t 0 " + quoted("cat >> " + quoted(output.string()))));
  harness::writeFile(go, "");
  ASSERT_TRUE(tmux.waitFor("Press any key to continue")) << tmux.pane();

  // Rows and columns as the terminal shows them.
  std::string screen = tmux.pane();
  std::vector<std::string> lines;
  for (std::size_t pos = 0, nl; pos < screen.size(); pos = nl + 1) {
    nl = screen.find('\n', pos);
    if (nl == std::string::npos) nl = screen.size();
    lines.push_back(screen.substr(pos, nl - pos));
  }
  ASSERT_GE(lines.size(), 25u);
  EXPECT_EQ(lines[5], std::string(23, ' ') + "   WARNING  WARNING  WARNING");
  EXPECT_EQ(lines[9], std::string(23, ' ') + "This is a Tarvik protected area!");
  EXPECT_EQ(lines[24], std::string(27, ' ') + "Press any key to continue");

  tmux.keys("x");
  ASSERT_TRUE(tmux.waitFor("finished")) << tmux.pane();
  const std::string end = tmux.pane();
  EXPECT_NE(end.find("status=0"), std::string::npos) << end;
  EXPECT_EQ(end.find("WARNING"), std::string::npos) << end;
  EXPECT_EQ(capture(tmux.base() + " display-message -p -t 0 '#{alternate_on}'"), "0\n");
  EXPECT_EQ(harness::readFile(after), harness::readFile(before));
  EXPECT_EQ(harness::readFile(c / "TARVIK" / "AUDIT.ACT").size(), 90u);
  std::string sent;
  for (int i = 0; i < 100 && (sent = harness::readFile(output)).find("finished") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(std::count(sent.begin(), sent.end(), '\a'), 3) << "bells sent to the terminal";
}

}  // namespace
