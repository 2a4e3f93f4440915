/*
 * Checks the DOS name rules without any drive. cut83 shortens a name to eight characters of base
 * and three of extension, keeping its case; parseName splits a path into a drive number, a rooted
 * flag and cut parts, or returns an error code. Only the first 79 characters of a path are read. C
 * is drive 2, D drive 3, and -1 means no drive was given.
 */
#include <gtest/gtest.h>

#include "platform/dos/dos.h"

using platform::dos::DosName;
using platform::dos::parseName;

TEST(DosNames, CutTo83AsDosCutsThem) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"USER.ACT", "USER.ACT"},          {"longfilename.text", "longfile.tex"},
      {"ABCDEFGHIJ", "ABCDEFGH"},        {"A.B", "A.B"},
      {"NAME.", "NAME"},                 {"..", ".."},
      {"TARVIK.V4", "TARVIK.V4"},        {"AUDIT.$$$", "AUDIT.$$$"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::dos::cut83(c.in), c.out) << c.in;
}

TEST(DosNames, Parse) {
  const struct {
    const char* in;
    int err;
    int drive;
    bool rooted;
    std::vector<std::string> parts;
  } cases[] = {
      {"C:\\TARVIK\\USER.ACT", 0, 2, true, {"TARVIK", "USER.ACT"}},
      {"c:/tarvik/user.act", 0, 2, true, {"tarvik", "user.act"}},
      {"d:file", 0, 3, false, {"file"}},
      {"..\\..\\X", 0, -1, false, {"..", "..", "X"}},
      {"\\", 0, -1, true, {}},
      {"C:", 0, 2, false, {}},
      {"MAIL\\", 0, -1, false, {"MAIL"}},
      {"USER.ACT   ", 0, -1, false, {"USER.ACT"}},  // padded fixed-width field
      {"verylongname.extension\\x", 0, -1, false, {"verylong.ext", "x"}},
      {"", 3, -1, false, {}},
      {"A\\\\B", 3, -1, false, {}},
      {"A*B", 3, -1, false, {}},
      {"A?B", 3, -1, false, {}},
      {"A B", 3, -1, false, {}},
      {"USER.ACT.OLD", 3, -1, false, {}},
      {".PROFILE", 3, -1, false, {}},
      {"...", 3, -1, false, {}},
      {"A|B", 3, -1, false, {}},
      {"1:X", 15, -1, false, {}},
  };
  for (const auto& c : cases) {
    DosName n;
    EXPECT_EQ(parseName(c.in, n), c.err) << c.in;
    if (c.err != 0) continue;
    EXPECT_EQ(n.drive, c.drive) << c.in;
    EXPECT_EQ(n.rooted, c.rooted) << c.in;
    EXPECT_EQ(n.parts, c.parts) << c.in;
  }
}

TEST(DosNames, OnlyTheFirst79CharactersCount) {
  // 79 characters that make a name, then rubbish that would be refused.
  std::string name;
  while (name.size() < 72) name += ".\\";
  name += "NEW.TXT";
  ASSERT_EQ(name.size(), 79u);
  DosName n;
  // The name is exactly 79 characters; the wildcards, bar and doubled backslash after it, each
  // refused in the Parse cases, still parse, so the part past 79 is not read.
  ASSERT_EQ(parseName(name + "*?|JUNK\\\\", n), 0);
  EXPECT_EQ(n.parts.back(), "NEW.TXT");
}
