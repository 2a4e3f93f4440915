// A drive in a temporary directory with the suite's \TARVIK, and user
// records built by hand (independently of the code under test).
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "tests/common/harness.h"
#include "tests/common/suite.h"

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

using harness::pad;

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

// `count` users named "USER n"; every `deletedEvery`-th deleted (0: none).
inline std::string manyUsers(int count, int deletedEvery = 0) {
  std::string file;
  for (int n = 1; n <= count; ++n)
    file += deletedEvery && n % deletedEvery == 0 ? deletedRecord(n) : userRecord("USER " + std::to_string(n), n);
  return file;
}

inline std::string configText() {
  // One item per line, texts quoted; 28 items.
  return harness::configLines({"15", "1", "7", "1", "14", "7", "1", "0", "0", "7", "15", "0", "0", "7",
                               "1", "1", "0", "\"TEXT, ONE\"", "0", "\"A\"", "\"B\"", "0", "\"C\"", "0",
                               "\"D\"", "\"E\"", "\"F\"", "1"});
}

// A temporary drive C: holding \TARVIK with TARVIK.V4 (and what a test adds).
class Drive : public harness::SuiteDrive {
 public:
  explicit Drive(const fs::path& root = {}) : SuiteDrive(configText(), root) {}
  harness::Run roster(const std::vector<std::string>& args) const {
    return harness::runProgram("roster", options(args));
  }
};

// TARVIK.V4 with item `item` (1..28) replaced.
inline std::string configWith(int item, const std::string& value) {
  std::string s;
  std::size_t start = 0;
  const std::string text = configText();
  for (int i = 1; i <= 28; ++i) {
    const std::size_t end = text.find("\r\n", start);
    s += (i == item ? value : text.substr(start, end - start)) + "\r\n";
    start = end + 2;
  }
  return s;
}

}  // namespace rostertest
