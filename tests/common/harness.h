// Whole-program test support: a temporary drive, headless runs of the real
// programs, and the screen they leave.
#pragma once
#include <array>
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

// Path of a program built into bin/: "roster", "sweeper", "dummy", or a test program.
fs::path binary(const std::string& name);

// Runs a program headless with a clean environment (HOME, PATH, LANG kept),
// TARVIK_KEYS set to opts.keys (or "") and TARVIK_SCREEN pointing into a
// temporary file that is read back into the result.
Run runProgram(const std::string& name, const RunOptions& opts);

}  // namespace harness
