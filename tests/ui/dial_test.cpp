// DIAL on a scripted machine: the composed screen cell by cell, focus,
// keys and mouse, and what comes back to the caller.
#include <gtest/gtest.h>

#include "platform/pc/testing.h"
#include "support/colour.h"
#include "support/console.h"
#include "support/input.h"
#include "tests/ui/screen_util.h"
#include "ui/ui.h"

namespace {

using namespace uitest;
namespace pct = platform::pctest;

constexpr std::int16_t kWin = 0x1F, kLabel = 0x1E, kField = 0x70, kFocusText = 0x2F, kHi = 0x4E, kOk = 0x1E,
                       kButton = 0x17;

DialField field(std::int16_t tab, std::int16_t row, std::int16_t left, std::int16_t right, const std::string& label,
                std::int16_t allowed, std::int16_t upper, const std::string& value) {
  DialField f;
  f.tabOrder = tab;
  f.top = f.bottom = row;
  f.left = left;
  f.right = right;
  f.labelAttr = kLabel;
  f.fieldAttr = kField;
  f.upper = upper;
  f.allowed = allowed;
  f.label = label;
  f.value = value;
  return f;
}

// The user entry screen's shape: interior rows 7 to 18, columns 13 to 68,
// buttons on the last row.
Dialog entryScreen() {
  Dialog d;
  d.mouse = -1;
  d.top = 7, d.left = 13, d.bottom = 18, d.right = 68;
  d.style = 1, d.fg = 15, d.bg = 1, d.shadow = -3, d.titleColour = 14;
  d.title = "Entry";
  d.fast = 1;
  d.focusTextAttr = kFocusText;
  d.buttonHiAttr = kHi;
  d.fields = {field(1, 9, 20, 45, "Name:", -1, -1, "SMITH"), field(2, 10, 26, 36, "Department:", -1, 0, "SALES"),
              field(4, 12, 24, 32, "Password:", 1, -1, "ABCDE"), field(5, 12, 60, 62, "Change Weeks:", 2, 0, "12")};
  d.checks = {{3, 11, 14, kLabel, kField, 0, "Designate Own Password?"},
              {0, 14, 46, kLabel, kField, 0, "Delete on Xpire?"}};
  d.buttons = {{8, 18, 20, kOk, 0, "OK"}, {9, 18, 35, kButton, 1, "CANCEL"}, {10, 18, 53, kButton, 2, "HELP"}};
  d.labels = {{7, 26, kField, "User Information Entry Screen"}};
  return d;
}

struct Ran {
  std::int16_t result = 0;
  Dialog d;
  bool ended = false;  // the keys ran out inside the dialog
  std::vector<Shot> snaps;
  Shot before, after;
  int row = 0, col = 0;
  std::uint16_t shape = 0;
};

Ran run(Dialog d, const std::string& keys, std::int16_t preset = 7) {
  pct::reset(keys);
  fill('x', 0x2A);
  conLocate(3, 4);
  Ran r;
  r.before = screenNow();
  r.result = preset;
  try {
    DIAL(d, r.result);
  } catch (const pct::ScriptEnded&) {
    r.ended = true;
  }
  r.d = d;
  for (const auto& s : pct::snaps()) r.snaps.push_back(fromBytes(s));
  r.after = screenNow();
  pct::cursor(r.row, r.col, r.shape);
  return r;
}

std::string markers(int before, const std::string& caption, int after) {
  return chars({before, 32}) + caption + chars({32, after});
}

TEST(Dial, LayoutOfTheEntryScreen) {
  const Ran r = run(entryScreen(), "{Snap}{Esc}");
  ASSERT_FALSE(r.ended);
  ASSERT_EQ(r.snaps.size(), 1u);
  const Shot& s = r.snaps[0];
  // Frame and title; the label five columns wide ends two columns left of
  // the field, with one free column between.
  EXPECT_EQ(s.text(6, 12, 20), chars({218}) + "[Entry]" + chars({196}));
  EXPECT_EQ(s.text(9, 14, 18), "Name:");
  for (int col = 14; col <= 18; ++col) EXPECT_EQ(s.attr(9, col), kLabel);
  EXPECT_EQ(s.text(9, 19, 19), " ");
  EXPECT_EQ(s.attr(9, 19), kWin);
  EXPECT_EQ(s.text(10, 14, 24), "Department:");
  // The focused field's text stands out; the rest of the field row, to its
  // right column, is in the field attribute.
  EXPECT_EQ(s.text(9, 20, 26), "SMITH  ");
  for (int col = 20; col <= 24; ++col) EXPECT_EQ(s.attr(9, col), kFocusText);
  for (int col = 25; col <= 45; ++col) EXPECT_EQ(s.attr(9, col), kField);
  EXPECT_EQ(s.attr(9, 46), kWin);
  EXPECT_EQ(s.attr(10, 26), kField);  // not focused
  // Check boxes, the one without a tab order drawn all the same.
  EXPECT_EQ(s.text(11, 14, 40), "[ ] Designate Own Password?");
  EXPECT_EQ(s.attr(11, 14), kLabel);
  EXPECT_EQ(s.attr(11, 18), kField);
  EXPECT_EQ(s.text(14, 46, 65), "[ ] Delete on Xpire?");
  // The separator over the buttons: tees on the frame, 56 lines between.
  EXPECT_EQ(s.text(17, 12, 69), chars({195}) + times(196, 56) + chars({180}));
  for (int col = 12; col <= 69; ++col) EXPECT_EQ(s.attr(17, col), kWin);
  // Six cells for a two-letter caption; the default button's markers are
  // highlighted while a field has the focus.
  EXPECT_EQ(s.text(18, 20, 25), markers(17, "OK", 16));
  const int okAttrs[] = {kHi, kHi, kOk, kOk, kHi, kHi};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s.attr(18, 20 + i), okAttrs[i]) << i;
  EXPECT_EQ(s.text(18, 35, 44), markers(17, "CANCEL", 16));
  for (int col = 35; col <= 44; ++col) EXPECT_EQ(s.attr(18, col), kButton);
  // The cursor is not part of the image; the shadow is, lower right.
  EXPECT_EQ(s.attr(8, 71), MAKEATTR(8, 0));
  EXPECT_EQ(s.text(8, 71, 71), "x");
}

TEST(Dial, ButtonMarkerStyles) {
  const struct {
    std::int16_t style;
    std::string shown;
  } cases[] = {{1, "( OK )"}, {2, markers(179, "OK", 179)}, {0, markers(17, "OK", 16)}, {7, markers(17, "OK", 16)}};
  for (const auto& c : cases) {
    Dialog d = entryScreen();
    d.buttonStyle = c.style;
    const Ran r = run(d, "{Snap}{Esc}");
    ASSERT_EQ(r.snaps.size(), 1u);
    EXPECT_EQ(r.snaps[0].text(18, 20, 25), c.shown) << c.style;
  }
}

TEST(Dial, SeparatorTeesFollowTheFrameStyle) {
  const struct {
    std::int16_t style;
    int left, right;
  } cases[] = {{1, 195, 180}, {2, 199, 182}, {3, 195, 180}, {4, 199, 182}, {0, 195, 180}, {9, 195, 180}};
  for (const auto& c : cases) {
    Dialog d = entryScreen();
    d.style = c.style;
    const Ran r = run(d, "{Snap}{Esc}");
    ASSERT_EQ(r.snaps.size(), 1u);
    EXPECT_EQ(r.snaps[0].text(17, 12, 69), chars({c.left}) + times(196, 56) + chars({c.right})) << c.style;
  }
  // Buttons above the last row: no separator.
  Dialog d = entryScreen();
  for (auto& b : d.buttons) b.row = 16;
  const Ran r = run(d, "{Snap}{Esc}");
  EXPECT_EQ(r.snaps[0].text(17, 12, 14), chars({179, 32, 32}));
}

TEST(Dial, WrittenBackToTheCaller) {
  Dialog d = entryScreen();
  d.style = 9;
  d.fields[1].frameStyle = 8;
  DialRadio g;
  g.tabOrder = 6;
  g.selected = 0;
  g.options = {{15, 16, "a"}, {16, 16, "b"}};
  DialRadio h = g;
  h.tabOrder = 7;
  h.selected = 3;
  h.options = {{15, 30, "c"}, {16, 30, "d"}};
  d.radios = {g, h};
  const Ran r = run(d, "{Esc}");
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.d.shadow, 0);
  EXPECT_EQ(r.d.title, "");
  EXPECT_EQ(r.d.style, 0);
  EXPECT_EQ(r.d.fields[1].frameStyle, 0);
  EXPECT_EQ(r.d.radios[0].selected, 1);
  EXPECT_EQ(r.d.radios[1].selected, 1);
  // Everything else as the caller gave it.
  EXPECT_EQ(r.d.fields[0].value, "SMITH");
  EXPECT_EQ(r.d.radios[0].top, 0);
  // The screen is back as it was; the cursor too, hidden.
  EXPECT_EQ(r.after.image.bytes, r.before.image.bytes);
  EXPECT_EQ(r.row, 3);
  EXPECT_EQ(r.col, 4);
  EXPECT_TRUE(r.shape & 0x2000);
}

TEST(Dial, TabAndShiftTabVisitTheStopsInOrderAndWrap) {
  const struct {
    const char* keys;
    int row, col;
  } cases[] = {
      {"", 9, 25},                                     // Name, after its text
      {"{Tab}", 10, 31},                               // Department
      {"{Tab}{Tab}", 11, 15},                          // the check box, between the brackets
      {"{Tab}{Tab}{Tab}", 12, 29},                     // Password
      {"{Tab}{Tab}{Tab}{Tab}{Tab}", 18, 22},           // OK, on its caption
      {"{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}", 18, 55}, // HELP
      {"{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}", 9, 25},
      {"{Shift-Tab}", 18, 55},
      {"{Shift-Tab}{Shift-Tab}", 18, 37},
      {"{Tab}{Tab}{Tab}{Tab}{Tab}{Shift-Tab}", 12, 62},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const Ran r = run(entryScreen(), c.keys);
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.row, c.row);
    EXPECT_EQ(r.col, c.col);
    EXPECT_FALSE(r.shape & 0x2000);
    EXPECT_EQ(r.shape, 0x0607);
  }
  // One focus stop: Tab stays there.
  Dialog d = entryScreen();
  d.fields.clear();
  d.buttons.clear();
  const Ran one = run(d, "{Tab}{Shift-Tab}{Tab}");
  EXPECT_EQ(one.row, 11);
  EXPECT_EQ(one.col, 15);
}

TEST(Dial, DefaultButtonMarkersFollowTheFocus) {
  const Ran r = run(entryScreen(), "{Shift-Tab}{Snap}{Shift-Tab}{Snap}{Tab}{Tab}{Snap}{Esc}");
  ASSERT_EQ(r.snaps.size(), 3u);
  // HELP focused: its markers highlighted, OK's back in its own attribute.
  EXPECT_EQ(r.snaps[0].attr(18, 20), kOk);
  EXPECT_EQ(r.snaps[0].attr(18, 25), kOk);
  EXPECT_EQ(r.snaps[0].attr(18, 53), kHi);
  EXPECT_EQ(r.snaps[0].attr(18, 60), kHi);
  EXPECT_EQ(r.snaps[0].attr(18, 55), kButton);
  // CANCEL focused.
  EXPECT_EQ(r.snaps[1].attr(18, 53), kButton);
  EXPECT_EQ(r.snaps[1].attr(18, 35), kHi);
  EXPECT_EQ(r.snaps[1].attr(18, 44), kHi);
  // Back on the Name field: the default button OK again.
  EXPECT_EQ(r.snaps[2].attr(18, 35), kButton);
  EXPECT_EQ(r.snaps[2].attr(18, 21), kHi);
  EXPECT_EQ(r.snaps[2].attr(18, 24), kHi);
  // The field left behind is painted in the field attribute again.
  EXPECT_EQ(r.snaps[1].attr(9, 20), kField);
}

TEST(Dial, FirstKeyInAField) {
  const struct {
    const char* what;
    const char* keys;  // the Password field (letters, upper case) has the focus first
    int col;           // cursor while editing
    const char* value; // after Enter
  } cases[] = {
      {"a letter replaces the value", "x", 25, "X"},
      {"a digit changes nothing, editing starts at the end", "5", 29, "ABCDE"},
      {"Backspace takes the last letter", "{Backspace}", 28, "ABCD"},
      {"Left", "{Left}", 28, "ABCDE"},
      {"Right needs the blank allowed", "{Right}", 29, "ABCDE"},
      {"Home", "{Home}", 24, "ABCDE"},
      {"any other extended key", "{F5}", 29, "ABCDE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string toField = "{Tab}{Tab}{Tab}";
    const Ran editing = run(entryScreen(), toField + c.keys);
    EXPECT_TRUE(editing.ended);
    EXPECT_EQ(editing.row, 12);
    EXPECT_EQ(editing.col, c.col);
    EXPECT_EQ(editing.shape, 0x0407);  // overwrite
    const Ran done = run(entryScreen(), toField + c.keys + "{Enter}");
    EXPECT_FALSE(done.ended);
    EXPECT_EQ(done.d.fields[2].value, c.value);
    EXPECT_EQ(done.result, 7);  // Enter in a field leaves the result alone
  }
  // Right with the blank allowed moves one on.
  const Ran right = run(entryScreen(), "{Right}");
  EXPECT_EQ(right.col, 26);
  // Backspace on an empty value leaves it empty.
  Dialog d = entryScreen();
  d.fields[1].value = "";
  const Ran empty = run(d, "{Tab}{Backspace}{Enter}");
  EXPECT_EQ(empty.d.fields[1].value, "");
}

TEST(Dial, EditedValuesComeBackTrimmedAndKeptOnEsc) {
  // 26 letters into a field 25 wide, forced to upper case.
  Ran r = run(entryScreen(), "abcdefghijklmnopqrstuvwxyz{Enter}");
  EXPECT_EQ(r.d.fields[0].value, "ABCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_EQ(r.result, 7);
  r = run(entryScreen(), "{Tab}{Home}  ab  {Enter}");
  EXPECT_EQ(r.d.fields[1].value, "ab");
  r = run(entryScreen(), "{Tab}{Tab}{Tab}xy{Esc}");
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.d.fields[2].value, "XY");
  EXPECT_EQ(r.after.image.bytes, r.before.image.bytes);
  // Tab out of an edited field moves on; Shift-Tab back finds it fresh.
  r = run(entryScreen(), "jones{Tab}{Shift-Tab}{Snap}k{Enter}");
  ASSERT_EQ(r.snaps.size(), 1u);
  EXPECT_EQ(r.snaps[0].text(9, 20, 24), "JONES");
  EXPECT_EQ(r.snaps[0].attr(9, 24), kFocusText);
  EXPECT_EQ(r.d.fields[0].value, "K");
  // Up and F1 inside a field do not leave it.
  r = run(entryScreen(), "ab{Up}{F1}c{Enter}");
  EXPECT_EQ(r.d.fields[0].value, "ABC");
}

TEST(Dial, ButtonsByEnterAndByClick) {
  const struct {
    const char* keys;
    std::int16_t result;
  } cases[] = {
      {"{Tab}{Tab}{Tab}{Tab}{Tab}{Enter}", 0},
      {"{Shift-Tab}{Shift-Tab}{Enter}", -1},
      {"{Shift-Tab}{Enter}", 2},
      {"{Click 18,44}", -1},
      {"{Click 18,53}", 2},
      {"{Click 18,25}", 0},
      {"{Esc}", -1},
      {"{Tab}{Tab}{Enter}", 7},  // on the check box
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const Ran r = run(entryScreen(), c.keys, 7);
    EXPECT_FALSE(r.ended);
    EXPECT_EQ(r.result, c.result);
  }
}

TEST(Dial, MouseOnCheckBoxesAndOutside) {
  // A click on the label toggles the box and takes the focus.
  Ran r = run(entryScreen(), "{Click 11,30}{Snap}");
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.d.checks[0].state, -1);
  EXPECT_EQ(r.snaps[0].text(11, 14, 17), "[X] ");
  EXPECT_EQ(r.row, 11);
  EXPECT_EQ(r.col, 15);
  EXPECT_EQ(r.snaps[0].attr(9, 20), kField);  // the Name field lost the focus
  // Space toggles back.
  r = run(entryScreen(), "{Click 11,14} {Snap}");
  EXPECT_EQ(r.d.checks[0].state, 0);
  EXPECT_EQ(r.snaps[0].text(11, 14, 17), "[ ] ");
  // Outside every control, and on a control without a tab order: nothing.
  r = run(entryScreen(), "{Snap}{Click 16,14}{Click 14,50}{Click 1,1}{Snap}");
  EXPECT_EQ(r.d.checks[1].state, 0);
  EXPECT_EQ(r.snaps[1].image.bytes, r.snaps[0].image.bytes);
  EXPECT_EQ(r.row, 9);
  EXPECT_EQ(r.col, 25);
  // Without mouse support clicks are not looked at.
  Dialog d = entryScreen();
  d.mouse = 0;
  r = run(d, "{Click 11,30}{Esc}");
  EXPECT_EQ(r.d.checks[0].state, 0);
}

Dialog radioDialog() {
  Dialog d;
  d.mouse = -1;
  d.top = 5, d.left = 10, d.bottom = 15, d.right = 60;
  d.style = 2, d.fg = 15, d.bg = 1;
  d.fast = 1;
  d.buttonHiAttr = kHi;
  DialRadio g;
  g.tabOrder = 1;
  g.fg = 14, g.bg = 1;
  g.markerAttr = 0x1B, g.labelAttr = 0x1F;
  g.selected = 3;
  g.caption = "Pick";
  g.captionRow = 9, g.captionCol = 29;
  g.options = {{10, 30, "One"}, {11, 30, "Two"}, {12, 30, "Six"}};
  d.radios = {g};
  d.checks = {{2, 14, 12, 0x1E, 0x1F, 0, "Box"}};
  return d;
}

TEST(Dial, RadioArrowsWrapRoundTheColumn) {
  const struct {
    const char* keys;
    std::int16_t selected;
    int row;
  } cases[] = {
      {"{Down}", 1, 10}, {"{Down}{Down}", 2, 11}, {"{Down}{Up}", 3, 12}, {"{Up}", 2, 11},
      {"{Down}{Up}{Up}{Up}", 1, 10}, {"{Right}", 1, 10}, {"{Left}", 2, 11}, {"x", 3, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const Ran r = run(radioDialog(), std::string(c.keys) + "{Snap}{Tab}{Enter}");
    EXPECT_FALSE(r.ended);
    EXPECT_EQ(r.d.radios[0].selected, c.selected);
    ASSERT_EQ(r.snaps.size(), 1u);
    for (int row = 10; row <= 12; ++row) {
      EXPECT_EQ(r.snaps[0].text(row, 30, 33), row == c.row ? chars({'(', 7, ')', ' '}) : "( ) ") << row;
      EXPECT_EQ(r.snaps[0].attr(row, 30), 0x1B);
    }
  }
  // The cursor follows the selection; the caption is drawn in the group's colours.
  const Ran r = run(radioDialog(), "{Down}");
  EXPECT_EQ(r.row, 10);
  EXPECT_EQ(r.col, 31);
  EXPECT_EQ(r.after.text(9, 29, 32), "Pick");
  EXPECT_EQ(r.after.attr(9, 29), MAKEATTR(14, 1));
  // A single option stays selected.
  Dialog d = radioDialog();
  d.radios[0].options.resize(1);
  d.radios[0].selected = 1;
  EXPECT_EQ(run(d, "{Down}{Up}{Left}{Enter}").d.radios[0].selected, 1);
}

TEST(Dial, ComputedRadioBoxForFrameAndMouse) {
  Dialog d = radioDialog();
  d.radios[0].options = {{10, 30, "abc"}, {11, 30, "de"}};
  d.radios[0].selected = 1;
  d.radios[0].frameStyle = 1;
  d.radios[0].tabOrder = 3;  // the check box has the focus first
  d.radios[0].captionRow = 7;
  // The box is 10, 29, 11, 37: its frame goes round it.
  Ran r = run(d, "{Snap}{Esc}");
  const Shot& s = r.snaps[0];
  EXPECT_EQ(s.text(9, 28, 38), chars({218}) + times(196, 9) + chars({191}));
  EXPECT_EQ(s.text(12, 28, 38), chars({192}) + times(196, 9) + chars({217}));
  EXPECT_EQ(s.attr(9, 28), MAKEATTR(14, 1));
  // A click inside the box takes the focus; on an option it selects it.
  const struct {
    const char* keys;
    int row, col;
    std::int16_t selected;
  } cases[] = {
      {"{Click 11,37}", 10, 31, 1},
      {"{Click 10,29}", 10, 31, 1},
      {"{Click 11,38}", 14, 13, 1},
      {"{Click 12,30}", 14, 13, 1},
      {"{Click 11,35}", 11, 31, 2},
      {"{Click 11,36}", 10, 31, 1},
      {"{Click 10,36}", 10, 31, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    r = run(d, c.keys);
    EXPECT_EQ(r.row, c.row);
    EXPECT_EQ(r.col, c.col);
    r = run(d, std::string(c.keys) + "{Esc}");
    EXPECT_EQ(r.d.radios[0].selected, c.selected);
  }
}

TEST(Dial, NothingIsWrittenOffTheScreen) {
  Dialog d;
  d.top = 20, d.left = 62, d.bottom = 26, d.right = 79;  // frame and shadow past the right and bottom edges
  d.style = 1, d.fg = 15, d.bg = 1, d.shadow = -3;
  d.fast = 1;
  d.labels = {{21, 70, kWin, "a label far too long"}};
  d.fields = {field(1, 22, 76, 78, "L:", -1, 0, "a value longer than its field")};
  d.checks = {{2, 23, 75, kLabel, kField, 0, "check"}};
  d.buttons = {{3, 24, 77, kOk, 0, "OK"}};
  DialRadio g;
  g.caption = "caption past the edge";
  g.captionRow = 25, g.captionCol = 70;
  g.options = {{25, 60, "opt"}};
  d.radios = {g};
  Ran r = run(d, "{Snap}{Esc}");
  ASSERT_EQ(r.snaps.size(), 1u);
  const Shot& s = r.snaps[0];
  EXPECT_EQ(s.text(19, 61, 80), chars({218}) + times(196, 18) + chars({191}));
  EXPECT_EQ(s.text(21, 70, 80), "a label far");
  EXPECT_EQ(s.text(22, 76, 80), "a val");
  EXPECT_EQ(s.text(23, 75, 80), "[ ] ch");
  EXPECT_EQ(s.text(24, 77, 80), chars({17, 32}) + "OK");
  EXPECT_EQ(s.text(25, 70, 80), "caption pas");
  // Row starts untouched: nothing ran on into the next row.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(s.text(row, 1, 10), "xxxxxxxxxx") << row;
  EXPECT_EQ(r.after.image.bytes, r.before.image.bytes);

  // A frame past the left edge is cut there too.
  Dialog left;
  left.top = 3, left.left = 1, left.bottom = 4, left.right = 10;
  left.style = 2, left.fg = 15, left.bg = 1, left.shadow = -1;
  left.fast = 1;
  r = run(left, "{Snap}{Esc}");
  EXPECT_EQ(r.snaps[0].text(2, 1, 11), times(205, 10) + chars({187}));
  EXPECT_EQ(r.snaps[0].text(1, 75, 80), "xxxxxx");
  EXPECT_EQ(r.snaps[0].text(2, 75, 80), "xxxxxx");
  EXPECT_EQ(r.snaps[0].text(3, 80, 80), "x");

  // Wider than the screen with its shadow: narrowed to fit, nothing wraps.
  Dialog wide;
  wide.top = 3, wide.left = 1, wide.bottom = 4, wide.right = 80;
  wide.style = 1, wide.fg = 15, wide.bg = 1, wide.shadow = -3;
  wide.fast = 1;
  r = run(wide, "{Snap}{Esc}");
  EXPECT_EQ(r.snaps[0].text(2, 1, 78), chars({218}) + times(196, 76) + chars({191}));
  EXPECT_EQ(r.snaps[0].text(5, 1, 78), chars({192}) + times(196, 76) + chars({217}));
  EXPECT_EQ(r.snaps[0].attr(3, 80), MAKEATTR(8, 0));
  for (int row = 7; row <= 25; ++row) EXPECT_EQ(r.snaps[0].text(row, 1, 80), times('x', 80)) << row;
  EXPECT_EQ(r.snaps[0].attr(7, 1), 0x2A);
}

TEST(Dial, FieldsWithNothingToEditDoNotHang) {
  // A field without width, and one below the screen: keys that leave a
  // field still work, nothing is drawn on the wrong row.
  Dialog d = entryScreen();
  d.fields = {field(1, 9, 20, 20, "Zero:", -1, 0, "ab"), field(2, 30, 20, 30, "Below:", -1, 0, "cd")};
  d.checks.clear();
  const Ran r = run(d, "x{Snap}{Tab}y{Snap}z{Tab}{Enter}");
  ASSERT_FALSE(r.ended);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.d.fields[0].value, "x");
  EXPECT_EQ(r.d.fields[1].value, "y");
  for (const Shot& s : r.snaps) EXPECT_EQ(s.text(25, 1, 80), r.before.text(25, 1, 80));
}

}  // namespace
