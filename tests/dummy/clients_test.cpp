// Real programs that open a shell through $SHELL, and a login whose shell is
// DUMMY, in a terminal (tmux): the warning shows, a key gives the terminal
// back, the program goes on, the entry is written and nothing ran.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/common/harness.h"
#include "tests/common/tmux.h"

namespace {

using harness::fs::path;
using harness::readFile;
using harness::shell;
using harness::TempDir;
using harness::Tmux;
using harness::writeFile;
const auto& quoted = harness::shellQuote;

std::string firstProgram(std::initializer_list<const char*> names) {
  for (const char* n : names) {
    if (shell(std::string("command -v ") + n + " >/dev/null 2>&1")) return n;
  }
  return "";
}

class Clients : public ::testing::Test {
 protected:
  TempDir tmp;
  path c = tmp / "c";
  path work = tmp / "work";

  void SetUp() override {
    harness::fs::create_directories(c / "TARVIK");
    harness::fs::create_directories(work);
    writeFile(work / "notes.txt", "first line of the notes\nsecond line\n");
    writeFile(work / "lsmarker-visible", "");
  }
  // The command line that starts prog with DUMMY as its shell.
  std::string withGuard(const std::string& prog) const {
    return "cd " + quoted(work.string()) + " && env -u TARVIK_KEYS -u TARVIK_SCREEN SHELL=" +
           quoted(harness::binary("dummy").string()) + " TARVIK_DRIVES=" + quoted("C=" + c.string()) +
           " DOSPATH=" + quoted("C:\\TARVIK") + " COMSPEC=" + quoted("C:\\DUMMY.COM") +
           " TARVIK_CONF=" + quoted((tmp / "none.conf").string()) + " " + prog +
           "; echo client-ended; sleep 30";
  }
  std::size_t entries() const { return readFile(c / "TARVIK" / "AUDIT.ACT").size(); }
};

TEST_F(Clients, LessShellEscape) {
  if (!harness::haveTmux() || firstProgram({"less"}).empty()) GTEST_SKIP() << "tmux or less not installed";
  Tmux tmux(tmp.path());
  ASSERT_TRUE(tmux.start("sh -c " + quoted(withGuard("less notes.txt"))));
  ASSERT_TRUE(tmux.waitFor("first line of the notes")) << tmux.pane();
  tmux.keys("'!ls' Enter");
  ASSERT_TRUE(tmux.waitFor("Press any key to continue")) << tmux.pane();
  EXPECT_NE(tmux.pane().find("This is a Tarvik protected area!"), std::string::npos);
  EXPECT_EQ(entries(), 90u);
  tmux.keys("x");
  // less takes the terminal back and asks for RETURN, then shows the file again.
  ASSERT_TRUE(tmux.waitFor("done")) << tmux.pane();
  EXPECT_EQ(tmux.pane().find("lsmarker-visible"), std::string::npos) << tmux.pane();
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.waitFor("second line")) << tmux.pane();
  tmux.keys("q");
  ASSERT_TRUE(tmux.waitFor("client-ended")) << tmux.pane();
  EXPECT_EQ(tmux.pane().find("lsmarker-visible"), std::string::npos) << tmux.pane();
  EXPECT_EQ(entries(), 90u);
}

TEST_F(Clients, VimShellCommand) {
  const std::string vim = firstProgram({"vim.tiny", "vim", "vi"});
  if (!harness::haveTmux() || vim.empty()) GTEST_SKIP() << "tmux or vim not installed";
  Tmux tmux(tmp.path());
  ASSERT_TRUE(tmux.start("sh -c " + quoted(withGuard(vim + " -u NONE -i NONE -N -n notes.txt"))));
  ASSERT_TRUE(tmux.waitFor("first line of the notes")) << tmux.pane();
  tmux.keys("':!ls; touch ran-by-vim' Enter");
  ASSERT_TRUE(tmux.waitFor("Press any key to continue")) << tmux.pane();
  tmux.keys("x");
  ASSERT_TRUE(tmux.waitFor("shell returned 126")) << tmux.pane();
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.waitFor("second line")) << tmux.pane();
  tmux.keys("':q!' Enter");
  ASSERT_TRUE(tmux.waitFor("client-ended")) << tmux.pane();
  EXPECT_FALSE(harness::fs::exists(work / "ran-by-vim"));
  EXPECT_EQ(tmux.pane().find("lsmarker-visible"), std::string::npos) << tmux.pane();
  EXPECT_EQ(entries(), 90u);
}

// A user whose login shell is DUMMY, the drives only in a settings file.
// The login keeps no environment of the caller's except the settings
// file's name, which this test build uses instead of the built-in path.
TEST_F(Clients, LoginShell) {
  if (!harness::haveTmux()) GTEST_SKIP() << "tmux not installed";
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to add a test user";
  if (firstProgram({"runuser"}).empty() || firstProgram({"useradd"}).empty()) GTEST_SKIP() << "no runuser/useradd";
  const std::string user = "tvkguard" + std::to_string(::getpid() % 100000);
  // The guard and its drive where the test user can reach them.
  const path guardDir = tmp / "guard", guard = guardDir / "dummy", conf = tmp / "tarvik.conf";
  harness::fs::create_directories(guardDir);
  harness::fs::copy_file(harness::binary("dummy"), guard);
  writeFile(conf, "# drives for the login test\nTARVIK_DRIVES=C=" + c.string() +
                      "\nDOSPATH=C:\\TARVIK\nCOMSPEC=C:\\DUMMY.COM\n");
  ASSERT_TRUE(shell("useradd -M -N -g nogroup -d " + quoted(work.string()) + " -s " + quoted(guard.string()) + " " +
                    user + " >/dev/null 2>&1"));
  struct Remove {
    std::string user;
    ~Remove() { shell("userdel " + user + " >/dev/null 2>&1"); }
  } removeUser{user};
  ASSERT_TRUE(shell("chmod 755 " + quoted(tmp.path().string()) + " " + quoted(guardDir.string()) + " && chmod 644 " +
                    quoted(conf.string()) + " && chown -R " + user + " " + quoted(c.string()) + " " +
                    quoted(work.string())));
  const path marker = tmp / "ran-at-login";
  const std::string run = "export TARVIK_CONF=" + quoted(conf.string()) + "; runuser -l " + user +
                          " -w TARVIK_CONF; echo status=$?; runuser -l " + user + " -w TARVIK_CONF -c " +
                          quoted("touch " + marker.string()) + "; echo status=$?; echo logins-ended; sleep 30";
  Tmux tmux(tmp.path());
  ASSERT_TRUE(tmux.start("sh -c " + quoted(run)));
  ASSERT_TRUE(tmux.waitFor("Press any key to continue")) << tmux.pane();
  EXPECT_EQ(entries(), 90u);
  tmux.keys("x");
  ASSERT_TRUE(tmux.waitFor("status=0")) << tmux.pane();
  // With a command, runuser starts the shell in a session of its own, with
  // no terminal: the warning comes on standard error and the run ends.
  ASSERT_TRUE(tmux.waitFor("logins-ended")) << tmux.pane();
  EXPECT_NE(tmux.pane().find("This is a Tarvik protected area!\nstatus=126"), std::string::npos) << tmux.pane();
  EXPECT_FALSE(harness::fs::exists(marker));
  EXPECT_EQ(entries(), 180u);
}

}  // namespace
