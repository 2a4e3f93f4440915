// The configuration file and item files read through the DOS file services
// from a temporary drive.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/dos/dos.h"
#include "platform/startup.h"
#include "support/itemread.h"
#include "support/sysconfig.h"
#include "tests/common/harness.h"

namespace {

// TARVIK_DRIVES maps C: to a temporary directory holding TARVIK and maps D: to a directory that
// does not exist. The DOS layer is reset before dosStart in SetUp and again in TearDown, and the
// variable is removed, so no test sees another test's drives.
class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::fs::create_directories(drive_ / "TARVIK");
    setenv("TARVIK_DRIVES", ("C=" + drive_.path().string() + ";D=" + (drive_ / "missing").string()).c_str(), 1);
    platform::dos::resetForTests();
    std::string problem;
    ASSERT_TRUE(platform::dosStart(problem)) << problem;
  }
  void TearDown() override {
    platform::dos::resetForTests();
    unsetenv("TARVIK_DRIVES");
  }
  void write(const std::string& name, const std::string& bytes) { harness::writeFile(drive_ / "TARVIK" / name, bytes); }

  harness::TempDir drive_;
};

// The 28 items, one per CRLF line, followed by a 0x1A byte; the item reader tests show that byte
// ends the data.
const std::string goodConfig =
    "14\r\n1\r\n15\r\n1\r\n11\r\n7\r\n1\r\n0\r\n0\r\n7\r\n15\r\n14\r\n0\r\n7\r\n1\r\n3\r\n5\r\n"
    "\"LOG, daily\"\r\n2\r\n\"ADMIN\"\r\n\"\"\r\n30\r\n\"LPT1\"\r\n0\r\n\"A\"\r\n\"B\"\r\n\"C\"\r\n1\r\n\x1A";

TEST_F(ConfigFile, ReadsAllItems) {
  write("TARVIK.V4", goodConfig);
  SystemConfig cfg;
  std::string problem;
  ASSERT_EQ(readConfigItems("C:\\TARVIK\\TARVIK.V4", 28, cfg, problem), itemOk) << problem;
  EXPECT_EQ(cfg.highlightFg, 14);
  EXPECT_EQ(cfg.backgroundPattern, 3);
  EXPECT_EQ(cfg.item18, "LOG, daily");
  EXPECT_EQ(cfg.generatePasswords, 1);
}

// The file on disk has a lower-case name and mode 0444, yet opening it by its upper-case DOS name
// still works.
TEST_F(ConfigFile, ReadOnlyLowerCaseNameStillRead) {
  // The suite keeps the file read-only; the host name may be in any case.
  write("tarvik.v4", goodConfig);
  ASSERT_EQ(::chmod((drive_ / "TARVIK" / "tarvik.v4").c_str(), 0444), 0);
  SystemConfig cfg;
  std::string problem;
  EXPECT_EQ(readConfigItems("C:\\TARVIK\\TARVIK.V4", 16, cfg, problem), itemOk) << problem;
  // Item 15 of goodConfig is 1; reading 16 items also reaches backgroundPattern.
  EXPECT_EQ(cfg.fastVideo, 1);
}

// Before each case any earlier TARVIK.V4 is removed, and empty bytes mean no file is written. D:
// maps to a missing directory, so opening there fails too. Open failures name the full DOS path,
// while read problems name only TARVIK.V4. In the fourth case, bytes after 0x1A do not count, so
// the file ends before item 4.
TEST_F(ConfigFile, ProblemsForTheOperator) {
  struct Case {
    std::string bytes;  // empty: no file at all
    std::string path;
    int status;
    std::string problem;
  } cases[] = {
      {"", "C:\\TARVIK\\TARVIK.V4", itemNoFile, "cannot open C:\\TARVIK\\TARVIK.V4"},
      {"", "D:\\TARVIK\\TARVIK.V4", itemNoFile, "cannot open D:\\TARVIK\\TARVIK.V4"},
      {"1,2,3\r\n", "C:\\TARVIK\\TARVIK.V4", itemPastEnd, "TARVIK.V4: the file ends before item 4"},
      {"1,2,3\x1A,4,5", "C:\\TARVIK\\TARVIK.V4", itemPastEnd, "TARVIK.V4: the file ends before item 4"},
      {"1,2,red\r\n", "C:\\TARVIK\\TARVIK.V4", itemNotNumber, "TARVIK.V4: item 3 is not a number"},
  };
  for (const auto& c : cases) {
    harness::fs::remove(drive_ / "TARVIK" / "TARVIK.V4");
    if (!c.bytes.empty()) write("TARVIK.V4", c.bytes);
    SystemConfig cfg;
    std::string problem;
    EXPECT_EQ(readConfigItems(c.path, 28, cfg, problem), c.status) << c.problem;
    EXPECT_EQ(problem, c.problem);
  }
}

// A file that exists but is empty gives itemPastEnd for item 1, not itemNoFile.
TEST_F(ConfigFile, EmptyFileEndsBeforeTheFirstItem) {
  write("TARVIK.V4", "");
  SystemConfig cfg;
  std::string problem;
  EXPECT_EQ(readConfigItems("C:\\TARVIK\\TARVIK.V4", 15, cfg, problem), itemPastEnd);
  EXPECT_EQ(problem, "TARVIK.V4: the file ends before item 1");
}

// Reopening the same reader starts again from its first item.
TEST_F(ConfigFile, ReaderOpenAndDeviceFault) {
  write("TARVIK.HLP", "\"Topic\",\"text, more\"\r\n");
  ItemReader reader;
  ASSERT_EQ(reader.open("C:\\TARVIK\\TARVIK.HLP"), itemOk);
  std::string t;
  EXPECT_EQ(reader.readText(t), itemOk);
  EXPECT_EQ(reader.readText(t), itemOk);
  EXPECT_EQ(t, "text, more");
  // Opening again starts from the first item.
  ASSERT_EQ(reader.open("C:\\TARVIK\\TARVIK.HLP"), itemOk);
  EXPECT_EQ(reader.readText(t), itemOk);
  EXPECT_EQ(t, "Topic");

  // With a read error injected, open reports itemNoFile and the reader then yields nothing, not
  // the contents it held before.
  platform::dos::failNext(platform::dos::Fault::Read, EIO);
  EXPECT_EQ(reader.open("C:\\TARVIK\\TARVIK.HLP"), itemNoFile);
  EXPECT_EQ(reader.readText(t), itemPastEnd);
  EXPECT_EQ(reader.open("C:\\TARVIK\\NOSUCH.HLP"), itemNoFile);
}

}  // namespace
