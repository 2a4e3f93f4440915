// Screen services against the video model.
#include <gtest/gtest.h>

#include <vector>

#include "platform/pc/pc.h"
#include "platform/pc/testing.h"
#include "support/colour.h"
#include "support/console.h"
#include "support/screen.h"

namespace {

namespace pc = platform::pc;
namespace pt = platform::pctest;

// Each test starts from a reset machine with an empty script. mem reads raw video memory at a byte
// offset, regardless of page.
class Screen : public ::testing::Test {
 protected:
  void SetUp() override { pt::reset(""); }
  static std::uint8_t mem(std::size_t offset) { return pc::videoMemory()[offset]; }
};

TEST_F(Screen, RectSize) {
  struct Case {
    std::int16_t top, left, bottom, right, cells;
  } cases[] = {{5, 10, 4, 20, -1}, {1, 1, 25, 80, 2000}, {3, 3, 3, 3, 1}, {1, 5, 2, 4, -1}, {2, 2, 4, 11, 30}};
  for (const auto& c : cases) {
    std::int16_t cells = 0;
    RECTSIZE(c.top, c.left, c.bottom, c.right, cells);
    EXPECT_EQ(cells, c.cells) << c.top << "," << c.left << "," << c.bottom << "," << c.right;
  }
}

TEST_F(Screen, PrintAtWrapsAndEmptyTextWritesNothing) {
  const auto before = pt::screen();
  PRINTAT("", 3, 3, 0x1F, 0, 1);
  EXPECT_EQ(pt::screen(), before);
  // Text past column 80 goes on at column 1 of the next row, so C and D land on row 2.
  PRINTAT("ABCD", 1, 79, 0x1E, 0, 1);
  EXPECT_EQ(pt::ch(1, 79), 'A');
  EXPECT_EQ(pt::ch(1, 80), 'B');
  EXPECT_EQ(pt::ch(2, 1), 'C');
  EXPECT_EQ(pt::attr(2, 2), 0x1E);
}

TEST_F(Screen, PagesAtThePageLengthAndPaintAt4096) {
  // Page 3 starts at byte 3 × 4096, and the visible page 0 is left as it was.
  PRINTAT("X", 1, 1, 0x70, 3, 1);
  EXPECT_EQ(mem(3 * 4096), 'X');
  EXPECT_EQ(pt::ch(1, 1), ' ');
  // PRINTAT follows the BIOS page length: page 1 now starts at 8192, and column 2 is byte 2 there.
  pc::bios().pageLength = 8192;
  PRINTAT("Y", 1, 2, 0x70, 1, 1);
  EXPECT_EQ(mem(8192 + 2), 'Y');
  PAINTATR(1, 1, 1, 1, 0x4E, 1, 1);  // page 1 at 4096 whatever the BIOS says
  EXPECT_EQ(mem(4096 + 1), 0x4E);
  // The attribute at 8192 + 1 is still the default 0x07, so PAINTATR did not use the new page
  // length.
  EXPECT_EQ(mem(8192 + 1), 0x07);
}

TEST_F(Screen, NothingLandsOutsideVideoMemory) {
  PRINTAT(std::string(400, 'Z'), 25, 1, 0x07, 7, 1);  // runs past the last page
  PRINTAT("Q", 1, 1, 0x07, 200, 1);
  PRINTAT("Q", -5, 1, 0x07, 0, 1);
  PAINTATR(20, 1, 300, 80, 0x11, 7, 1);
  // 0x8000 is eight pages of 4096 bytes. The text from row 25 of page 7 fills up to the last
  // cell's character and no further.
  EXPECT_EQ(mem(0x8000 - 2), 'Z');
  ScreenImage img;
  SAVESCRN(img, 9, 1);  // beyond the memory: the buffer keeps what it had
  EXPECT_EQ(img.bytes[0], 0);
  // reset with false gives the monochrome card, whose memory stays 0x1000 bytes even after text
  // runs past row 25.
  pt::reset("", false);
  PRINTAT(std::string(100, 'M'), 25, 1, 0x07, 0, 1);
  EXPECT_EQ(pc::videoMemory().size(), 0x1000u);
}

TEST_F(Screen, SaveAndRestoreScreenThroughPage3) {
  PRINTAT("hello", 12, 30, 0x1F, 0, 1);
  ScreenImage img;
  SAVESCRN(img, 0, 1);
  // Page 3 serves as scratch space: the screen goes there, page 0 is cleared, then it comes back.
  RESTSCRN(img, 3, 1);
  conColor(7, 0);
  conCls();
  SAVESCRN(img, 3, 1);
  RESTSCRN(img, 0, 1);
  EXPECT_EQ(pt::rowText(12).substr(29, 5), "hello");
  EXPECT_EQ(pt::attr(12, 30), 0x1F);
}

// On monochrome the page argument is ignored, so "page 3" returns page 0's cells. A final 0 still
// never waits for a retrace.
TEST_F(Screen, MonochromeIgnoresThePageAndNeverWaits) {
  pt::reset("", false);
  PRINTAT("mono", 1, 1, 0x70, 0, 0);
  ScreenImage img;
  SAVESCRN(img, 3, 0);
  EXPECT_EQ(img.bytes[0], 'm');
  EXPECT_EQ(img.bytes[1], 0x70);
  EXPECT_EQ(pt::counters().retracePulses, 0u);
  EXPECT_EQ(ISCOLOR(), 0);
}

// With a final 0 on colour, each cell costs one retrace pulse: 2000 cells give 2000 pulses, and
// 2000 / 31469 s is about 63.6 ms. Three more cells add three more pulses.
TEST_F(Screen, UnsynchronisedWritesWaitForARetracePerCell) {
  ScreenImage img;
  SAVESCRN(img, 0, 0);
  EXPECT_EQ(pt::counters().retracePulses, 2000u);
  const auto ns = pt::counters().virtualNs;
  EXPECT_GT(ns, 63'000'000u);  // 2000 pulses at 31469 a second
  EXPECT_LT(ns, 64'000'000u);
  PRINTAT("abc", 1, 1, 7, 0, 0);
  EXPECT_EQ(pt::counters().retracePulses, 2003u);
  EXPECT_EQ(ISCOLOR(), -1);
}

// SCRREPL changes only matching attributes on page 0; the cell on page 1 keeps 0x1E.
TEST_F(Screen, ScrReplOnPage0AlwaysSynchronised) {
  PRINTAT("ab", 1, 1, 0x1E, 0, 1);
  PRINTAT("c", 1, 1, 0x1E, 1, 1);
  SCRREPL(0x1E, 0x4F);
  EXPECT_EQ(pt::attr(1, 1), 0x4F);
  EXPECT_EQ(pt::attr(1, 2), 0x4F);
  EXPECT_EQ(mem(4096 + 1), 0x1E);
  EXPECT_EQ(pt::counters().retracePulses, 2002u);
}

TEST_F(Screen, SaveRectRestoresExactlyAndStaysInItsBuffer) {
  // Row r holds the letter 'A' + r with attribute r, so every saved cell identifies its row.
  for (int r = 1; r <= 25; ++r) PRINTAT(std::string(80, static_cast<char>('A' + r)), static_cast<std::int16_t>(r), 1, static_cast<std::int16_t>(r), 0, 1);
  const auto before = pt::screen();
  std::int16_t cells = 0;
  RECTSIZE(4, 10, 8, 30, cells);
  // The 5 × 21 = 105 cells need 210 bytes. Four 0xEE guard bytes on each side show whether
  // SAVERECT writes outside its span.
  std::vector<std::uint8_t> store(static_cast<std::size_t>(cells) * 2 + 8, 0xEE);
  CellSpan buf(store.data() + 4, static_cast<std::size_t>(cells) * 2);
  SAVERECT(buf, 4, 10, 8, 30, 0, 0);
  EXPECT_EQ(buf[0], 'A' + 4);
  EXPECT_EQ(buf[1], 4);
  EXPECT_EQ(buf[buf.size() - 2], 'A' + 8);
  PAINTATR(1, 1, 25, 80, 0x00, 0, 1);
  PRINTAT(std::string(200, '#'), 4, 1, 0x12, 0, 1);
  // The rectangle is restored exactly over the black paint and the '#' text, while cells outside
  // it keep what was painted.
  RESTRECT(buf, 4, 10, 8, 30, 0, 0);
  for (int r = 4; r <= 8; ++r)
    for (int c = 10; c <= 30; ++c) {
      EXPECT_EQ(pt::ch(r, c), before[((r - 1) * 80 + c - 1) * 2]);
      EXPECT_EQ(pt::attr(r, c), before[((r - 1) * 80 + c - 1) * 2 + 1]);
    }
  EXPECT_EQ(pt::attr(4, 9), 0x12);  // outside the rectangle: as painted
  for (int i : {0, 1, 2, 3}) EXPECT_EQ(store[static_cast<std::size_t>(i)], 0xEE);
  for (std::size_t i = store.size() - 4; i < store.size(); ++i) EXPECT_EQ(store[i], 0xEE);
  // A buffer shorter than the rectangle is filled and no further.
  std::vector<std::uint8_t> small(10, 0xEE);
  // A 6-byte span holds 3 cells, so byte 6 must still be 0xEE.
  SAVERECT(CellSpan(small.data(), 6), 1, 1, 2, 80, 0, 1);
  EXPECT_EQ(small[6], 0xEE);
}

TEST_F(Screen, CellBuffers) {
  ScreenImage img;
  img.bytes.fill('.');
  // Starting at row 1, column 79, x and y fill the last two cells and z wraps to row 2, column 1.
  BUFTEXT(img.cells(), "xyz", 1, 79, 0x1F);
  EXPECT_EQ(img.bytes[(0 * 80 + 78) * 2], 'x');
  EXPECT_EQ(img.bytes[(1 * 80 + 0) * 2], 'z');
  EXPECT_EQ(img.bytes[(1 * 80 + 0) * 2 + 1], 0x1F);
  // BUFATTR changes only attribute bytes, so the characters stay '.'.
  BUFATTR(img.cells(), 3, 3, 4, 5, 0x2A);
  for (int r = 3; r <= 4; ++r)
    for (int c = 3; c <= 5; ++c) {
      EXPECT_EQ(img.bytes[((r - 1) * 80 + c - 1) * 2], '.');
      EXPECT_EQ(img.bytes[((r - 1) * 80 + c - 1) * 2 + 1], 0x2A);
    }
  BUFREPL(img.cells(), 0x2A, 0x3B);
  EXPECT_EQ(img.bytes[((3 - 1) * 80 + 2) * 2 + 1], 0x3B);
  std::vector<std::uint8_t> narrow(2 * 10 * 3, 0);
  // With 10-cell rows, a and b fill columns 9 and 10 of row 2, and c starts row 3.
  BUFTEXTW(narrow, "abcdefghijkl", 2, 9, 0x07, 10);  // wraps onto row 3 of 10-cell rows
  EXPECT_EQ(narrow[(1 * 10 + 8) * 2], 'a');
  EXPECT_EQ(narrow[(2 * 10 + 0) * 2], 'c');
  BUFTEXTW(narrow, std::string(50, 'q'), 3, 1, 0x07, 10);  // the rest falls off the buffer
  // Both the text and the rows beyond the third are clipped to the 60-byte buffer.
  BUFATTRW(narrow, 1, 1, 9, 10, 0x55, 10);
  EXPECT_EQ(narrow[1], 0x55);
  EXPECT_EQ(narrow.size(), 60u);
}

TEST_F(Screen, ScreenRowsAndLines) {
  std::int16_t rows = 0;
  SCRROWS(rows);
  EXPECT_EQ(rows, 25);
  // Thirty is not a line count the mode offers, so the row count stays 25.
  SETLINES(30);  // not a mode: nothing
  SCRROWS(rows);
  EXPECT_EQ(rows, 25);
  PRINTAT("x", 1, 1, 0x1F, 0, 1);
  SETLINES(25);  // sets the mode again, which clears the screen
  EXPECT_EQ(pt::ch(1, 1), ' ');
  pt::reset("", false);
  // The monochrome card has no 50-line mode, so it stays at 25 rows.
  SETLINES(50);  // no EGA or VGA: nothing
  SCRROWS(rows);
  EXPECT_EQ(rows, 25);
}

TEST_F(Screen, AttributesFollowTheBlinkMode) {
  // A foreground above 15 sets the blink bit: 17 gives 0x80 | 0x10 | 1 = 0x91. A background above
  // 7 sets the same bit: 9 with 7 gives 0x97.
  EXPECT_EQ(MAKEATTR(17, 1), 0x91);
  EXPECT_EQ(MAKEATTR(7, 9), 0x97);
  EXPECT_EQ(MAKEATTR(14, 1), 0x1E);
  std::int16_t fg = 0, bg = 0;
  SETBLINK(0);
  EXPECT_FALSE(pt::blinking());
  SPLITATR(fg, bg, 0x97);
  EXPECT_EQ(fg, 7);
  EXPECT_EQ(bg, 9);
  SETBLINK(1);
  EXPECT_TRUE(pt::blinking());
  // With blink on, the top bit reads as foreground blink: 0x97 splits into 7 + 16 = 23 and
  // background 1.
  SPLITATR(fg, bg, 0x97);
  EXPECT_EQ(fg, 23);
  EXPECT_EQ(bg, 1);
  SETBLINK(0);
  pt::reset("", false);  // the monochrome card through its mode-control register
  SETBLINK(1);
  EXPECT_TRUE(pt::blinking());
  // On monochrome, blink is bit 0x20 of the mode-control value: 0x09 becomes 0x29.
  EXPECT_EQ(pc::bios().modeControl, 0x29);
  SETBLINK(0);
  EXPECT_FALSE(pt::blinking());
  EXPECT_EQ(pc::bios().modeControl, 0x09);
}

TEST_F(Screen, ConsoleWrapsScrollsAndClears) {
  conColor(14, 1);
  conCls();
  EXPECT_EQ(pt::attr(25, 80), 0x1E);
  conLocate(25, 75);
  // Columns 75 to 80 take 012345. The wrap at the bottom row scrolls the screen, so those digits
  // end up on row 24 and 6789 starts row 25.
  conPrint("0123456789", false);  // wraps past column 80 and scrolls
  EXPECT_EQ(pt::rowText(24).substr(74), "012345");
  EXPECT_EQ(pt::rowText(25).substr(0, 5), "6789 ");
  std::int16_t row = 0, col = 0;
  cursorGet(row, col);
  EXPECT_EQ(row, 25);
  EXPECT_EQ(col, 5);
  // An empty line with a newline scrolls once more. The new row 25 is filled in the current colour
  // 0x1E, and the cursor goes to its column 1.
  conPrint("", true);
  cursorGet(row, col);
  EXPECT_EQ(row, 25);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(pt::rowText(24).substr(0, 5), "6789 ");
  EXPECT_EQ(pt::attr(25, 1), 0x1E);
  conBeep();
  EXPECT_EQ(pt::counters().beeps, 1u);
}

TEST_F(Screen, CursorShapeAndVisibility) {
  cursorShape(0, 7);
  // Hiding the cursor sets bit 0x20 in the start line, which reads back as 0x20 after a start of
  // 0.
  cursorVisible(false);
  std::int16_t start = 0, end = 0;
  cursorShapeGet(start, end);
  EXPECT_EQ(start, 0x20);
  EXPECT_EQ(end, 7);
  // A new shape replaces the hidden start line, so the start reads 6.
  cursorShape(6, 7);
  cursorShapeGet(start, end);
  EXPECT_EQ(start, 6);
  cursorShape(0x20, 7);
  // Showing the cursor clears bit 0x20, so a start of 0x20 reads back as 0.
  cursorVisible(true);
  cursorShapeGet(start, end);
  EXPECT_EQ(start, 0);
}

}  // namespace
