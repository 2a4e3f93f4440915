// A drive in a temporary directory with \TARVIK and \TARVIK\MAIL, records
// of the files SWEEPER compacts built by hand, and runs of `sweeper`.
#pragma once
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/common/harness.h"
#include "tests/common/suite.h"

namespace sweepertest {

namespace fs = std::filesystem;

constexpr std::size_t userLen = 1089, employeeLen = 50, accountLen = 50, auditLen = 90;
constexpr std::size_t indexLen = 31, textLen = 1243;

using harness::pad;

// Bytes that tell records apart: every record of a test differs from the others.
inline std::string filler(std::size_t n, int seed) {
  std::string s(n, ' ');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('!' + (i * 7 + static_cast<std::size_t>(seed) * 13) % 90);
  return s;
}

inline std::string userRecord(const std::string& name, const std::string& dept, int seed) {
  return pad(name, 25) + pad(dept, 10) + filler(userLen - 39, seed) + pad(std::to_string(seed), 4);
}
inline std::string employeeRecord(const std::string& dept, int seed) {
  return pad(dept, 10) + filler(employeeLen - 10, seed);
}
inline std::string accountRecord(const std::string& head, int seed) {
  return pad(head, 10) + filler(accountLen - 10, seed);
}
// Entry k of an audit log: its number is readable in the subject.
inline std::string auditEntry(int k) {
  return pad("    " + pad("ENTRY " + std::to_string(k), 25) + "Shell Access", 79) + "03-01-94" + "   ";
}
// A mail index entry: a 25-character tag, the mark, a byte, the pointer field.
inline std::string indexEntry(const std::string& tag, char mark, const std::string& pointer) {
  return pad(tag, 25) + std::string(1, mark) + "#" + pad(pointer, 4);
}
inline std::string mailText(int k) { return pad("TEXT " + std::to_string(k), 20) + filler(textLen - 20, k); }

inline std::string joined(const std::vector<std::string>& records) {
  std::string s;
  for (const auto& r : records) s += r;
  return s;
}

inline std::string configText() {
  return harness::configLines({"15", "1", "7", "1", "14", "7", "1", "0", "14", "1", "15", "0", "0", "7",
                               "1", "1", "0", "\"TEXT, ONE\"", "0", "\"A\"", "\"B\"", "0", "\"C\"", "0",
                               "\"D\"", "\"E\"", "\"F\"", "1"});
}

// A temporary drive C: with \TARVIK (holding TARVIK.V4) and \TARVIK\MAIL.
class Drive : public harness::SuiteDrive {
 public:
  explicit Drive(const fs::path& root = {}) : SuiteDrive(configText(), root, {"MAIL"}) {}
  harness::Run sweeper(const std::vector<std::string>& args) const {
    return harness::runProgram("sweeper", options(args));
  }
  harness::Run task(int n) const { return sweeper({"*" + std::to_string(n)}); }
  // The names of the files in \TARVIK (or \TARVIK\MAIL), sorted.
  std::vector<std::string> names(const std::string& sub = "") const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(sub.empty() ? dir() : dir() / sub)) {
      if (e.is_regular_file()) out.push_back(e.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

}  // namespace sweepertest
