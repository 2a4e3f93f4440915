// The line editor on a scripted machine: text, len, cursor and exit key
// after a run of keys, what the field shows, and the cursor shapes.
#include <gtest/gtest.h>

#include <string>

#include "platform/pc/pc.h"
#include "platform/pc/testing.h"
#include "support/console.h"
#include "support/editor.h"
#include "support/input.h"
#include "support/screen.h"

namespace {

namespace pc = platform::pc;
namespace pt = platform::pctest;

// Row and column are 1-based, as the snapshot offsets below show by subtracting 1 from each.
constexpr int kRow = 5, kCol = 11;  // field origin
// The mask tests expect kMaskAttr on the fixed mask characters and kAttr on every input cell.
constexpr std::int16_t kAttr = 0x70, kMaskAttr = 0x0E;

// One scripted edit: the starting text and len, the keys to play, and what the field must hold
// afterwards. Defaulted members leave each option off, so a row only names the options it needs.
struct Case {
  const char* what;
  std::string text;
  int len;
  const char* keys;
  std::string textAfter;
  int lenAfter;
  // Computed as the machine's cursor column minus kCol, read after EDITLINE returns.
  int cursor;  // index in the field after leaving
  int exit;
  // Going by the rows below, start 2 puts the cursor on index 1, e.g. inserting x into "ABC" gives
  // "AxBC". Start 0 puts it on index 0.
  int start = 0;
  bool insert = false;
  int classes = 0x37;
  bool mustFill = false;
  bool autoExit = false;
  bool upper = false;
  bool exitExt = false;
  bool tabExit = false;
  // Left at -1, check skips the beep count entirely.
  int beeps = -1;  // -1: not looked at
};

struct Outcome {
  std::string text;
  int len = 0, cursor = 0, exit = 0;
  unsigned beeps = 0;
  // Set when the key script ran out while the editor was still inside the field.
  bool ended = false;
};

// The editor options are global and carry over between fields, so every row sets all of them to
// avoid inheriting the previous row's settings. A true flag is passed as -1 and a false one as 0.
// The cursor is then placed on the field origin, where the editor starts from.
void setOptions(const Case& c) {
  EDSETUP("_", c.exitExt ? -1 : 0, -1, -1, 1);
  EDSTART(static_cast<std::int16_t>(c.start), c.autoExit ? -1 : 0);
  EDKEYS(c.upper ? -1 : 0, c.tabExit ? -1 : 0);
  SETLOCKS(c.insert ? -1 : 0, 0, 0, 0);
  conLocate(kRow, kCol);
}

// Reads the cursor position and the beep counter after the edit. A cursor at column 13 with kCol
// 11 gives cursor 2.
Outcome cursorAndRest(Outcome o) {
  int row = 0, col = 0;
  std::uint16_t shape = 0;
  pt::cursor(row, col, shape);
  o.cursor = col - kCol;
  o.beeps = pt::counters().beeps;
  return o;
}

// Loads the key script first and then the options. The exit key starts at -999, a value no row
// expects, so an exit key that is never written cannot pass by accident.
Outcome editLine(const Case& c) {
  pt::reset(c.keys);
  setOptions(c);
  Outcome o;
  o.text = c.text;
  std::int16_t len = static_cast<std::int16_t>(c.len), exitKey = -999;
  try {
    // If the keys run out inside the field, ScriptEnded is caught. len and the exit key are still
    // recorded, and check then reports the case as unfinished.
    EDITLINE(o.text, len, static_cast<std::int16_t>(c.classes), c.mustFill ? -1 : 0, kAttr, exitKey);
  } catch (const pt::ScriptEnded&) {
    o.ended = true;
  }
  o.len = len;
  o.exit = exitKey;
  return cursorAndRest(o);
}

// An unfinished run stops this case's checks at once, because its other fields would be
// meaningless.
void check(const Case& c, const Outcome& o) {
  SCOPED_TRACE(c.what);
  ASSERT_FALSE(o.ended) << "still in the field when the keys ran out";
  EXPECT_EQ(o.text, c.textAfter);
  EXPECT_EQ(o.len, c.lenAfter);
  EXPECT_EQ(o.cursor, c.cursor);
  EXPECT_EQ(o.exit, c.exit);
  if (c.beeps >= 0) {
    EXPECT_EQ(o.beeps, static_cast<unsigned>(c.beeps));
  }
}

// Each row is a separate run with its own script and options, so rows do not depend on each
// other's order.
TEST(LineEditor, PlainFieldKeys) {
  const Case cases[] = {
      {.what = "insert in the middle", .text = "ABC     ", .len = 3, .keys = "x{Enter}", .textAfter = "AxBC    ",
       .lenAfter = 4, .cursor = 2, .exit = 13, .start = 2, .insert = true},
      {.what = "overwrite in the middle", .text = "ABC     ", .len = 3, .keys = "x{Enter}", .textAfter = "AxC     ",
       .lenAfter = 3, .cursor = 2, .exit = 13, .start = 2},
      {.what = "overwrite at the end grows the text", .text = "ABC     ", .len = 3, .keys = "de{Enter}",
       .textAfter = "ABCde   ", .lenAfter = 5, .cursor = 5, .exit = 13, .start = 4},
      {.what = "insert when full drops the character silently", .text = "ABCDEFGH", .len = 8, .keys = "x{Enter}",
       .textAfter = "ABCDEFGH", .lenAfter = 8, .cursor = 2, .exit = 13, .start = 3, .insert = true, .beeps = 0},
      {.what = "typing past the end beeps", .text = "ABCDEFGH", .len = 8, .keys = "{End}x{Enter}",
       .textAfter = "ABCDEFGH", .lenAfter = 8, .cursor = 8, .exit = 13, .beeps = 1},
      {.what = "Del at index 1", .text = "AxBC    ", .len = 4, .keys = "{Del}{Enter}", .textAfter = "ABC     ",
       .lenAfter = 3, .cursor = 1, .exit = 13, .start = 2},
      {.what = "Ctrl-G deletes too", .text = "AxBC    ", .len = 4, .keys = "{Ctrl-G}{Enter}", .textAfter = "ABC     ",
       .lenAfter = 3, .cursor = 1, .exit = 13, .start = 2},
      {.what = "Del at the end of the text", .text = "ABC     ", .len = 3, .keys = "{End}{Del}{Enter}",
       .textAfter = "ABC     ", .lenAfter = 3, .cursor = 3, .exit = 13},
      {.what = "Backspace at index 0", .text = "ABC     ", .len = 3, .keys = "{Backspace}{Enter}",
       .textAfter = "ABC     ", .lenAfter = 3, .cursor = 0, .exit = 13, .beeps = 1},
      {.what = "Backspace at the end", .text = "ABC     ", .len = 3, .keys = "{End}{Backspace}{Enter}",
       .textAfter = "AB      ", .lenAfter = 2, .cursor = 2, .exit = 13},
      {.what = "7Fh is Backspace", .text = "ABC     ", .len = 3, .keys = "{Key 127,14}{Enter}",
       .textAfter = "AC      ", .lenAfter = 2, .cursor = 1, .exit = 13, .start = 3},
      {.what = "mustFill holds Enter and Esc until full", .text = "ABC     ", .len = 3,
       .keys = "{Enter}{Esc}{End}defgh{Enter}", .textAfter = "ABCdefgh", .lenAfter = 8, .cursor = 8, .exit = 13,
       .mustFill = true, .beeps = 2},
      {.what = "autoExit on the last free character", .text = "ABCDEFG ", .len = 7, .keys = "h",
       .textAfter = "ABCDEFGh", .lenAfter = 8, .cursor = 8, .exit = 0, .start = 8, .autoExit = true},
      {.what = "digits only", .text = "ABC     ", .len = 3, .keys = "a5{Enter}", .textAfter = "ABC5    ",
       .lenAfter = 4, .cursor = 4, .exit = 13, .start = 4, .classes = 2, .beeps = 1},
      {.what = "class 0 takes nothing, without a beep", .text = "ABC     ", .len = 3, .keys = "a5 #{Enter}",
       .textAfter = "ABC     ", .lenAfter = 3, .cursor = 3, .exit = 13, .start = 4, .classes = 0, .beeps = 0},
      {.what = "the blank is a class of its own", .text = "AB      ", .len = 2, .keys = " {Enter}",
       .textAfter = "AB      ", .lenAfter = 2, .cursor = 2, .exit = 13, .start = 3, .classes = 1},
      {.what = "upper", .text = "        ", .len = 0, .keys = "q{Enter}", .textAfter = "Q       ", .lenAfter = 1,
       .cursor = 1, .exit = 13, .upper = true},
      {.what = "exitExt: Up leaves", .text = "ABC     ", .len = 3, .keys = "{Up}", .textAfter = "ABC     ",
       .lenAfter = 3, .cursor = 0, .exit = -72, .exitExt = true},
      {.what = "exitExt: F1 leaves, Home and End stay", .text = "ABC     ", .len = 3, .keys = "{End}{Home}{F1}",
       .textAfter = "ABC     ", .lenAfter = 3, .cursor = 0, .exit = -59, .exitExt = true},
      {.what = "exitExt: Ctrl-X is Down", .text = "ABC     ", .len = 3, .keys = "{Ctrl-X}", .textAfter = "ABC     ",
       .lenAfter = 3, .cursor = 0, .exit = -80, .exitExt = true},
      {.what = "without exitExt Up is invalid", .text = "ABC     ", .len = 3, .keys = "{Up}{Ctrl-E}{Enter}",
       .textAfter = "ABC     ", .lenAfter = 3, .cursor = 0, .exit = 13, .beeps = 2},
      {.what = "tabExit: Tab", .text = "ABC     ", .len = 3, .keys = "{Tab}", .textAfter = "ABC     ", .lenAfter = 3,
       .cursor = 0, .exit = 9, .tabExit = true},
      {.what = "tabExit: Shift-Tab", .text = "ABC     ", .len = 3, .keys = "{Shift-Tab}", .textAfter = "ABC     ",
       .lenAfter = 3, .cursor = 0, .exit = -15, .tabExit = true},
      {.what = "exitExt alone: Shift-Tab leaves, Tab does not", .text = "ABC     ", .len = 3,
       .keys = "{Tab}{Shift-Tab}", .textAfter = "ABC     ", .lenAfter = 3, .cursor = 0, .exit = -15,
       .exitExt = true, .beeps = 1},
      {.what = "Esc", .text = "ABC     ", .len = 3, .keys = "z{Esc}", .textAfter = "zBC     ", .lenAfter = 3,
       .cursor = 1, .exit = 27},
      {.what = "Ctrl-Q S goes home", .text = "ABCDE   ", .len = 5, .keys = "{Ctrl-Q}s{Enter}", .textAfter = "ABCDE   ",
       .lenAfter = 5, .cursor = 0, .exit = 13, .start = 4},
      {.what = "Ctrl-S alone goes one left", .text = "ABCDE   ", .len = 5, .keys = "{Ctrl-S}{Enter}",
       .textAfter = "ABCDE   ", .lenAfter = 5, .cursor = 2, .exit = 13, .start = 4},
      {.what = "Ctrl-Q Ctrl-S goes home too", .text = "ABCDE   ", .len = 5, .keys = "{Ctrl-Q}{Ctrl-S}{Enter}",
       .textAfter = "ABCDE   ", .lenAfter = 5, .cursor = 0, .exit = 13, .start = 4},
      {.what = "Ctrl-Q D goes to the end", .text = "ABCDE   ", .len = 5, .keys = "{Ctrl-Q}D{Enter}",
       .textAfter = "ABCDE   ", .lenAfter = 5, .cursor = 5, .exit = 13},
      {.what = "Ctrl-Q applies to one key only", .text = "ABCDE   ", .len = 5, .keys = "{Ctrl-Q}{Left}s{Enter}",
       .textAfter = "ABCsE   ", .lenAfter = 5, .cursor = 4, .exit = 13, .start = 5},
      {.what = "Right stops at len; Ctrl-D too", .text = "ABC     ", .len = 3, .keys = "{Right}{Ctrl-D}{Right}{Enter}",
       .textAfter = "ABC     ", .lenAfter = 3, .cursor = 3, .exit = 13, .start = 2},
      {.what = "Left stops at 0", .text = "ABC     ", .len = 3, .keys = "{Left}{Left}{Enter}", .textAfter = "ABC     ",
       .lenAfter = 3, .cursor = 0, .exit = 13, .start = 2},
      {.what = "Ctrl-End blanks to the end", .text = "ABCDE   ", .len = 5, .keys = "{Ctrl-End}{Enter}",
       .textAfter = "AB      ", .lenAfter = 2, .cursor = 2, .exit = 13, .start = 3},
      {.what = "Ctrl-Q Y blanks to the end", .text = "ABCDE   ", .len = 5, .keys = "{Ctrl-Q}y{Enter}",
       .textAfter = "AB      ", .lenAfter = 2, .cursor = 2, .exit = 13, .start = 3},
      {.what = "Ctrl-Q Ctrl-Y blanks to the end", .text = "ABCDE   ", .len = 5, .keys = "{Ctrl-Q}{Ctrl-Y}{Enter}",
       .textAfter = "AB      ", .lenAfter = 2, .cursor = 2, .exit = 13, .start = 3},
      {.what = "Ctrl-Y alone is invalid", .text = "ABCDE   ", .len = 5, .keys = "{Ctrl-Y}{Enter}",
       .textAfter = "ABCDE   ", .lenAfter = 5, .cursor = 2, .exit = 13, .start = 3, .beeps = 1},
      {.what = "word right", .text = "ab  cd  ", .len = 6, .keys = "{Ctrl-Right}{Enter}", .textAfter = "ab  cd  ",
       .lenAfter = 6, .cursor = 4, .exit = 13},
      {.what = "word right from the last word stops at len", .text = "ab  cd  ", .len = 6,
       .keys = "{Ctrl-F}{Ctrl-F}{Enter}", .textAfter = "ab  cd  ", .lenAfter = 6, .cursor = 6, .exit = 13},
      {.what = "word left", .text = "ab  cd  ", .len = 6, .keys = "{Ctrl-Left}{Enter}", .textAfter = "ab  cd  ",
       .lenAfter = 6, .cursor = 0, .exit = 13, .start = 5},
      {.what = "word left from inside a word", .text = "ab  cd  ", .len = 6, .keys = "{Ctrl-A}{Enter}",
       .textAfter = "ab  cd  ", .lenAfter = 6, .cursor = 4, .exit = 13, .start = 6},
      {.what = "Ctrl-V turns insert on", .text = "ABC     ", .len = 3, .keys = "{Ctrl-V}x{Enter}", .textAfter = "xABC    ",
       .lenAfter = 4, .cursor = 1, .exit = 13},
      {.what = "Ins turns insert off", .text = "ABC     ", .len = 3, .keys = "{Ins}x{Enter}", .textAfter = "xBC     ",
       .lenAfter = 3, .cursor = 1, .exit = 13, .insert = true},
  };
  // editLine resets the machine for each row before applying that row's keys.
  for (const Case& c : cases) check(c, editLine(c));
}

// With len 0 the editor returns at once with exit 0. It leaves the screen and the cursor shape
// alone and reads no key, even with classes -1 and mustFill on.
TEST(LineEditor, EmptyTextLeavesAtOnceAndTouchesNothing) {
  pt::reset("x");
  conLocate(kRow, kCol);
  // cursorShape(6, 7) reads back as 0x0607, with the first value in the high byte.
  cursorShape(6, 7);
  const auto before = pt::screen();
  std::string text;
  std::int16_t len = 0, exitKey = -1;
  EDITLINE(text, len, -1, -1, kAttr, exitKey);
  EXPECT_EQ(exitKey, 0);
  EXPECT_EQ(len, 0);
  int row = 0, col = 0;
  std::uint16_t shape = 0;
  pt::cursor(row, col, shape);
  EXPECT_EQ(shape, 0x0607);
  EXPECT_EQ(pt::screen(), before);
  // The key is still there for whoever reads next.
  std::int16_t a = 0, s = 0, l = 0, r = 0;
  // The x queued by reset is still the first key read after the editor returns.
  GETKEY(0, a, s, l, r);
  EXPECT_EQ(a, 'x');
}

// Insert is on and start 2, so x goes in at index 1. The Snap key records the screen mid-edit,
// while the cursor is still in the field.
TEST(LineEditor, FieldShowsTextThenFillAndNothingPastTheRowEnd) {
  pt::reset("x{Snap}{Enter}");
  EDSETUP("_", 0, 0, 0, 1);
  EDSTART(2, 0);
  EDKEYS(0, 0);
  SETLOCKS(-1, 0, 0, 0);
  conLocate(kRow, kCol);
  std::string text = "ABC     ";
  std::int16_t len = 3, exitKey = 0;
  EDITLINE(text, len, -1, 0, kAttr, exitKey);
  ASSERT_EQ(pt::snaps().size(), 1u);
  std::string shown;
  for (int i = 0; i < 8; ++i) {
    // Each screen cell takes two bytes, the character and then its attribute, on 80 columns. For i
    // = 0 the character is at ((4*80)+10)*2 = 660 and the attribute at 661.
    shown += static_cast<char>(pt::snaps()[0][static_cast<std::size_t>(((kRow - 1) * 80 + kCol - 1 + i) * 2)]);
    EXPECT_EQ(pt::snaps()[0][static_cast<std::size_t>(((kRow - 1) * 80 + kCol - 1 + i) * 2 + 1)], kAttr);
  }
  // The 8-wide field shows the text, then the fill character in place of the trailing blanks.
  EXPECT_EQ(shown, "AxBC____");
  // The cell just past the field keeps its blank and attribute 0x07, so nothing is drawn beyond
  // the field's width.
  EXPECT_EQ(pt::ch(kRow, kCol + 8), ' ');
  EXPECT_EQ(pt::attr(kRow, kCol + 8), 0x07);

  // A field that runs past column 80 is cut there; the cursor at the end
  // stays on column 80.
  pt::reset("{End}{Enter}");
  EDSTART(0, 0);
  // Starting at column 75 leaves room for only six of the ten characters, columns 75 through 80.
  conLocate(kRow, 75);
  text = "0123456789";
  len = 10;
  EDITLINE(text, len, -1, 0, kAttr, exitKey);
  // substr(74) covers columns 75 to 80 of the row.
  EXPECT_EQ(pt::rowText(kRow).substr(74), "012345");
  // The next row stays blank, so the cut-off text does not wrap.
  EXPECT_EQ(pt::rowText(kRow + 1).substr(0, 6), "      ");
  int row = 0, col = 0;
  std::uint16_t shape = 0;
  pt::cursor(row, col, shape);
  // End would reach index 10, which would be column 85. The cursor instead stays on column 80.
  EXPECT_EQ(col, 80);
}

// The cursor shape while editing (the script runs out inside the field),
// and the shape given back on leaving.
std::uint16_t shapeWhileEditing(const std::string& keys, bool insert, bool colour) {
  // A script that ends inside the field throws ScriptEnded, so the shape read afterwards is the
  // one used while editing, not the one restored on leaving. The colour flag selects the display
  // kind in the test machine.
  pt::reset(keys, colour);
  EDSTART(0, 0);
  SETLOCKS(insert ? -1 : 0, 0, 0, 0);
  conLocate(kRow, kCol);
  std::string text = "ABC";
  std::int16_t len = 3, exitKey = 0;
  try {
    EDITLINE(text, len, -1, 0, kAttr, exitKey);
  } catch (const pt::ScriptEnded&) {
  }
  int row = 0, col = 0;
  std::uint16_t shape = 0;
  pt::cursor(row, col, shape);
  return shape;
}

TEST(LineEditor, CursorShapesShowInsertAndOverwrite) {
  // In each display kind, insert and overwrite differ only in the high byte, and the low byte
  // stays the same.
  EXPECT_EQ(shapeWhileEditing("", true, true), 0x0007);
  EXPECT_EQ(shapeWhileEditing("", false, true), 0x0407);
  // Ins switches overwrite to the insert shape. Ctrl-V switches insert to the overwrite shape, so
  // both keys toggle the mode rather than set it.
  EXPECT_EQ(shapeWhileEditing("{Ins}", false, true), 0x0007);
  EXPECT_EQ(shapeWhileEditing("{Ctrl-V}", true, true), 0x0407);
  EXPECT_EQ(shapeWhileEditing("", true, false), 0x000D);
  EXPECT_EQ(shapeWhileEditing("", false, false), 0x0A0D);
  // Leaving puts back the shape the field found.
  pt::reset("{Ins}{Enter}");
  cursorShape(6, 7);
  conLocate(kRow, kCol);
  std::string text = "ABC";
  std::int16_t len = 3, exitKey = 0;
  EDITLINE(text, len, -1, 0, kAttr, exitKey);
  int row = 0, col = 0;
  std::uint16_t shape = 0;
  pt::cursor(row, col, shape);
  EXPECT_EQ(shape, 0x0607);
}

// textAfter is the full masked text and rawAfter only the input characters. shown is the field as
// captured by Snap.
struct MaskCase {
  const char* what;
  const char* keys;
  std::string textAfter;
  std::string rawAfter;
  int cursor;
  int exit;
  std::string shown;  // the field just before leaving
  bool insert = false;
};

// Input cells not yet typed show the fill character while editing, but come back as 0 in both text
// and raw. For example, typing 123 shows "12/3_/__" and returns "12/30/00" with raw "123000".
TEST(LineEditor, DateMask) {
  const MaskCase cases[] = {
      {"three digits, then the zeros", "123{Snap}{Enter}", "12/30/00", "123000", 4, 13, "12/3_/__"},
      {"a full date leaves the cursor at the end", "123199{Snap}{Enter}", "12/31/99", "123199", 8, 13, "12/31/99"},
      {"letters are refused", "1a2{Snap}{Esc}", "12/00/00", "120000", 3, 27, "12/__/__"},
      {"Backspace steps back over the slash", "123{Backspace}{Backspace}{Snap}{Enter}", "10/00/00", "100000", 1, 13,
       "1_/__/__"},
      {"Del pulls the later digits over the slash", "1234{Home}{Del}{Snap}{Enter}", "23/40/00", "234000", 0, 13,
       "23/4_/__"},
      {"insert pushes digits over the slash", "1234{Home}{Ins}9{Snap}{Enter}", "91/23/40", "912340", 1, 13,
       "91/23/4_"},
      {"Ctrl-End blanks, the slashes come back", "1234{Home}{Right}{Ctrl-End}{Snap}{Enter}", "10/00/00", "100000",
       1, 13, "1_/__/__"},
      {"Left and Right skip the slash", "12{Left}{Right}{Right}{Left}5{Snap}{Enter}", "15/00/00", "150000", 3, 13,
       "15/__/__"},
      {"End goes to the end of the entry", "123{Home}{End}4{Snap}{Enter}", "12/34/00", "123400", 6, 13,
       "12/34/__"},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.what);
    pt::reset(c.keys);
    EDSETUP("_", 0, -1, -1, 1);
    EDSTART(0, 0);
    EDKEYS(0, 0);
    SETLOCKS(c.insert ? -1 : 0, 0, 0, 0);
    conLocate(kRow, kCol);
    // Both strings start with values that none of the expected results keep, so every character
    // they end with was written by the editor.
    std::string text(8, ' '), raw(6, '?');
    std::int16_t len = 0, exitKey = 0;
    ASSERT_NO_THROW(EDITMASK(text, len, "##/##/##", raw, 2, 0, kMaskAttr, kAttr, exitKey));
    EXPECT_EQ(text, c.textAfter);
    EXPECT_EQ(raw, c.rawAfter);
    EXPECT_EQ(len, 8);
    EXPECT_EQ(exitKey, c.exit);
    int row = 0, col = 0;
    std::uint16_t shape = 0;
    pt::cursor(row, col, shape);
    EXPECT_EQ(col - kCol, c.cursor);
    ASSERT_EQ(pt::snaps().size(), 1u);
    std::string shown;
    for (int i = 0; i < 8; ++i) {
      const std::size_t at = static_cast<std::size_t>(((kRow - 1) * 80 + kCol - 1 + i) * 2);
      shown += static_cast<char>(pt::snaps()[0][at]);
      // Indexes 2 and 5 are the slashes of "##/##/##", which are drawn in kMaskAttr.
      EXPECT_EQ(pt::snaps()[0][at + 1], i == 2 || i == 5 ? kMaskAttr : kAttr) << i;
    }
    EXPECT_EQ(shown, c.shown);
  }
}

TEST(LineEditor, MaskWithBlankInputsAndAShortRaw) {
  // Blank input positions stay blank; raw keeps its length.
  pt::reset("ab{Enter}");
  // The fill is "." and upper is on, so a and b are stored as A and B.
  EDSETUP(".", 0, 0, 0, 1);
  EDSTART(0, 0);
  EDKEYS(-1, 0);
  SETLOCKS(0, 0, 0, 0);
  conLocate(kRow, kCol);
  std::string text = "xxxxxxx", raw = "??";
  std::int16_t len = 0, exitKey = 0;
  // Here the blank mask positions accept input. An untouched blank stays a blank, while the
  // unfilled # comes back as 0.
  EDITMASK(text, len, "[   ]#", raw, -1, 0, kMaskAttr, kAttr, exitKey);
  EXPECT_EQ(text, "[AB ]0x");  // W is the mask's 6; the seventh byte stays
  // raw is only two characters long and stays that way, holding just the first two inputs.
  EXPECT_EQ(raw, "AB");
  // len becomes the mask's length of 6, so the seventh character of text is left as it was.
  EXPECT_EQ(len, 6);
  // The cursor starts on the first input position.
  pt::reset("");
  conLocate(kRow, kCol);
  try {
    EDITMASK(text, len, "[   ]#", raw, -1, 0, kMaskAttr, kAttr, exitKey);
  } catch (const pt::ScriptEnded&) {
  }
  int row = 0, col = 0;
  std::uint16_t shape = 0;
  pt::cursor(row, col, shape);
  EXPECT_EQ(col - kCol, 1);
}

// The first field turns on upper and tabExit and sets the fill to "*". Tab then leaves the field
// with exit 9.
TEST(LineEditor, OptionsStayForLaterFields) {
  pt::reset("q{Tab}");
  EDSETUP("*", 0, 0, 0, 1);
  EDSTART(0, 0);
  EDKEYS(-1, -1);
  conLocate(kRow, kCol);
  std::string text = "    ";
  std::int16_t len = 0, exitKey = 0;
  EDITLINE(text, len, -1, 0, kAttr, exitKey);
  EXPECT_EQ(exitKey, 9);
  // An empty fill keeps "*"; upper and tabExit are still on.
  pt::reset("r{Snap}{Tab}");
  // An empty fill argument leaves "*" in place, and EDKEYS is not called again, so upper and
  // tabExit stay on.
  EDSETUP("", 0, 0, 0, 1);
  conLocate(kRow, kCol);
  text = "    ";
  len = 0;
  EDITLINE(text, len, -1, 0, kAttr, exitKey);
  EXPECT_EQ(text, "R   ");
  EXPECT_EQ(exitKey, 9);
  // Byte ((kRow-1)*80+kCol)*2 is field index 1. After typing r the text has length 1, so that cell
  // shows the fill character.
  EXPECT_EQ(pt::snaps()[0][static_cast<std::size_t>(((kRow - 1) * 80 + kCol) * 2)], '*');
}

}  // namespace
