// The item reader's rules on bytes, and the configuration items read with them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/itemread.h"
#include "support/sysconfig.h"

namespace {

using namespace std::string_literals;

// Collects text items until the first status other than itemOk, so any stop ends the list.
std::vector<std::string> texts(const std::string& bytes) {
  ItemReader reader(bytes);
  std::vector<std::string> out;
  std::string value;
  while (reader.readText(value) == itemOk) out.push_back(value);
  return out;
}

// Quoted text keeps commas and line ends, and an unclosed quote runs to the end. Leading spaces,
// tabs and line feeds are skipped, but of trailing blanks only spaces go. A lone LF is dropped,
// while a lone CR ends an item. NUL bytes vanish, and 0x1A ends the data even inside quotes. A
// blank line gives an empty item, but a final comma does not. Length is not limited.
TEST(ItemReader, TextRules) {
  struct Case {
    std::string bytes;
    std::vector<std::string> items;
  } cases[] = {
      {"\"a, b\",c\r\n", {"a, b", "c"}},
      {"\"line\r\none\"\r\nnext", {"line\r\none", "next"}},
      {"\"q\"  ,  x  \r\n", {"q", "x"}},
      {"\"q\"\r\n\r\n", {"q", ""}},
      {"\"open to the end", {"open to the end"}},
      {"\"\"", {""}},
      {"a,b c,,d", {"a", "b c", "", "d"}},
      {"  \t\n lead and trail  \r\nx", {"lead and trail", "x"}},
      {"tab\tinside\t ,y", {"tab\tinside\t", "y"}},
      {"lf\non\nits own\r\nz", {"lfonits own", "z"}},
      {"cr\ralone\r\r\n", {"cr", "alone", ""}},
      {"n\0u\0l\0\r\n\"q\0\""s, {"nul", "q"}},
      {"a\x1A" "b,c", {"a"}},
      {"\"a\x1A" "b\",c", {"a"}},
      {"\x1A" "a", {}},
      {"", {}},
      {"   ", {}},
      {"a,", {"a"}},
      {std::string(100000, 'x'), {std::string(100000, 'x')}},
  };
  for (const auto& c : cases) EXPECT_EQ(texts(c.bytes), c.items) << testing::PrintToString(c.bytes);
}

// Values must fit 16 bits. Fractions round half to even before the range check, so 32767.5 becomes
// 32768 and fails, while -32768.5 becomes -32768 and passes. Quoted digits, exponents and an empty
// item are not numbers, and NUL bytes between digits are ignored.
TEST(ItemReader, NumberRules) {
  struct Case {
    std::string bytes;
    int status;
    int value;  // when itemOk
  } cases[] = {
      {"42", itemOk, 42},
      {"  -7 ,", itemOk, -7},
      {"+7", itemOk, 7},
      {"32767", itemOk, 32767},
      {"-32768", itemOk, -32768},
      {"000012", itemOk, 12},
      {"32768", itemOutOfRange, 0},
      {"-32769", itemOutOfRange, 0},
      {"99999999999999999999999", itemOutOfRange, 0},
      {"2.5", itemOk, 2},  // halves go to the even neighbour
      {"3.5", itemOk, 4},
      {"-2.5", itemOk, -2},
      {"2.50001", itemOk, 3},
      {"2.4999", itemOk, 2},
      {"7.", itemOk, 7},
      {".5", itemOk, 0},
      {"32767.4", itemOk, 32767},
      {"32767.5", itemOutOfRange, 0},
      {"-32768.5", itemOk, -32768},
      {"abc", itemNotNumber, 0},
      {"12abc", itemNotNumber, 0},
      {"1e3", itemNotNumber, 0},
      {"\"5\"", itemNotNumber, 0},
      {"-", itemNotNumber, 0},
      {".", itemNotNumber, 0},
      {",5", itemNotNumber, 0},  // an empty item is not a number
      {"\r\n\r\n 9", itemOk, 9},  // line ends before a number are skipped
      {"1\0" "2"s, itemOk, 12},
      {"", itemPastEnd, 0},
      {" \r\n\t", itemPastEnd, 0},
      {"\x1A" "5", itemPastEnd, 0},
  };
  for (const auto& c : cases) {
    ItemReader reader(c.bytes);
    // The 1234 sentinel shows that every failed read leaves the output untouched.
    std::int16_t value = 1234;
    EXPECT_EQ(reader.readInt(value), c.status) << testing::PrintToString(c.bytes);
    EXPECT_EQ(value, c.status == itemOk ? c.value : 1234) << testing::PrintToString(c.bytes);
  }
}

// Unlike text, a number ends at a space or a lone LF, so "1 2" is two items. Empty lines between
// numbers are skipped.
TEST(ItemReader, NumbersEndAtBlanksAndLineEnds) {
  ItemReader reader("1 2,3\r\n4\n5\r6 , 7\r\n\r\n8"s);
  std::vector<int> got;
  std::int16_t v = 0;
  while (reader.readInt(v) == itemOk) got.push_back(v);
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(reader.itemsRead(), 8);
}

// A bad item is consumed, so the next read moves past it. itemsRead counts only the two successful
// reads of the four items, and reading past the end keeps giving itemPastEnd.
TEST(ItemReader, ABadNumberIsUsedUp) {
  ItemReader reader("x,5,70000,6");
  std::int16_t v = 0;
  EXPECT_EQ(reader.readInt(v), itemNotNumber);
  EXPECT_EQ(reader.readInt(v), itemOk);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(reader.readInt(v), itemOutOfRange);
  EXPECT_EQ(reader.readInt(v), itemOk);
  EXPECT_EQ(v, 6);
  EXPECT_EQ(reader.readInt(v), itemPastEnd);
  EXPECT_EQ(reader.readInt(v), itemPastEnd);
  EXPECT_EQ(reader.itemsRead(), 2);
}

// Number and text reads share one position. The failed last read leaves t unchanged, and the bytes
// after 0x1A are never reached.
TEST(ItemReader, MixedItems) {
  ItemReader reader("7,\"Text, quoted\",plain,-1\r\n\"last\"\r\n\x1A\0garbage"s);
  std::int16_t n = 0;
  std::string t;
  EXPECT_EQ(reader.readInt(n), itemOk);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(reader.readText(t), itemOk);
  EXPECT_EQ(t, "Text, quoted");
  EXPECT_EQ(reader.readText(t), itemOk);
  EXPECT_EQ(t, "plain");
  EXPECT_EQ(reader.readInt(n), itemOk);
  EXPECT_EQ(n, -1);
  EXPECT_EQ(reader.readText(t), itemOk);
  EXPECT_EQ(t, "last");
  EXPECT_EQ(reader.readText(t), itemPastEnd);
  EXPECT_EQ(t, "last");
}

// A configuration file as the suite's setup program writes it.
const std::vector<std::string> configItems = {
    "14", "1", "15", "1", "11", "7", "1", "0", "0", "7", "15", "14", "0", "7", "1", "3", "5",
    "\"C:\\TARVIK\\LOG, daily\"", "2", "\"ADMIN\"", "\"\"", "30", "\"LPT1\"", "0", "\"A\"", "\"B\"", "\"C\"", "1"};

// separator goes between items and end after the last one.
std::string joined(const std::string& separator, const std::string& end) {
  std::string out;
  for (std::size_t i = 0; i < configItems.size(); ++i) {
    out += configItems[i];
    out += i + 1 < configItems.size() ? separator : end;
  }
  return out;
}

// The first n items, one per line.
std::string firstItems(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += configItems[i] + "\r\n";
  return out;
}

// The status is checked inside, and cfg is returned even when reading fails. problem is filled
// only when a pointer is given.
SystemConfig readConfig(const std::string& bytes, int count, int expectedStatus, std::string* problem = nullptr) {
  ItemReader reader(bytes);
  SystemConfig cfg;
  std::string why;
  EXPECT_EQ(readConfigItems(reader, "TARVIK.V4", count, cfg, why), expectedStatus) << why;
  if (problem) *problem = why;
  return cfg;
}

// Compares only these fields, not every member of SystemConfig.
void expectSame(const SystemConfig& a, const SystemConfig& b) {
  EXPECT_EQ(a.highlightFg, b.highlightFg);
  EXPECT_EQ(a.textFg, b.textFg);
  EXPECT_EQ(a.windowFg, b.windowFg);
  EXPECT_EQ(a.fastVideo, b.fastVideo);
  EXPECT_EQ(a.backgroundPattern, b.backgroundPattern);
  EXPECT_EQ(a.item17, b.item17);
  EXPECT_EQ(a.item18, b.item18);
  EXPECT_EQ(a.item19, b.item19);
  EXPECT_EQ(a.item20, b.item20);
  EXPECT_EQ(a.item21, b.item21);
  EXPECT_EQ(a.item22, b.item22);
  EXPECT_EQ(a.item23, b.item23);
  EXPECT_EQ(a.item24, b.item24);
  EXPECT_EQ(a.item25, b.item25);
  EXPECT_EQ(a.item26, b.item26);
  EXPECT_EQ(a.item27, b.item27);
  EXPECT_EQ(a.generatePasswords, b.generatePasswords);
}

// Line ends, commas, commas with spaces, a trailing 0x1A or no final line end all yield the same
// configuration.
TEST(ConfigItems, OnePerLineAndOneLineGiveTheSame) {
  const SystemConfig lines = readConfig(joined("\r\n", "\r\n"), 28, itemOk);
  EXPECT_EQ(lines.highlightFg, 14);
  EXPECT_EQ(lines.helpFrameFg, 11);
  EXPECT_EQ(lines.barBg, 7);
  EXPECT_EQ(lines.fastVideo, 1);
  EXPECT_EQ(lines.backgroundPattern, 3);
  EXPECT_EQ(lines.item18, "C:\\TARVIK\\LOG, daily");
  EXPECT_EQ(lines.item21, "");
  EXPECT_EQ(lines.item27, "C");
  EXPECT_EQ(lines.generatePasswords, 1);
  expectSame(readConfig(joined(",", "\r\n"), 28, itemOk), lines);
  expectSame(readConfig(joined(", ", "\r\n\x1A"), 28, itemOk), lines);
  expectSame(readConfig(joined(",", ""), 28, itemOk), lines);
}

TEST(ConfigItems, ReadsOnlyWhatIsAskedFor) {
  // Fifteen items are enough for SWEEPER even when the rest is missing.
  const SystemConfig cfg = readConfig(firstItems(15), 15, itemOk);
  EXPECT_EQ(cfg.fastVideo, 1);
  EXPECT_EQ(cfg.backgroundPattern, 0);
}

// Items are named by their 1-based position. A missing item names the first one absent, so 17
// lines end before item 18.
TEST(ConfigItems, ProblemsNameTheItem) {
  auto withItem = [](std::size_t n, const std::string& value) {
    std::vector<std::string> items = configItems;
    items[n - 1] = value;
    std::string out;
    for (const auto& i : items) out += i + "\r\n";
    return out;
  };
  struct Case {
    std::string bytes;
    int status;
    std::string problem;
  } cases[] = {
      {withItem(12, "blue"), itemNotNumber, "TARVIK.V4: item 12 is not a number"},
      {withItem(28, "40000"), itemOutOfRange, "TARVIK.V4: item 28 is outside -32768 to 32767"},
      {firstItems(17), itemPastEnd, "TARVIK.V4: the file ends before item 18"},
      {"", itemPastEnd, "TARVIK.V4: the file ends before item 1"},
      // An unquoted text with a comma takes two items and shifts the rest.
      {withItem(18, "a,b"), itemNotNumber, "TARVIK.V4: item 19 is not a number"},
  };
  for (const auto& c : cases) {
    std::string problem;
    readConfig(c.bytes, 28, c.status, &problem);
    EXPECT_EQ(problem, c.problem);
  }
}

}  // namespace
