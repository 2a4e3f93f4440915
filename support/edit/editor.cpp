// The line editor on the keyboard BIOS and video memory.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/pc.h"
#include "support/editor.h"

namespace pc = platform::pc;

namespace {

// Settings from EDSETUP, EDSTART and EDKEYS; a single instance serves every field, so a setting
// holds until the next setter call. startPos is 1-based, with 0 meaning the first position.
struct Options {
  char fill = '_';
  bool exitExt = false;
  bool beepInvalid = false;
  bool beepFull = false;
  bool direct = false;
  int startPos = 0;
  bool autoExit = false;
  bool upper = false;
  bool tabExit = false;
};
Options options;

// A CRT port of 0x3B4 counts as monochrome; run and EDSETUP then force direct writes, so draw
// never waits for a retrace there.
bool mono() { return pc::bios().crtPort == 0x3B4; }

// Insert mode is bit 0x80 of the BIOS keyboard flags; Ctrl-V flips that bit itself, while the Ins
// key only refreshes the cursor shape.
bool insertOn() { return (pc::bios().keyFlags & 0x80) != 0; }

// Gives the class bit of a byte, so type accepts c only when classes_ & classOf(c) is nonzero; '5'
// gives 2, '-' gives 4.
int classOf(std::uint8_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return 1;
  if (c >= '0' && c <= '9') return 2;
  if (c == ' ') return 32;
  if (c >= 0x80) return 16;
  return 4;
}

// Scan codes of the keys the editor knows.
namespace scan {
constexpr int shiftTab = 15, home = 71, up = 72, pgUp = 73, left = 75, right = 77, end = 79, down = 80,
              pgDn = 81, ins = 82, del = 83, ctrlLeft = 115, ctrlRight = 116, ctrlEnd = 117;
}

// Edits the first w_ characters of text_ in place. len_ is how much of them holds the entry, and
// cur_ is the cursor's offset from the field's screen origin. With a mask, only blanks and '#'
// take input.
class Editor {
 public:
  Editor(std::string& text, int width, int len, const std::string* mask, int classes, bool mustFill, int attr,
         int maskAttr)
      : text_(text),
        w_(width),
        len_(std::clamp(len, 0, width)),
        mask_(mask),
        classes_(classes),
        mustFill_(mustFill),
        attr_(static_cast<std::uint8_t>(attr)),
        maskAttr_(static_cast<std::uint8_t>(maskAttr)) {}

  // Runs the key loop; answers the exit key.
  int run() {
    // Literal positions get the mask's characters up front, so the word moves and the delete
    // shifts read them from text_.
    if (mask_) {
      for (int i = 0; i < w_; ++i)
        if (!input(i)) text_[static_cast<std::size_t>(i)] = (*mask_)[static_cast<std::size_t>(i)];
    }
    cur_ = options.startPos > 0 ? options.startPos - 1 : 0;
    // A start beyond the field would put the cursor outside it.
    cur_ = std::min(cur_, w_);
    // The field is anchored at the active page's cursor. Its BIOS position word holds the row in
    // the high byte and the column in the low byte.
    savedShape_ = pc::bios().cursorShape;
    const std::uint8_t page = pc::bios().activePage & 7;
    originRow_ = pc::bios().cursorPos[page] >> 8;
    originCol_ = pc::bios().cursorPos[page] & 0xFF;
    if (pc::bios().videoMode == 7) {
      insShape_ = 0x000D;
      ovrShape_ = 0x0A0D;
    }
    if (mono()) options.direct = true;
    // Skips leading literals, so the first key typed lands on an input position and len_ covers
    // the skipped literals.
    if (mask_) forward();
    draw();
    place();
    showShape();
    pc::videoWritten();

    for (;;) {
      bool prefix = false;
      int c = 0, s = 0;
      readKey(c, s);
      // Ctrl-Q is a prefix: the following key is read and handed to act with prefix set.
      if (c == 17) {  // Ctrl-Q
        prefix = true;
        readKey(c, s);
      }
      int exit = 0;
      if (act(c, s, prefix, exit)) return exit;
    }
  }

 private:
  bool input(int i) const {
    if (!mask_) return true;
    const char m = (*mask_)[static_cast<std::size_t>(i)];
    return m == ' ' || m == '#';
  }
  // Returns w_ when the mask has no input position at all.
  int firstInput() const {
    for (int i = 0; i < w_; ++i)
      if (input(i)) return i;
    return w_;
  }
  char& at(int i) { return text_[static_cast<std::size_t>(i)]; }

  void beepIf(bool wanted) {
    if (wanted) pc::beep();
  }

  void readKey(int& c, int& s) {
    const bool enhanced = (pc::bios().keyFlags3 & 0x10) != 0;
    // The low byte of the key word is the character and the high byte the scan code. The enhanced
    // read is used when bit 0x10 of keyFlags3 is set.
    const std::uint16_t key = pc::keyRead(enhanced);
    c = key & 0xFF;
    s = key >> 8;
    // A 0xE0 character with a scan code is turned into 0, so these keys take the extended path
    // like keys that read as 0.
    if (c == 0xE0 && s != 0) c = 0;
    if (options.upper && c >= 'a' && c <= 'z') c = c - 'a' + 'A';
  }

  // Forward over literals; the literals passed become part of the text.
  void forward() {
    while (cur_ < w_ && !input(cur_)) ++cur_;
    // Passing literals past the entry lengthens it. With the mask "  /  /  ", typing two digits
    // moves cur_ over the slash to 3 and sets len_ to 3.
    if (cur_ > len_) len_ = cur_;
  }
  // Back over literals from cur_; false when no input position is left.
  bool backward() {
    while (cur_ > 0 && !input(cur_)) --cur_;
    // Reached only when cur_ stops at 0 on a literal. The cursor goes to the first input position
    // and the caller treats the move as failed.
    if (!input(cur_)) {
      cur_ = firstInput();
      return false;
    }
    return true;
  }

  void left() {
    if (cur_ == 0) return;
    --cur_;
    if (mask_) backward();
  }
  void right() {
    // The cursor never moves right past the entry's end.
    if (cur_ >= len_) return;
    ++cur_;
    if (mask_) forward();
  }
  void home() { cur_ = mask_ ? firstInput() : 0; }
  void end() { cur_ = len_; }

  bool blankAt(int i) { return at(i) == ' '; }
  // Moves to the nearest earlier word start (a nonblank after a blank) or to 0. It ignores the
  // mask.
  void wordLeft() {
    if (cur_ == 0) return;
    --cur_;
    while (cur_ > 0 && !(!blankAt(cur_) && blankAt(cur_ - 1))) --cur_;
  }
  // Stops at the next word start or at len_.
  void wordRight() {
    while (cur_ < len_) {
      ++cur_;
      if (cur_ >= len_) break;
      if (!blankAt(cur_) && blankAt(cur_ - 1)) break;
    }
  }

  // Input positions below len, in order.
  std::vector<int> filled() const {
    std::vector<int> p;
    for (int i = 0; i < len_ && i < w_; ++i)
      if (input(i)) p.push_back(i);
    return p;
  }

  void deleteAt() {
    if (cur_ >= len_) return;
    if (!mask_) {
      // Unmasked: the rest of the entry moves left one cell, the freed last cell is blanked and
      // len_ shrinks by one.
      std::copy(text_.begin() + cur_ + 1, text_.begin() + len_, text_.begin() + cur_);
      at(len_ - 1) = ' ';
      --len_;
    } else {
      const std::vector<int> p = filled();
      std::size_t k = 0;
      while (k < p.size() && p[k] < cur_) ++k;
      // No filled input position at or after the cursor, so nothing is deleted.
      if (k == p.size()) return;
      // Later input positions move down one input position. With the mask "##-##", text "12-34",
      // len 5 and the cursor at 0, the text becomes "23-44". len_ becomes 4, just past the
      // second-to-last filled position, so the stale 4 drops out.
      for (std::size_t i = k; i + 1 < p.size(); ++i) at(p[i]) = at(p[i + 1]);
      len_ = p.size() >= 2 ? p[p.size() - 2] + 1 : 0;
    }
    redraw();
  }

  void backspace() {
    if (cur_ == 0) {
      beepIf(options.beepInvalid);
      return;
    }
    --cur_;
    // Stepping back also skips literals. When only literals lie before the cursor, it beeps and
    // deletes nothing.
    if (mask_ && !backward()) {
      beepIf(options.beepInvalid);
      place();
      return;
    }
    deleteAt();
    place();
  }

  void clearToEnd() {
    for (int i = cur_; i < len_; ++i) at(i) = ' ';
    // The entry ends at the cursor; a cursor already past len_ leaves len_ as it is.
    if (cur_ < len_) len_ = cur_;
    redraw();
  }

  // Typing c. Answers true when the field is left (autoExit).
  bool type(int c) {
    if (cur_ >= w_) {
      beepIf(options.beepFull);
    } else if (classes_ == 0) {
    } else if (!(classes_ & classOf(static_cast<std::uint8_t>(c)))) {
      beepIf(options.beepInvalid);
    } else if (store(static_cast<char>(c))) {
      redraw();
    }
    // Checked after every printable key, even a rejected one, so with autoExit a full field is
    // left on the next printable key.
    return options.autoExit && len_ == w_;
  }

  bool store(char c) {
    if (insertOn()) {
      // Insert into a full field stores nothing, and type gives no beep or redraw for it.
      if (len_ == w_) return false;
      if (!mask_) {
        if (cur_ < len_) std::copy_backward(text_.begin() + cur_, text_.begin() + len_, text_.begin() + len_ + 1);
        ++len_;
      } else {
        // Literals keep their places: the entry moves on through the input
        // positions only.
        std::vector<int> all;
        // all lists every input position, and all[used] is the first free one the shift fills.
        // With the mask "##-##", the entry "12-" and the cursor at 0, the text becomes "?1-2"
        // before c lands at 0, and len_ becomes 4.
        for (int i = 0; i < w_; ++i)
          if (input(i)) all.push_back(i);
        const std::size_t used = filled().size();
        if (used == all.size()) return false;
        std::size_t k = 0;
        while (k < all.size() && all[k] < cur_) ++k;
        for (std::size_t i = used; i > k; --i) at(all[i]) = at(all[i - 1]);
        len_ = std::max(len_, all[used] + 1);
      }
    } else if (cur_ >= len_) {
      ++len_;
    }
    // A start beyond the text must not leave the character outside it.
    len_ = std::max(len_, cur_ + 1);
    at(cur_) = c;
    ++cur_;
    if (mask_) forward();
    return true;
  }

  // Tries to leave with key; false when the field must be filled first.
  bool leave(int key, int& exit) {
    // mustFill blocks every way out, Esc included. Every exit restores the cursor shape saved in
    // run.
    if (mustFill_ && len_ < w_) {
      beepIf(options.beepInvalid);
      return false;
    }
    exit = key;
    pc::setCursorShape(savedShape_);
    return true;
  }

  bool extended(int s, int& exit) {
    switch (s) {
      case scan::left: left(); place(); return false;
      case scan::right: right(); place(); return false;
      case scan::home: home(); place(); return false;
      case scan::end: end(); place(); return false;
      case scan::ctrlLeft: wordLeft(); place(); return false;
      case scan::ctrlRight: wordRight(); place(); return false;
      case scan::del: deleteAt(); return false;
      case scan::ctrlEnd: clearToEnd(); return false;
      case scan::ins: showShape(); return false;
      case scan::shiftTab:
        if (options.tabExit || options.exitExt) return leave(-s, exit);
        beepIf(options.beepInvalid);
        return false;
      // Up, Down, PgUp, PgDn and function keys arrive here. They leave with the negated scan code
      // only when exitExt is set.
      default:
        if (options.exitExt) return leave(-s, exit);
        beepIf(options.beepInvalid);
        return false;
    }
  }

  // Acts on one key; true when the field is left.
  bool act(int c, int s, bool prefix, int& exit) {
    if (c == 0) return extended(s, exit);
    if (prefix) {
      // Ctrl-Q with S, D or Y, as letters or as Ctrl-letters.
      const int letter = c < 32 ? c + 64 : (c >= 'a' && c <= 'z' ? c - 32 : c);
      if (letter == 'S') return extended(scan::home, exit);
      if (letter == 'D') return extended(scan::end, exit);
      if (letter == 'Y') return extended(scan::ctrlEnd, exit);
    }
    // The control keys are mapped to scan codes, so extended handles both key sets.
    switch (c) {
      case 19: return extended(scan::left, exit);       // Ctrl-S
      case 4: return extended(scan::right, exit);       // Ctrl-D
      case 1: return extended(scan::ctrlLeft, exit);    // Ctrl-A
      case 6: return extended(scan::ctrlRight, exit);   // Ctrl-F
      case 7: return extended(scan::del, exit);         // Ctrl-G
      case 5: return extended(scan::up, exit);          // Ctrl-E
      case 24: return extended(scan::down, exit);       // Ctrl-X
      case 18: return extended(scan::pgUp, exit);       // Ctrl-R
      case 3: return extended(scan::pgDn, exit);        // Ctrl-C
      case 8:
      case 127: backspace(); return false;
      case 22:  // Ctrl-V
        pc::bios().keyFlags ^= 0x80;
        showShape();
        return false;
      case 13:
      case 27: return leave(c, exit);
      case 9:
        if (options.tabExit) return leave(9, exit);
        beepIf(options.beepInvalid);
        return false;
      default: break;
    }
    if (c < 32) {
      beepIf(options.beepInvalid);
      return false;
    }
    // A field left through autoExit reports exit key 0.
    if (type(c)) {
      exit = 0;
      pc::setCursorShape(savedShape_);
      return true;
    }
    return false;
  }

  // Writes each character and attribute pair straight into video memory at pageStart + (row ×
  // columns + col) × 2. Cells past the row's end or past the buffer are skipped, and without
  // direct writes it waits for a retrace before each cell.
  void draw() {
    const auto mem = pc::videoMemory();
    const int columns = pc::bios().columns;
    const std::size_t start = pc::bios().pageStart;
    const bool sync = !options.direct && !mono();
    for (int i = 0; i < w_; ++i) {
      const int col = originCol_ + i;
      if (col >= columns) break;  // the field ends at the row's end
      std::uint8_t ch = 0, a = attr_;
      if (mask_ && !input(i)) {
        ch = static_cast<std::uint8_t>((*mask_)[static_cast<std::size_t>(i)]);
        a = maskAttr_;
      } else {
        ch = static_cast<std::uint8_t>(i < len_ ? at(i) : options.fill);
      }
      const std::size_t off = start + static_cast<std::size_t>((originRow_ * columns + col) * 2);
      if (sync) pc::cellSync();
      if (off + 1 < mem.size()) {
        mem[off] = ch;
        mem[off + 1] = a;
      }
    }
  }

  // The new cells and the cursor go out together.
  void redraw() {
    draw();
    place();
    pc::videoWritten();
  }

  void place() {
    const int columns = pc::bios().columns;
    int col = originCol_ + cur_;
    // A cursor at w_ on a field ending at the screen's edge stays on the last column.
    if (col >= columns) col = columns - 1;
    pc::setCursorPos(pc::bios().activePage, static_cast<std::uint8_t>(originRow_), static_cast<std::uint8_t>(col));
  }

  void showShape() { pc::setCursorShape(insertOn() ? insShape_ : ovrShape_); }

  std::string& text_;
  int w_;
  int len_;
  const std::string* mask_;
  int classes_;
  bool mustFill_;
  std::uint8_t attr_, maskAttr_;
  int cur_ = 0;
  int originRow_ = 0, originCol_ = 0;
  std::uint16_t savedShape_ = 0;
  // High byte is the start scan line and low byte the end: a full block for insert, the lower half
  // for overwrite.
  std::uint16_t insShape_ = 0x0007, ovrShape_ = 0x0407;

 public:
  int len() const { return len_; }
};

}  // namespace

void EDSETUP(const std::string& fill, std::int16_t exitExt, std::int16_t beepInvalid, std::int16_t beepFull,
             std::int16_t direct) {
  if (!fill.empty()) options.fill = fill[0];
  options.exitExt = exitExt != 0;
  options.beepInvalid = beepInvalid != 0;
  options.beepFull = beepFull != 0;
  // Monochrome forces direct writes whatever the caller asks.
  options.direct = direct != 0 || mono();
}

void EDSTART(std::int16_t startPos, std::int16_t autoExit) {
  options.startPos = startPos;
  options.autoExit = autoExit != 0;
}

void EDKEYS(std::int16_t upper, std::int16_t tabExit) {
  options.upper = upper != 0;
  options.tabExit = tabExit != 0;
}

void EDITLINE(std::string& text, std::int16_t& len, std::int16_t classes, std::int16_t mustFill, std::int16_t attr,
              std::int16_t& exitKey) {
  // The width is capped at 255; the constructor clamps len to 0..width.
  const int width = static_cast<int>(std::min<std::size_t>(text.size(), 255));
  // Empty text returns at once with exit key 0.
  if (width == 0) {
    exitKey = 0;
    return;
  }
  Editor ed(text, width, len, nullptr, classes, mustFill != 0, attr, attr);
  exitKey = static_cast<std::int16_t>(ed.run());
  len = static_cast<std::int16_t>(ed.len());
}

void EDITMASK(std::string& text, std::int16_t& len, const std::string& mask, std::string& raw,
              std::int16_t classes, std::int16_t mustFill, std::int16_t maskAttr, std::int16_t attr,
              std::int16_t& exitKey) {
  // The width is the shortest of text, mask and 255.
  const int width = static_cast<int>(std::min<std::size_t>({text.size(), mask.size(), 255}));
  if (width == 0) {
    exitKey = 0;
    return;
  }
  Editor ed(text, width, len, &mask, classes, mustFill != 0, attr, maskAttr);
  exitKey = static_cast<std::int16_t>(ed.run());
  const int entry = ed.len();
  std::size_t r = 0;
  for (int i = 0; i < width; ++i) {
    const char m = mask[static_cast<std::size_t>(i)];
    auto& t = text[static_cast<std::size_t>(i)];
    if (m == ' ' || m == '#') {
      // Input positions past the entry are reset: '0' under '#', blank under a blank. raw takes
      // every input character in order until raw is full.
      if (i >= entry) t = m == '#' ? '0' : ' ';
      if (r < raw.size()) raw[r++] = t;
    } else {
      t = m;  // literals blanked by Ctrl-End come back
    }
  }
  // len always reports the whole width here, whatever was typed.
  len = static_cast<std::int16_t>(width);
}
