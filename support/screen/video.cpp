// Screen and video services on the adapter's memory. Nothing is written
// outside the adapter's memory or the caller's buffer: cells that fall
// outside are dropped.
#include <cstdint>
#include <span>
#include <string>

#include "platform/pc/pc.h"
#include "support/screen.h"

namespace pc = platform::pc;

namespace {

// A CRT port of 3B4h in the BIOS data means a monochrome adapter; any other value counts as
// colour.
bool mono() { return pc::bios().crtPort == 0x3B4; }

// Where a page starts: monochrome always at the segment start.
std::int64_t pageStart(std::int16_t page, std::int64_t length) {
  // On colour, only the low byte of page is used: page 1 with length 4096 starts at offset 4096.
  return mono() ? 0 : static_cast<std::int64_t>(page & 0xFF) * length;
}

// Each cell is two bytes, character then attribute, with 1-based rows and columns: row 2, column 3
// at 80 cells a row is start + 164.
std::int64_t cellOffset(std::int64_t start, std::int64_t row, std::int64_t col, std::int64_t rowCells) {
  return start + ((row - 1) * rowCells + (col - 1)) * 2;
}

// Offsets are 64-bit, so negative or very large row and column values fail this test rather than
// wrapping around.
bool inside(std::span<const std::uint8_t> mem, std::int64_t offset, std::int64_t bytes = 2) {
  return offset >= 0 && offset + bytes <= static_cast<std::int64_t>(mem.size());
}

// Per-cell retrace wait of unsynchronised writes on a colour adapter.
bool syncWanted(std::int16_t direct) { return direct == 0 && !mono(); }

// Copies cells between a page rectangle (80-cell rows) and a packed buffer.
template <bool toScreen>
void rectCopy(std::span<std::uint8_t> buf, std::int16_t top, std::int16_t left, std::int16_t bottom,
              std::int16_t right, std::int16_t page, std::int16_t direct) {
  std::int16_t cells = 0;
  // RECTSIZE gives -1 for an inverted rectangle, so nothing is copied then.
  RECTSIZE(top, left, bottom, right, cells);
  if (cells <= 0) return;
  const auto mem = pc::videoMemory();
  const bool sync = syncWanted(direct);
  // The page start uses the BIOS page length, while rows are always 80 cells here.
  const std::int64_t start = pageStart(page, pc::bios().pageLength);
  std::size_t b = 0;
  for (std::int64_t row = top; row <= bottom; ++row) {
    for (std::int64_t col = left; col <= right; ++col, b += 2) {
      // The buffer is packed row after row with no gaps. When it runs short, the copy stops, so
      // only the leading cells move.
      if (b + 2 > buf.size()) return;
      const std::int64_t off = cellOffset(start, row, col, 80);
      if (sync) pc::cellSync();
      // A cell outside video memory is skipped, but b has already advanced, which keeps the buffer
      // aligned with the rectangle.
      if (!inside(mem, off)) continue;
      const auto o = static_cast<std::size_t>(off);
      if constexpr (toScreen) {
        mem[o] = buf[b];
        mem[o + 1] = buf[b + 1];
      } else {
        buf[b] = mem[o];
        buf[b + 1] = mem[o + 1];
      }
    }
  }
}

void textInto(std::span<std::uint8_t> buf, const std::string& text, std::int64_t row, std::int64_t col,
              std::int16_t attr, std::int64_t width) {
  // Offsets count from 0 with width cells a row. Text running past the end of a row carries on at
  // the start of the next row.
  std::int64_t off = cellOffset(0, row, col, width);
  for (const char c : text) {
    if (inside(buf, off)) {
      buf[static_cast<std::size_t>(off)] = static_cast<std::uint8_t>(c);
      buf[static_cast<std::size_t>(off) + 1] = static_cast<std::uint8_t>(attr);
    }
    off += 2;
  }
}

void attrInto(std::span<std::uint8_t> buf, std::int16_t top, std::int16_t left, std::int16_t bottom,
              std::int16_t right, std::int16_t attr, std::int64_t width) {
  for (std::int64_t row = top; row <= bottom; ++row) {
    for (std::int64_t col = left; col <= right; ++col) {
      // The +1 addresses only the attribute byte, so characters stay.
      const std::int64_t off = cellOffset(0, row, col, width) + 1;
      if (inside(buf, off, 1)) buf[static_cast<std::size_t>(off)] = static_cast<std::uint8_t>(attr);
    }
  }
}

}  // namespace

void PRINTAT(const std::string& text, std::int16_t row, std::int16_t col, std::int16_t attr, std::int16_t page,
             std::int16_t direct) {
  if (text.empty()) return;
  const auto mem = pc::videoMemory();
  const bool sync = syncWanted(direct);
  // The BIOS column count sets the row width here, so text past the end of a row continues on the
  // next row.
  std::int64_t off = cellOffset(pageStart(page, pc::bios().pageLength), row, col, pc::bios().columns);
  for (const char c : text) {
    if (sync) pc::cellSync();
    if (inside(mem, off)) {
      mem[static_cast<std::size_t>(off)] = static_cast<std::uint8_t>(c);
      mem[static_cast<std::size_t>(off) + 1] = static_cast<std::uint8_t>(attr);
    }
    off += 2;
  }
  pc::videoWritten();
}

void PAINTATR(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t attr,
              std::int16_t page, std::int16_t direct) {
  const auto mem = pc::videoMemory();
  const bool sync = syncWanted(direct);
  // Unlike PRINTAT and rectCopy, the page length here is a fixed 4096.
  const std::int64_t start = pageStart(page, 4096);
  for (std::int64_t row = top; row <= bottom; ++row) {
    for (std::int64_t col = left; col <= right; ++col) {
      const std::int64_t off = cellOffset(start, row, col, 80) + 1;
      if (sync) pc::cellSync();
      if (inside(mem, off, 1)) mem[static_cast<std::size_t>(off)] = static_cast<std::uint8_t>(attr);
    }
  }
  pc::videoWritten();
}

// Covers the first 2000 cells, one 80x25 screen from offset 0, whatever the page. It always waits
// for retrace, before each read and again before each write; there is no direct argument to skip
// this.
void SCRREPL(std::int16_t oldAttr, std::int16_t newAttr) {
  const auto mem = pc::videoMemory();
  const auto oldByte = static_cast<std::uint8_t>(oldAttr), newByte = static_cast<std::uint8_t>(newAttr);
  for (std::size_t cell = 0; cell < 2000; ++cell) {
    const std::size_t off = cell * 2 + 1;
    pc::cellSync();
    if (off < mem.size() && mem[off] == oldByte) {
      pc::cellSync();
      mem[off] = newByte;
    }
  }
  pc::videoWritten();
}

void SAVESCRN(ScreenImage& buf, std::int16_t page, std::int16_t direct) { rectCopy<false>(buf.cells(), 1, 1, 25, 80, page, direct); }

void RESTSCRN(const ScreenImage& buf, std::int16_t page, std::int16_t direct) {
  ScreenImage copy = buf;  // the same source may be the screen itself
  rectCopy<true>(copy.cells(), 1, 1, 25, 80, page, direct);
  pc::videoWritten();
}

void SAVERECT(CellSpan buf, std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
              std::int16_t page, std::int16_t direct) {
  rectCopy<false>(buf, top, left, bottom, right, page, direct);
}

void RESTRECT(ConstCellSpan buf, std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
              std::int16_t page, std::int16_t direct) {
  // rectCopy only reads the buffer when writing to the screen.
  rectCopy<true>(std::span<std::uint8_t>(const_cast<std::uint8_t*>(buf.data()), buf.size()), top, left, bottom,
                 right, page, direct);
  pc::videoWritten();
}

// Counts the cells of an inclusive rectangle, narrowed to 16 bits: 1,1 to 25,80 gives 2000. An
// inverted rectangle gives -1.
void RECTSIZE(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t& cells) {
  if (bottom < top || right < left) {
    cells = -1;
    return;
  }
  cells = static_cast<std::int16_t>((bottom - top + 1) * (right - left + 1));
}

void BUFTEXT(CellSpan buf, const std::string& text, std::int16_t row, std::int16_t col, std::int16_t attr) {
  textInto(buf, text, row, col, attr, 80);
}

void BUFTEXTW(CellSpan buf, const std::string& text, std::int16_t row, std::int16_t col, std::int16_t attr,
              std::int16_t width) {
  textInto(buf, text, row, col, attr, width);
}

void BUFATTR(CellSpan buf, std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
             std::int16_t attr) {
  attrInto(buf, top, left, bottom, right, attr, 80);
}

void BUFATTRW(CellSpan buf, std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
              std::int16_t attr, std::int16_t width) {
  attrInto(buf, top, left, bottom, right, attr, width);
}

void BUFREPL(CellSpan buf, std::int16_t oldAttr, std::int16_t newAttr) {
  const auto oldByte = static_cast<std::uint8_t>(oldAttr), newByte = static_cast<std::uint8_t>(newAttr);
  // Visits only odd offsets, the attribute bytes, and stops at 4000 bytes, one 80x25 screen, even
  // in a larger buffer.
  for (std::size_t off = 1; off < buf.size() && off < 4000; off += 2) {
    if (buf[off] == oldByte) buf[off] = newByte;
  }
}

// Rows come from the page length: 4096 / 80 = 51, halved to 25. A result above 25 loses one: 8192
// / 80 = 102, halved to 51, becomes 50. A zero column count is read as 80.
void SCRROWS(std::int16_t& rows) {
  const auto& b = pc::bios();
  const int columns = b.columns ? b.columns : 80;
  int r = (b.pageLength / columns) / 2;
  if (r > 25) r -= 1;
  rows = static_cast<std::int16_t>(r);
}

void SETLINES(std::int16_t lines) {
  // Only 25, 43 and 50 are accepted. The EGA query must also succeed with bl at most 3 and cl
  // equal to 9; otherwise nothing changes.
  if (lines != 25 && lines != 43 && lines != 50) return;
  std::uint8_t bl = 0x10, bh = 0, cl = 0;
  if (!pc::egaInformation(bl, bh, cl) || bl > 3 || cl != 9) return;
  auto& b = pc::bios();
  // Setting the current mode again comes first; 43 and 50 lines then load the 8x8 font on top of
  // it.
  pc::setVideoMode(b.videoMode);
  if (lines != 25) {
    pc::loadFont8x8();
    b.pageLength = static_cast<std::uint16_t>(b.pageLength & 0xFF00);
    const std::uint8_t ega = b.egaInfo;
    // setCursorShape runs with bit 0 of egaInfo set, and the old byte is put back afterwards.
    b.egaInfo = static_cast<std::uint8_t>(ega | 1);
    pc::setCursorShape(0x0607);
    b.egaInfo = ega;
  }
  pc::videoWritten();
}
