// An empty drive C: in a temporary directory, runs of `tarvik` on it, and
// records of the suite's files built by hand.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/common/harness.h"
#include "tests/common/suite.h"
#include "tests/common/tmux.h"

namespace tarviktest {

namespace fs = std::filesystem;
using harness::pad;

class Drive {
 public:
  fs::path root() const { return tmp_ / "c"; }
  fs::path dir() const { return root() / "TARVIK"; }
  fs::path file(const std::string& name) const { return dir() / name; }
  void write(const std::string& name, const std::string& bytes) const { harness::writeFile(file(name), bytes); }
  std::string read(const std::string& name) const { return harness::readFile(file(name)); }
  fs::path scratch(const std::string& name) const { return tmp_ / name; }

  harness::RunOptions options(const std::vector<std::string>& args) const {
    harness::RunOptions opts;
    opts.args = args;
    opts.env["TARVIK_DRIVES"] = "C=" + root().string();
    return opts;
  }
  harness::Run run(const std::string& program, const std::vector<std::string>& args) const {
    return harness::runProgram(program, options(args));
  }
  harness::Run tarvik(const std::vector<std::string>& args) const { return run("tarvik", args); }
  // A suite set up by `tarvik init`.
  void init() const {
    const harness::Run r = tarvik({"init"});
    if (r.status != 0) throw std::runtime_error("tarvik init: " + r.err);
  }

  Drive() { fs::create_directories(root()); }

 private:
  harness::TempDir tmp_;
};

// A user record: name, department, own password flag, last change, weeks, number.
inline std::string userRecord(const std::string& name, const std::string& dept, const std::string& own,
                              const std::string& lastChange, const std::string& weeks, int number) {
  // The password field holds scrambled bytes; any bytes do for a listing.
  return pad(name, 25) + pad(dept, 10) + own + "\x93\x8F\x97\x84\xE6\xF1\xC2\xA2" + lastChange + "02-15-93" +
         "08:15" + "03/01/94" + pad(weeks, 2) + "N" + "6" + "0012" + "0140" + std::string(1000, 'B') +
         pad(std::to_string(number), 4);
}
inline std::string deletedRecord(int number) {
  return pad("DELETED", 25) + std::string(1060, ' ') + pad(std::to_string(number), 4);
}
inline std::string auditRecord(const std::string& subject, const std::string& start, const std::string& date) {
  return pad("    " + pad(subject, 25) + pad("Shell Access", 15) + start + start + "00:00" + pad("Attempted", 10) +
                 pad("DOS Shell", 10) + date,
             90);
}

// The characters of a screen file, row r (1-based), as bytes.
inline std::string row(const harness::Screen& s, int r) { return s.row(r); }

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace tarviktest
