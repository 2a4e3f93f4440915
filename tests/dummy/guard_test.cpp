// DUMMY as a shell guard on the host: runs without a terminal, the system
// log, and set-group-ID runs that take only the settings file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "tests/common/harness.h"
#include "tests/common/tmux.h"
#include "tests/dummy/fixture.h"

namespace {

using harness::fs::path;
using harness::readFile;
using harness::TempDir;
using harness::writeFile;

struct Bare {
  int status = -1;
  pid_t pid = 0;
  std::string out, err;
};

// Runs argv in a new session (so with no terminal at all), standard input
// from /dev/null, with exactly the environment given.
Bare runBare(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
  TempDir scratch;
  const path out = scratch / "out", err = scratch / "err";
  Bare r;
  try {
    r.pid = harness::spawn(
        {.argv = args, .env = harness::envList(env), .in = "/dev/null", .out = out, .err = err, .newSession = true});
  } catch (const std::runtime_error&) {
    return r;
  }
  // A run that waits for a key that cannot come would hang here: end it.
  r.status = harness::waitFor(r.pid, std::chrono::seconds(30));
  r.out = readFile(out);
  r.err = readFile(err);
  return r;
}

const std::string kWarningLines = "   WARNING  WARNING  WARNING\nThis is a Tarvik protected area!\n";

class Guard : public dummytest::DummyDrive {
 protected:
  std::map<std::string, std::string> env() const {
    return {{"PATH", "/usr/sbin:/usr/bin:/sbin:/bin"},
            {"TARVIK_DRIVES", "C=" + c.string()},
            {"DOSPATH", "C:\\TARVIK"},
            {"COMSPEC", "C:\\DUMMY.COM"},
            {"TARVIK_CONF", (tmp / "none.conf").string()}};
  }
  std::string log() const { return readFile(c / "TARVIK" / "AUDIT.ACT"); }
};

// ssh with a command, cron, a daemon: no terminal and no key script. The
// entry is written, the warning goes to standard error, the run ends at once.
TEST_F(Guard, WithoutATerminalWritesTheEntryAndEndsAtOnce) {
  const path marker = tmp / "x";
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  std::size_t entries = 0;
  for (const Case& k : {Case{{"-c", "touch " + marker.string()}, 126}, Case{{"/C", "DIR"}, 126}, Case{{}, 0}}) {
    std::vector<std::string> argv{harness::binary("dummy").string()};
    argv.insert(argv.end(), k.args.begin(), k.args.end());
    SCOPED_TRACE(argv.size() > 1 ? argv[1] : "no arguments");
    const Bare run = runBare(argv, env());
    EXPECT_EQ(run.status, k.status) << run.err;
    EXPECT_EQ(run.err, kWarningLines);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(log().size(), 90 * ++entries);
  }
  EXPECT_FALSE(harness::fs::exists(marker));
}

// A private /dev/log in a mount namespace: a datagram socket of the test's
// own is bound over it, so the programs' system-log lines come here.
class SystemLog {
 public:
  explicit SystemLog(const path& dir) : socket_(dir / "log.sock"), realDev_(dir / "realdev") {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket_.c_str());
    ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::chmod(socket_.c_str(), 0666);
    harness::fs::create_directories(realDev_);
  }
  ~SystemLog() {
    if (fd_ >= 0) ::close(fd_);
  }
  static std::string unusable() {
    if (::geteuid() != 0) return "needs root for a private /dev/log in a mount namespace";
    if (!harness::shell("unshare -m true >/dev/null 2>&1")) return "unshare -m does not work here";
    if (!harness::shell("bash -c true >/dev/null 2>&1")) return "bash is missing";
    return "";
  }
  bool ok() const { return ok_; }
  // A bash script that puts the private /dev in place and then runs `then`.
  std::vector<std::string> wrap(const std::string& then) const {
    const auto q = harness::shellQuote;
    const std::string script =
        "set -e; mount --make-rprivate /; mount --rbind /dev " + q(realDev_.string()) +
        "; mount -t tmpfs -o mode=755 tmpfs /dev; for n in null zero urandom; do touch /dev/$n; mount --bind " +
        q(realDev_.string()) + "/$n /dev/$n; done; touch /dev/log; mount --bind " + q(socket_.string()) +
        " /dev/log; set +e; " + then;
    return {"unshare", "-m", "bash", "-c", script};
  }
  // Every line received so far.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    char buffer[8192];
    while (true) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0) break;
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      out.emplace_back(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

 private:
  path socket_, realDev_;
  int fd_ = -1;
  bool ok_ = false;
};

bool has(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

// Each refused shell goes to the system log with what the audit file cannot
// hold; a lost entry and the restore step at a higher priority.
TEST_F(Guard, ReportsToTheSystemLog) {
  if (const std::string why = SystemLog::unusable(); !why.empty()) GTEST_SKIP() << why;
  SystemLog syslog(tmp.path());
  ASSERT_TRUE(syslog.ok());
  const std::string dummy = harness::shellQuote(harness::binary("dummy").string());
  const std::string parent = std::to_string(getpid());
  // A command that tries to forge a second log line.
  const std::string command = "touch 'q\"x'\nrefused shell: user=\"alice\"";

  std::map<std::string, std::string> e = env();
  e["CMD"] = command;
  Bare run = runBare(syslog.wrap("exec -a -dummy " + dummy + " -c \"$CMD\""), e);
  ASSERT_EQ(run.status, 126) << run.err;
  std::vector<std::string> got = syslog.lines();
  ASSERT_EQ(got.size(), 1u);
  const std::string& line = got[0];
  // authpriv (10) * 8 + notice (5)
  EXPECT_EQ(line.rfind("<85>", 0), 0u) << line;
  EXPECT_TRUE(has(line, " tarvik-dummy[" + std::to_string(run.pid) + "]: shell refused: ")) << line;
  for (const std::string& field :
       {std::string("user=\"root\""), std::string(" uid=0 "), std::string(" euid=0 "), std::string(" tty=\"none\" "),
        " ppid=" + parent + " ", std::string(" parent=\"") + harness::binary("dummy_test").string(),
        std::string(" command=\"touch 'q\\\"x'\\x0Arefused shell: user=\\\"alice\\\"\" "), std::string(" login=yes "),
        " audit=\"" + (c / "TARVIK" / "AUDIT.ACT").string() + "\""}) {
    EXPECT_TRUE(has(line, field)) << field << "\n" << line;
  }
  EXPECT_FALSE(has(line, "\n")) << line;
  EXPECT_EQ(log().size(), 90u);

  // A plain shell, not a login; then the same with the log turned off.
  run = runBare(syslog.wrap("exec " + dummy), e);
  EXPECT_EQ(run.status, 0) << run.err;
  got = syslog.lines();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(has(got[0], " command=none login=no ")) << got[0];
  e["TARVIK_SYSLOG"] = "0";
  run = runBare(syslog.wrap("exec " + dummy), e);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(syslog.lines().empty());
  e.erase("TARVIK_SYSLOG");

  // The entry cannot be written: said on standard error and logged as an error.
  harness::fs::permissions(c / "TARVIK" / "AUDIT.ACT", harness::fs::perms::owner_write,
                           harness::fs::perm_options::remove);
  run = runBare(syslog.wrap("exec " + dummy + " /C DIR"), e);
  EXPECT_EQ(run.status, 126) << run.err;
  EXPECT_TRUE(has(run.err, "could not be written to " + (c / "TARVIK" / "AUDIT.ACT").string())) << run.err;
  got = syslog.lines();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].rfind("<85>", 0), 0u) << got[0];
  EXPECT_TRUE(has(got[0], " command=\"DIR\" ")) << got[0];
  EXPECT_EQ(got[1].rfind("<83>", 0), 0u) << got[1];  // authpriv, err
  EXPECT_TRUE(has(got[1], "audit entry lost: DOS error ")) << got[1];

  // No suite directory on the PATH: no audit entry, so the log says so.
  e["DOSPATH"] = "C:\\DOS";
  run = runBare(syslog.wrap("exec " + dummy), e);
  EXPECT_NE(run.err.find("System restart requested."), std::string::npos) << run.err;
  got = syslog.lines();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].rfind("<83>", 0), 0u) << got[0];
  EXPECT_TRUE(has(got[0], "restore step taken")) << got[0];
}

// Set-group-ID, as installed to guard users who may not write the audit
// file themselves: only the settings file counts, and nothing else of ours
// comes from the caller's environment (no screen file, no date, no keys, no
// turning the system log off, no other settings file).
TEST_F(Guard, SecureRunTakesOnlyTheSettingsFile) {
  if (const std::string why = SystemLog::unusable(); !why.empty()) GTEST_SKIP() << why;
  const group* nogroup = getgrnam("nogroup");
  if (!nogroup || nogroup->gr_gid == getgid()) GTEST_SKIP() << "no group 'nogroup' to install with";
  SystemLog syslog(tmp.path());
  ASSERT_TRUE(syslog.ok());
  const path guardDir = tmp / "guard", guard = guardDir / "dummy";
  harness::fs::create_directories(guardDir);
  harness::fs::copy_file(harness::binary("dummy_conftest"), guard);
  ASSERT_EQ(::chown(guard.c_str(), 0, nogroup->gr_gid), 0);
  const path other = tmp / "other";
  harness::fs::create_directories(other / "TARVIK");
  const path conf = DUMMY_TEST_CONF;
  struct Remove {
    path p;
    ~Remove() { harness::fs::remove(p); }
  } removeConf{conf};
  writeFile(conf, "TARVIK_DRIVES=C=" + c.string() + "\nDOSPATH=C:\\TARVIK\nCOMSPEC=C:\\DUMMY.COM\n");
  writeFile(tmp / "other.conf", "TARVIK_DRIVES=C=" + other.string() + "\n");

  std::map<std::string, std::string> e = env();
  e["TARVIK_DRIVES"] = "C=" + other.string();
  e["TARVIK_CONF"] = (tmp / "other.conf").string();
  e["TARVIK_SCREEN"] = (tmp / "screen").string();
  e["TARVIK_DATE"] = "01-01-1980";
  e["TARVIK_TIME"] = "01:02:03";
  e["TARVIK_KEYS"] = "{Snap}x";
  e["TARVIK_SYSLOG"] = "0";
  e["TARVIK_PWMASK"] = "bad";
  e["HOME"] = (tmp / "home").string();
  const auto args = syslog.wrap("exec " + harness::shellQuote(guard.string()) + " -c ls");

  // Without the set-group-ID bit the same program reads its environment,
  // and stops on the bad mask.
  ASSERT_EQ(::chmod(guard.c_str(), 0755), 0);
  Bare run = runBare(args, e);
  EXPECT_EQ(run.status, 2) << run.err;

  ASSERT_EQ(::chmod(guard.c_str(), 02755), 0);
  run = runBare(args, e);
  EXPECT_EQ(run.status, 126) << run.err;
  EXPECT_EQ(run.err, kWarningLines);  // no key script: nobody at a terminal
  const std::string entry = log();
  ASSERT_EQ(entry.size(), 90u);
  EXPECT_NE(entry.substr(79, 8), "01-01-80");
  EXPECT_FALSE(harness::fs::exists(other / "TARVIK" / "AUDIT.ACT"));
  EXPECT_FALSE(harness::fs::exists(tmp / "screen"));
  EXPECT_FALSE(harness::fs::exists(tmp / "screen.1"));
  EXPECT_FALSE(harness::fs::exists(tmp / "home"));
  const auto got = syslog.lines();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(has(got[0], " egid=" + std::to_string(nogroup->gr_gid) + " ")) << got[0];

  // A malformed settings file stops even this run, before any file is touched.
  writeFile(conf, "TARVIK_DRIVES=C=" + c.string() + "\nDOSPATH\n");
  run = runBare(args, e);
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find(conf.string() + ", line 2: "), std::string::npos) << run.err;
  EXPECT_EQ(log().size(), 90u);
}

}  // namespace
