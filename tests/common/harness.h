// Whole-program test support: a temporary drive, headless runs of the real
// programs, and the screen they leave.
#pragma once
#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace harness {

namespace fs = std::filesystem;

// A fresh temporary directory, removed again (with everything in it) when
// the object goes. Mode bits are reset first so read-only files go too.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

std::string readFile(const fs::path& file);
void writeFile(const fs::path& file, const std::string& bytes);

struct Screen {
  std::array<std::uint8_t, 4000> bytes{};
  std::uint8_t ch(int row, int col) const { return bytes[((row - 1) * 80 + (col - 1)) * 2]; }
  std::uint8_t attr(int row, int col) const { return bytes[((row - 1) * 80 + (col - 1)) * 2 + 1]; }
  // The characters of a row (1-based), all 80 of them, as bytes.
  std::string row(int r) const;
  // The characters of a row with trailing blanks removed.
  std::string rowText(int r) const;
};
std::optional<Screen> readScreen(const fs::path& file);

struct Run {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
  std::optional<Screen> screen;  // TARVIK_SCREEN, written by headless runs
  fs::path screenFile;           // for the snap files: screenFile + ".1", ...
};

struct RunOptions {
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // added to a clean environment
  std::optional<std::string> keys;         // TARVIK_KEYS; set = headless (the default: "")
  fs::path cwd;                            // host working directory; empty = current
  fs::path screenFile;                     // TARVIK_SCREEN; empty = a scratch file (no snaps kept)
  int timeoutSeconds = 60;
};

// A process to start: the one way the tests and benchmarks start any.
struct Spawn {
  // Every member has an initializer, so that a designated initializer may leave any out.
  std::vector<std::string> argv{};              // argv[0]: a path, or a name looked up on PATH
  std::optional<std::vector<std::string>> env{};  // "NAME=value" each; none = this process's own
  fs::path cwd{};                               // empty = the current directory
  fs::path in{}, out{}, err{};                  // standard streams; empty = this process's own
  bool newSession = false;                      // no controlling terminal for the child
  // A terminal (a pseudo terminal's other side) as all three standard
  // streams and the child's controlling terminal, in a new session.
  fs::path terminal{};
};

// "NAME=value" strings of a map.
std::vector<std::string> envList(const std::map<std::string, std::string>& env);
// This process's environment with changes: a name set, or (none) removed.
std::vector<std::string> envWith(const std::map<std::string, std::optional<std::string>>& changes);

// A new pseudo terminal: master is its side for the caller to read, write
// and close (-1 when none could be had), slave the name to give Spawn.
// rows and cols: its size; 0 leaves it unset.
struct Pty {
  int master = -1;
  std::string slave;
};
Pty openPty(int rows = 0, int cols = 0);
// Reads and drops what comes from fd until it has been quiet for quietMs;
// the number of bytes.
std::size_t readUntilQuiet(int fd, int quietMs);
// Starts the process and returns at once; throws when it cannot be started.
pid_t spawn(const Spawn& s);
// Exit status of a waitpid() status, or 128 + signal.
int exitStatus(int wstatus);
// Waits for the process to end; its exit status, or 128 + signal. With a
// timeout, a process still running then is killed.
int waitFor(pid_t pid);
int waitFor(pid_t pid, std::chrono::milliseconds timeout);
// spawn() and waitFor() in one.
int runWait(const Spawn& s);
// The same for a run that must succeed: throws "<argv[0]> failed" on any
// exit status but 0.
void runOrThrow(const Spawn& s);

// Milliseconds since start, and the median of timings (0 for none).
double msSince(std::chrono::steady_clock::time_point start);
double median(std::vector<double> v);

// Path of a program built into bin/: "roster", "sweeper", "dummy", or a test program.
fs::path binary(const std::string& name);

// Runs a program headless with a clean environment (HOME, PATH, LANG kept),
// TARVIK_KEYS set to opts.keys (or "") and TARVIK_SCREEN pointing into a
// temporary file that is read back into the result.
Run runProgram(const std::string& name, const RunOptions& opts);

}  // namespace harness
