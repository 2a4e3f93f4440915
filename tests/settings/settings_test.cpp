// The system-wide settings file: what it holds, how the environment
// overrides it, and the malformed lines that stop every program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "support/text.h"
#include "tests/common/harness.h"
#include "tests/common/suite.h"

namespace {

using harness::fs::path;
using harness::readFile;
using harness::RunOptions;
using harness::runProgram;
using harness::TempDir;
using harness::writeFile;

// These six names are the only ones the file may set. Each is unset around every test, because the
// environment overrides the file and a value left in the runner's environment would hide it.
const std::vector<std::string> kFileSettings = {"TARVIK_DRIVES", "DOSPATH",       "COMSPEC",
                                                "TARVIK_PWKEY",  "TARVIK_PWMASK", "TARVIK_ADAPTER"};

// In-process: TARVIK_CONF names the file, the file settings start unset.
class Settings : public ::testing::Test {
 protected:
  TempDir tmp;
  // The file is not created until start() writes it.
  path conf = tmp / "tarvik.conf";

  void SetUp() override {
    ::setenv("TARVIK_CONF", conf.c_str(), 1);
    for (const auto& name : kFileSettings) ::unsetenv(name.c_str());
  }
  void TearDown() override {
    ::unsetenv("TARVIK_CONF");
    for (const auto& name : kFileSettings) ::unsetenv(name.c_str());
    // Drops the settings loaded by this test. Running scrambleStart afterwards, with nothing set,
    // keeps this test's password key and mask from reaching the next test; whatever it reports is
    // ignored.
    platform::resetSettingsForTests();
    std::string ignored;
    scrambleStart(ignored);
  }
  // Writes the file and runs settingsStart on it, with problem cleared first so that only this
  // run's message is checked.
  bool start(const std::string& text, std::string& problem) {
    writeFile(conf, text);
    problem.clear();
    return platform::settingsStart(problem);
  }
  static std::string value(const std::string& name) {
    const char* v = platform::setting(name);
    // "(unset)" tells a missing setting apart from an empty one, which the environment checks
    // need.
    return v ? v : "(unset)";
  }
};

TEST_F(Settings, EachSettingIsReadAndTheEnvironmentOverridesIt) {
  // Covers CRLF and LF endings, blank lines, plain and indented comments, blanks around the name
  // and value, a value that itself holds '=', and a last line with no line end.
  const std::string text =
      "# site settings\r\n"
      "\n"
      "TARVIK_DRIVES=C=/srv/tarvik/c;D=/mnt/stick\r\n"
      "  DOSPATH = C:\\DOS;C:\\TARVIK  \n"
      "COMSPEC=C:\\DUMMY.COM\n"
      "TARVIK_PWKEY=ABCDEF\n"
      "\t# indented comment\n"
      "TARVIK_PWMASK=17\n"
      "TARVIK_ADAPTER=mono";  // no line end at the very end
  std::string problem;
  ASSERT_TRUE(start(text, problem)) << problem;
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"TARVIK_DRIVES", "C=/srv/tarvik/c;D=/mnt/stick"}, {"DOSPATH", "C:\\DOS;C:\\TARVIK"},
      {"COMSPEC", "C:\\DUMMY.COM"},                      {"TARVIK_PWKEY", "ABCDEF"},
      {"TARVIK_PWMASK", "17"},                           {"TARVIK_ADAPTER", "mono"}};
  for (const auto& [name, v] : expected) {
    SCOPED_TRACE(name);
    EXPECT_EQ(value(name), v);
    // rfind(prefix, 0) == 0 is a starts-with test: the source names the file and a line.
    EXPECT_EQ(platform::settingSource(name).rfind(conf.string() + ", line ", 0), 0u);
  }
  EXPECT_EQ(platform::settingSource("DOSPATH"), conf.string() + ", line 4: ");
  // The password key and mask reach the scrambling through the file.
  ASSERT_TRUE(scrambleStart(problem)) << problem;
  EXPECT_EQ(passwordKey(), "ABCDEF");
  EXPECT_EQ(scrambleMask(), 17);

  // The environment wins, even when empty.
  for (const auto& [name, v] : expected) {
    SCOPED_TRACE(name);
    ::setenv(name.c_str(), "", 1);
    EXPECT_EQ(value(name), "");
    EXPECT_EQ(platform::settingSource(name), "");
    ::setenv(name.c_str(), "from-env", 1);
    EXPECT_EQ(value(name), "from-env");
    ::unsetenv(name.c_str());
    EXPECT_EQ(value(name), v);
  }
  // Other settings come only from the environment.
  ::setenv("TARVIK_SYSLOG", "0", 1);
  EXPECT_EQ(value("TARVIK_SYSLOG"), "0");
  ::unsetenv("TARVIK_SYSLOG");
  EXPECT_EQ(value("TARVIK_SYSLOG"), "(unset)");
  EXPECT_FALSE(platform::secureRun());
}

TEST_F(Settings, AMissingFileHoldsNothing) {
  std::string problem;
  ::setenv("TARVIK_CONF", (tmp / "none" / "tarvik.conf").c_str(), 1);
  ASSERT_TRUE(platform::settingsStart(problem)) << problem;
  for (const auto& name : kFileSettings) EXPECT_EQ(value(name), "(unset)") << name;
  // An empty file, and one with only blank and comment lines, are accepted too.
  ASSERT_TRUE(start("", problem)) << problem;
  ASSERT_TRUE(start("\n\n# nothing\n", problem)) << problem;
}

TEST_F(Settings, MalformedLinesAreReportedWithTheirNumber) {
  struct Case {
    std::string text;
    const char* line;   // "line N" the message names
    const char* about;  // and a part of what it says
  };
  // The cases are a line without '=', names that exist elsewhere but are not file settings, a
  // lowercase name (names are case-sensitive), an empty name, and a repeated name. The repeated
  // name's line number counts the blank CRLF line. The last case is a NUL byte: the length-12
  // constructor keeps the NUL, which a plain char* would cut off.
  for (const Case& k : {Case{"DOSPATH=C:\\TARVIK\nC:\\TARVIK\n", "line 2", "is not NAME=VALUE"},
                        Case{"# c\n\nTARVIK_KEYS=x\n", "line 3", "\"TARVIK_KEYS\" is not a setting"},
                        Case{"PATH=C:\\TARVIK\n", "line 1", "\"PATH\" is not a setting"},
                        Case{"dospath=C:\\TARVIK\n", "line 1", "is not a setting"},
                        Case{"=C:\\TARVIK\n", "line 1", "\"\" is not a setting"},
                        Case{"COMSPEC=A\r\n\r\nCOMSPEC=B\r\n", "line 3", "already set on line 1"},
                        Case{std::string("COMSPEC=A\0B\n", 12), "line 1", "NUL"}}) {
    SCOPED_TRACE(k.text);
    std::string problem;
    EXPECT_FALSE(start(k.text, problem));
    EXPECT_NE(problem.find(conf.string() + ", " + k.line + ": "), std::string::npos) << problem;
    EXPECT_NE(problem.find(k.about), std::string::npos) << problem;
    // Nothing of a malformed file counts.
    for (const auto& name : kFileSettings) EXPECT_EQ(value(name), "(unset)") << name;
  }
}

TEST_F(Settings, AFileThatCannotBeReadIsAnError) {
  std::string problem;
  // A directory at the file's path exists but cannot be read as a file.
  harness::fs::create_directories(conf);
  EXPECT_FALSE(platform::settingsStart(problem));
  EXPECT_NE(problem.find(conf.string()), std::string::npos) << problem;
}

// Out-of-range password masks are bad settings; a long one must not
// overflow on the way (the sanitizer build aborted on it).
TEST_F(Settings, PasswordMaskOutOfRangeIsABadSetting) {
  std::string problem;
  // An empty file, so only the environment gives the mask.
  ASSERT_TRUE(start("", problem));
  // The cases are a number past the 64-bit range, one past 255, a negative number, an empty value,
  // trailing junk, and 2147483648 (2^31, one past the int maximum).
  for (const char* mask : {"99999999999999999999", "256", "-1", "", "1x", "2147483648"}) {
    SCOPED_TRACE(mask);
    ::setenv("TARVIK_PWMASK", mask, 1);
    problem.clear();
    EXPECT_FALSE(scrambleStart(problem));
    EXPECT_NE(problem.find("TARVIK_PWMASK"), std::string::npos);
  }
  ::setenv("TARVIK_PWMASK", "255", 1);
  EXPECT_TRUE(scrambleStart(problem)) << problem;
  EXPECT_EQ(scrambleMask(), 255);
}

// Whole programs: DUMMY finds its drives, PATH and COMSPEC in the file alone,
// and every program stops on a bad file before touching anything.
class SettingsFile : public ::testing::Test {
 protected:
  TempDir tmp;
  path conf = tmp / "tarvik.conf";
  path c = tmp / "c";
  path d = tmp / "d";

  void SetUp() override {
    for (const path& p : {c, d}) harness::fs::create_directories(p / "TARVIK");
  }
  RunOptions options() const {
    RunOptions o;
    o.keys = "x";
    // Every run reads this test's file.
    o.env["TARVIK_CONF"] = conf.string();
    o.env["TARVIK_DATE"] = "03-01-1994";
    o.cwd = tmp.path();
    return o;
  }
};

TEST_F(SettingsFile, DummyTakesItsDrivesAndPathFromTheFile) {
  // Only D:\TARVIK is on DOSPATH, so DUMMY's 90-byte AUDIT.ACT (one audit entry) goes to D and C
  // gets none.
  writeFile(conf, "TARVIK_DRIVES=C=" + c.string() + ";D=" + d.string() +
                      "\nDOSPATH=C:\\DOS;D:\\TARVIK\nCOMSPEC=C:\\DUMMY.COM\n");
  auto run = runProgram("dummy", options());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFile(d / "TARVIK" / "AUDIT.ACT").size(), 90u);
  EXPECT_FALSE(harness::fs::exists(c / "TARVIK" / "AUDIT.ACT"));

  // The environment overrides the file, one setting at a time.
  RunOptions o = options();
  // The environment's DOSPATH sends the new entry to C, while the drives still come from the file.
  // D keeps the file from the first run.
  o.env["DOSPATH"] = "C:\\TARVIK";
  run = runProgram("dummy", o);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFile(c / "TARVIK" / "AUDIT.ACT").size(), 90u);
  EXPECT_EQ(readFile(d / "TARVIK" / "AUDIT.ACT").size(), 90u);
}

TEST_F(SettingsFile, ABadLineStopsEveryProgramBeforeAnyFileIsTouched) {
  harness::SuiteDrive drive(harness::configLines({"1"}), c);
  // HOME points at a missing directory, so making a default drive would show as its creation.
  harness::fs::remove_all(tmp / "home");
  struct Case {
    const char* text;
    const char* says;
  };
  // The bad lines are a misspelt name after good lines, and bad values for the adapter, mask,
  // password key and drives. Bad values stop a program just as bad syntax does.
  for (const Case& k : {Case{"# site\nDOSPATH=C:\\TARVIK\nTARVIK_DRIVS=C=/x\n", "line 3"},
                        Case{"TARVIK_ADAPTER=vga\n", "line 1: TARVIK_ADAPTER"},
                        Case{"\nTARVIK_PWMASK=99999999999999999999\n", "line 2: TARVIK_PWMASK"},
                        Case{"TARVIK_PWKEY=abc\n", "line 1: TARVIK_PWKEY"},
                        Case{"TARVIK_DRIVES=C:relative\n", "line 1: TARVIK_DRIVES"}}) {
    writeFile(conf, k.text);
    for (const auto& [program, args] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"dummy", {}}, {"roster", {"*4"}}, {"sweeper", {"*6"}}}) {
      SCOPED_TRACE(program + ": " + k.text);
      const auto before = drive.snapshot();
      RunOptions o = options();
      o.args = args;
      o.cwd = drive.dir();
      o.env["HOME"] = (tmp / "home").string();  // where a default drive C would be made
      o.env["DOSPATH"] = "C:\\TARVIK";
      // TARVIK_DRIVES is given through the environment only when the case is not about it. The
      // environment overrides the file, so giving it would hide a bad TARVIK_DRIVES line.
      if (std::string(k.text).find("TARVIK_DRIVES") == std::string::npos) o.env["TARVIK_DRIVES"] = "C=" + c.string();
      auto run = runProgram(program, o);
      // Each of the three programs exits with 2.
      EXPECT_EQ(run.status, 2) << run.err;
      EXPECT_NE(run.err.find(conf.string() + ", " + k.says), std::string::npos) << run.err;
      // An unchanged snapshot means the bad file stopped the program before it touched the drive.
      EXPECT_EQ(drive.snapshot(), before);
      EXPECT_FALSE(harness::fs::exists(tmp / "home"));
    }
  }
}

}  // namespace
