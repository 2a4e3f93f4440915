// Turns page 0 into terminal output: only the cells that changed since the
// last frame, colours as the adapter and the blink mode show them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::pc {

// What the terminal understands, from terminfo (or fixed for tests).
struct TermCaps {
  int colours = 16;             // 16 or more: bright colours of their own; 8: bold for bright
  std::string enterScreen = "\x1b[?1049h";
  std::string leaveScreen = "\x1b[?1049l";
  std::string hideCursor = "\x1b[?25l";
  std::string showCursor = "\x1b[?25h";
  bool cursorStyles = true;     // DECSCUSR (Esc [ n SP q)
  std::string resetCursorStyle = "\x1b[0 q";
};

// Bounded output buffer that never allocates, so the same code can write
// the last screen from a signal handler.
class Out {
 public:
  Out(char* data, std::size_t capacity) : data_(data), cap_(capacity) {}
  void add(const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n && len_ < cap_; ++i) data_[len_++] = s[i];
  }
  void add(const char* s);
  void add(const std::string& s) { add(s.data(), s.size()); }
  void number(unsigned v);
  std::size_t size() const { return len_; }
  const char* data() const { return data_; }
  void clear() { len_ = 0; }

 private:
  char* data_;
  std::size_t cap_;
  std::size_t len_ = 0;
};

struct Frame {
  const std::uint8_t* cells = nullptr;  // 25 rows of 80 cells
  bool colour = true;                   // colour adapter, or monochrome attributes
  bool blink = false;                   // attribute bit 7 blinks (else bright background)
  int cursorRow = -1, cursorCol = 0;    // 0-based; row -1: hidden
  bool blockCursor = false;
};

class Renderer {
 public:
  explicit Renderer(TermCaps caps = {}) : caps_(std::move(caps)) {}
  const TermCaps& caps() const { return caps_; }
  // The terminal's size; a change repaints everything.
  void resize(int rows, int cols);
  // Everything is sent again next time (after the terminal was cleared).
  void invalidate();
  // Appends what brings the terminal from the last frame to this one.
  void render(const Frame& frame, Out& out);
  // The attribute sequence for a cell (full reset form).
  static void attribute(std::uint8_t attr, bool colour, bool blink, int colours, Out& out);
  // The screen as lines for the normal buffer after the run: no trailing
  // blank rows or trailing blank cells, at most cols columns.
  static void finalScreen(const Frame& frame, int colours, int cols, Out& out);
  bool tooSmall() const { return rows_ < 25 || cols_ < 80; }

 private:
  void moveTo(int row, int col, Out& out);
  TermCaps caps_;
  std::array<std::uint8_t, 4000> shown_{};
  bool valid_ = false;
  int rows_ = 25, cols_ = 80;
  int curRow_ = -1, curCol_ = -1;  // terminal cursor; -1 unknown
  int curAttr_ = -1;               // attribute in force; -1 unknown
  bool shownColour_ = true, shownBlink_ = false;
  int shownCursorRow_ = -2, shownCursorCol_ = -2;
  int shownStyle_ = -1;
  bool noticeShown_ = false;
};

}  // namespace platform::pc

namespace platform::pc {
// Fills caps from terminfo for the terminal on fd; answers the number of
// colours terminfo gives (0 for none).
int readTermCaps(int fd, TermCaps& caps);
}  // namespace platform::pc
