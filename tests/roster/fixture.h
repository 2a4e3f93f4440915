// A drive in a temporary directory with the suite's \TARVIK, and user
// records built by hand (independently of the code under test).
#pragma once
#include <sys/xattr.h>

#include <cstdint>
#include <map>
#include <string>

#include "tests/common/harness.h"

namespace rostertest {

namespace fs = std::filesystem;

// Default scrambling of the password field.
inline const std::string defaultKey = "XQZJKV";
constexpr std::uint8_t defaultMask = 0xB5;

inline std::string scrambled(std::string clear) {
  clear.resize(8, ' ');
  for (std::size_t i = 0; i < clear.size(); ++i)
    clear[i] = static_cast<char>(static_cast<std::uint8_t>(clear[i]) ^ defaultKey[i % 6] ^ defaultMask);
  return clear;
}

inline std::string pad(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

// A well-formed record for user `name` holding `number` in its last field.
inline std::string userRecord(const std::string& name, int number, const std::string& password = "SECRET") {
  std::string r = pad(name, 25) + pad("SALES", 10) + "N" + scrambled(password) + "03-01-94" + "02-15-93" +
                  "08:15" + "03/01/94" + "12" + "Y" + "6" + "0012" + "0140";
  std::string block(1000, ' ');
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>('A' + (i + number) % 26);
  r += block + pad(std::to_string(number), 4);
  return r;
}

// The record DELUSER leaves in position `number`.
inline std::string deletedRecord(int number) {
  return pad("DELETED", 25) + std::string(11, ' ') + scrambled("") + std::string(41, ' ') +
         std::string(1000, ' ') + pad(std::to_string(number), 4);
}

inline std::string configText() {
  // One item per line, texts quoted; 28 items.
  const char* items[] = {"15", "1", "7", "1", "14", "7", "1", "0", "0", "7", "15", "0", "0", "7",
                         "1", "1", "0", "\"TEXT, ONE\"", "0", "\"A\"", "\"B\"", "0", "\"C\"", "0",
                         "\"D\"", "\"E\"", "\"F\"", "1"};
  std::string s;
  for (const char* item : items) s += std::string(item) + "\r\n";
  return s;
}

// A temporary drive C: holding \TARVIK with TARVIK.V4 (and what a test adds).
class Drive {
 public:
  explicit Drive(const fs::path& root = {}) : root_(root.empty() ? temp_.path() : root) {
    fs::create_directories(dir());
    harness::writeFile(dir() / "TARVIK.V4", configText());
  }
  fs::path dir() const { return root_ / "TARVIK"; }
  fs::path file(const std::string& name) const { return dir() / name; }
  void write(const std::string& name, const std::string& bytes) const { harness::writeFile(file(name), bytes); }
  std::string read(const std::string& name) const { return harness::readFile(file(name)); }
  bool exists(const std::string& name) const { return fs::exists(file(name)); }

  harness::Run roster(const std::vector<std::string>& args) const {
    harness::RunOptions opts;
    opts.args = args;
    opts.env["TARVIK_DRIVES"] = "C=" + root_.string();
    opts.cwd = dir();
    return harness::runProgram("roster", opts);
  }

  // Every file under the drive: contents, mode and DOS attributes.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root_)) {
      std::string state = std::to_string(static_cast<int>(e.status().permissions())) + "|";
      char attr[64] = {};
      if (getxattr(e.path().c_str(), "user.DOSATTRIB", attr, sizeof attr - 1) > 0) state += attr;
      if (e.is_regular_file()) state += "|" + harness::readFile(e.path());
      files[fs::relative(e.path(), root_).string()] = state;
    }
    return files;
  }

 private:
  harness::TempDir temp_;
  fs::path root_;
};

}  // namespace rostertest
