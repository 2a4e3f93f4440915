/*
 * Implements the whole-program test support: scratch directories, byte-exact file reading and
 * writing, 80 by 25 screen dumps, environment lists, pseudo terminals, and starting and waiting
 * for child processes. Every child is started by spawn, which turns a Spawn into posix_spawn file
 * actions and attributes; runWait, runOrThrow and runProgram build on it. runProgram ties the rest
 * together: it builds a clean environment, starts the program headless with its output going to
 * files in a scratch directory, waits under a timeout, then reads everything back before that
 * directory is deleted on return.
 */
#include "tests/common/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace harness {

TempDir::TempDir() {
  std::string templ = (fs::temp_directory_path() / "tarvik-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the buffer itself, so templ then holds the name of the
  // directory it made.
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overloads keep the destructor from throwing; an iteration error ends the loop,
  // but remove_all is still tried.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // Owner rights are added so read-only files and directories can be removed; symlinks are
    // skipped so their targets' modes stay as they are.
    if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  // A file that cannot be opened gives an empty string rather than an error.
  out << in.rdbuf();
  return out.str();
}

void writeFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Checked after the write, so a failure to open and a failed write both throw.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string Screen::row(int r) const {
  std::string s;
  // ch reads only the even bytes, so the attribute bytes are left out.
  for (int c = 1; c <= 80; ++c) s += static_cast<char>(ch(r, c));
  return s;
}

std::string Screen::rowText(int r) const {
  std::string s = row(r);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::optional<Screen> readScreen(const fs::path& file) {
  std::string bytes = readFile(file);
  // 4000 is 80 columns times 25 rows times a character and attribute byte each; any other size,
  // including a missing file read as empty, gives no screen.
  if (bytes.size() != 4000) return std::nullopt;
  Screen s;
  std::copy(bytes.begin(), bytes.end(), s.bytes.begin());
  return s;
}

fs::path binary(const std::string& name) { return fs::path(TARVIK_BIN_DIR) / name; }

std::vector<std::string> envList(const std::map<std::string, std::string>& env) {
  std::vector<std::string> out;
  for (const auto& [k, v] : env) out.push_back(k + "=" + v);
  return out;
}

std::vector<std::string> envWith(const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // The name is the text before the first '='; an entry named in changes is dropped whether it
    // is being set or removed, and set values are appended below.
    if (!changes.contains(entry.substr(0, entry.find('=')))) out.push_back(entry);
  }
  for (const auto& [k, v] : changes) {
    if (v) out.push_back(k + "=" + *v);
  }
  return out;
}

Pty openPty(int rows, int cols) {
  Pty pty;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return pty;
  if (grantpt(master) != 0 || unlockpt(master) != 0) {
    close(master);
    return pty;
  }
  if (rows > 0 && cols > 0) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    // Set on the master before any child opens the slave, so the child sees this size from the
    // start.
    ioctl(master, TIOCSWINSZ, &size);
  }
  pty.master = master;
  pty.slave = ptsname(master);
  return pty;
}

std::size_t readUntilQuiet(int fd, int quietMs) {
  std::size_t bytes = 0;
  char buf[8192];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // A quiet period (poll timing out) or a poll error ends the count, as does end of file or a
    // read error below.
    if (::poll(&p, 1, quietMs) <= 0) return bytes;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return bytes;
    bytes += static_cast<std::size_t>(n);
  }
}

pid_t spawn(const Spawn& s) {
  // Copies are kept because argv and envp point into their buffers, which must outlive
  // posix_spawnp.
  std::vector<std::string> argStrings = s.argv, envStrings = s.env.value_or(std::vector<std::string>{});
  std::vector<char*> argv, envp;
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!s.in.empty()) posix_spawn_file_actions_addopen(&actions, 0, s.in.c_str(), O_RDONLY, 0);
  if (!s.out.empty()) posix_spawn_file_actions_addopen(&actions, 1, s.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!s.err.empty()) posix_spawn_file_actions_addopen(&actions, 2, s.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!s.terminal.empty()) {
    // Opened after the new session is made, so it becomes the controlling terminal.
    posix_spawn_file_actions_addopen(&actions, 0, s.terminal.c_str(), O_RDWR, 0);
    // These run after any s.out and s.err opens, since file actions run in order, so the terminal
    // takes all three streams.
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
  }
  if (!s.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, s.cwd.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (s.newSession || !s.terminal.empty()) posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  // posix_spawnp looks argv[0] up on PATH when it has no slash; without s.env the child inherits
  // this process's environment.
  const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), s.env ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) throw std::runtime_error("cannot start " + s.argv.at(0));
  return pid;
}

// A child killed by SIGKILL (9) gives 128 + 9 = 137.
int exitStatus(int wstatus) { return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus); }

int waitFor(pid_t pid) {
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  return exitStatus(wstatus);
}

int waitFor(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int wstatus = 0;
  for (;;) {
    // Polls every 2 ms; past the deadline the child is killed and then reaped, so no zombie is
    // left and the result is 137.
    if (waitpid(pid, &wstatus, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      break;
    }
    usleep(2000);
  }
  return exitStatus(wstatus);
}

int runWait(const Spawn& s) { return waitFor(spawn(s)); }

void runOrThrow(const Spawn& s) {
  if (runWait(s) != 0) throw std::runtime_error(s.argv.at(0) + " failed");
}

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // With an even count this takes the upper middle: {1, 2, 3, 4} gives 3.
  return v[v.size() / 2];
}

Run runProgram(const std::string& name, const RunOptions& opts) {
  Run run;
  TempDir scratch;
  // The default screen file lies in scratch, which is removed on return, so snap files beside it
  // are lost.
  run.screenFile = opts.screenFile.empty() ? scratch / "screen" : opts.screenFile;

  std::map<std::string, std::string> env;
  for (const char* keep : {"HOME", "PATH", "LANG", "TMPDIR"}) {
    if (const char* v = std::getenv(keep)) env[keep] = v;
  }
  env["TARVIK_KEYS"] = opts.keys.value_or("");
  env["TARVIK_SCREEN"] = run.screenFile.string();
  // No settings file unless a test gives one: the machine's own stays out.
  env["TARVIK_CONF"] = (scratch / "no-settings-file").string();
  // Applied last, so a test can override TARVIK_KEYS, TARVIK_SCREEN or TARVIK_CONF.
  for (const auto& [k, v] : opts.env) env[k] = v;

  Spawn s;
  s.argv = {binary(name).string()};
  s.argv.insert(s.argv.end(), opts.args.begin(), opts.args.end());
  s.env = envList(env);
  s.cwd = opts.cwd;
  // Output goes to files so that neither pipe can fill up and stall the child.
  s.in = "/dev/null";
  s.out = scratch / "stdout";
  s.err = scratch / "stderr";
  // No controlling terminal for the child: a headless run must never need one.
  s.newSession = true;
  run.status = waitFor(spawn(s), std::chrono::seconds(opts.timeoutSeconds));
  run.out = readFile(s.out);
  run.err = readFile(s.err);
  // Read before scratch is destroyed at the end of this function.
  run.screen = readScreen(run.screenFile);
  return run;
}

}  // namespace harness
