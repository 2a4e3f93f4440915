// A temporary drive C: with the suite's \TARVIK and its TARVIK.V4, for
// whole-program tests of the suite's programs.
#pragma once
#include <sys/xattr.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/common/harness.h"

namespace harness {

inline std::string pad(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

// TARVIK.V4 written one item per line, each ended by CR LF.
inline std::string configLines(const std::vector<std::string>& items) {
  std::string s;
  for (const std::string& item : items) s += item + "\r\n";
  return s;
}

class SuiteDrive {
 public:
  // root empty: a fresh temporary directory. subdirs: made below \TARVIK.
  SuiteDrive(const std::string& config, const fs::path& root, const std::vector<std::string>& subdirs = {})
      : root_(root.empty() ? temp_.path() : root) {
    fs::create_directories(dir());
    for (const std::string& sub : subdirs) fs::create_directories(dir() / sub);
    writeFile(dir() / "TARVIK.V4", config);
  }
  const fs::path& root() const { return root_; }
  fs::path dir() const { return root_ / "TARVIK"; }
  fs::path file(const std::string& name) const { return dir() / name; }
  void write(const std::string& name, const std::string& bytes) const { writeFile(file(name), bytes); }
  std::string read(const std::string& name) const { return readFile(file(name)); }
  bool exists(const std::string& name) const { return fs::exists(file(name)); }

  // A headless run with this drive as C: and \TARVIK as the working directory.
  RunOptions options(const std::vector<std::string>& args) const {
    RunOptions opts;
    opts.args = args;
    opts.env["TARVIK_DRIVES"] = "C=" + root_.string();
    opts.cwd = dir();
    return opts;
  }

  // Every file and directory under the drive: contents, mode and DOS attributes.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root_)) {
      std::string state = std::to_string(static_cast<int>(e.status().permissions())) + "|";
      char attr[64] = {};
      if (getxattr(e.path().c_str(), "user.DOSATTRIB", attr, sizeof attr - 1) > 0) state += attr;
      if (e.is_regular_file()) state += "|" + readFile(e.path());
      files[fs::relative(e.path(), root_).string()] = state;
    }
    return files;
  }

 private:
  TempDir temp_;
  fs::path root_;
};

}  // namespace harness
