/*
 * Shows items[1] onwards as a scrolling pick list in a framed window, with a scroll bar in its
 * right border, and lets keyboard and mouse move the highlight until a line is chosen or the list
 * is cancelled. SCROLWIN saves the area under the window and its shadow, draws the frame, and then
 * hands control to PickList. PickList keeps the first shown line and the highlighted line, both
 * 1-based, and repaints whenever either changes. The chosen line, or an empty string on cancel,
 * lands in chosen, and the saved area is put back.
 */
#include <algorithm>
#include <vector>

#include "support/colour.h"
#include "support/input.h"
#include "support/screen.h"
#include "ui/ui.h"

namespace {

std::int16_t i16(int v) { return static_cast<std::int16_t>(v); }

// Division that rounds toward minus infinity, so -7 / 2 gives -4 where / gives -3; it keeps the
// thumb rounding down when h_ - 3 is negative.
int floorDiv(long long a, long long b) {
  long long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return static_cast<int>(q);
}

const std::string kTrack(1, static_cast<char>(176));

class PickList {
 public:
  PickList(const std::vector<std::string>& items, int top, int left, int bottom, int itemAttr, int hiAttr,
           int winAttr, std::int16_t mouse, std::int16_t page, std::int16_t fast)
      : items_(items),
        n_(static_cast<int>(items.size()) - 1),
        top_(top),
        left_(left),
        bottom_(bottom),
        right_(left + static_cast<int>(items[1].size()) + 2),
        h_(bottom - top + 1),
        itemAttr_(itemAttr),
        hiAttr_(hiAttr),
        winAttr_(winAttr),
        mouseArg_(mouse),
        mouse_(mouse != 0),
        page_(page),
        fast_(fast),
        thumbRow_(top + 1) {}

  int right() const { return right_; }

  // Track between the end rows, arrows on the top and bottom rows, and the thumb in hiAttr, all in
  // column right_ + 1.
  void drawBar() {
    for (int row = top_ + 1; row <= bottom_ - 1; ++row) print(kTrack, row, right_ + 1, winAttr_);
    print(std::string(1, static_cast<char>(24)), top_, right_ + 1, winAttr_);
    print(std::string(1, static_cast<char>(25)), bottom_, right_ + 1, winAttr_);
    print(kTrack, thumbRow_, right_ + 1, hiAttr_);
  }

  void redraw() {
    if (mouse_) MOUSEOFF();
    // Only lines that exist are drawn; window rows past n_ keep whatever was there.
    const int last = std::min(first_ + h_ - 1, n_);
    for (int i = first_; i <= last; ++i)
      print(" " + items_[static_cast<std::size_t>(i)] + " ", top_ + (i - first_), left_, i == cur_ ? hiAttr_ : itemAttr_);
    print(kTrack, thumbRow_, right_ + 1, winAttr_);
    // The thumb moves over the h_ - 2 rows between the arrows, at top + 1 + floor((h - 3) * cur /
    // n). With h 10, n 50 and cur 25 it sits at top + 4, and cur equal to n lands it on bottom -
    // 1.
    thumbRow_ = top_ + 1 + floorDiv(static_cast<long long>(h_ - 3) * cur_, n_);
    print(kTrack, thumbRow_, right_ + 1, hiAttr_);
    // drawn_ records the highlight on screen, which pressStep compares with the line under the
    // pointer.
    drawn_ = cur_;
    if (mouse_) MOUSEON();
  }

  // Runs until a line is chosen (true) or the list is cancelled (false).
  bool run(std::string& chosen) {
    // When the pointer already lies over the list, the highlight moves to its line at once; armed_
    // is still false, so nothing is chosen yet.
    if (mouse_) {
      readMouse();
      if (inArea()) {
        outside_ = false;
        if (pressStep()) return choose(chosen);
      } else {
        outside_ = true;
      }
    }
    for (;;) {
      std::int16_t ascii = 0, scan = 0, presses = 0, rightPresses = 0;
      POLLKEY(mouseArg_, ascii, scan, presses, rightPresses);
      bool leftHeld = false, rightHeld = false;
      if (mouse_) {
        readMouse();
        std::int16_t l = 0, r = 0;
        MOUSEBTN(l, r);
        leftHeld = l != 0;
        rightHeld = r != 0;
        // outside_ is set only when the pointer leaves with the button up, so a press that started
        // inside keeps dragging after it leaves the list. armed_ is set by the button being up
        // inside, which a press needs before it can choose.
        if (!leftHeld && !inArea()) outside_ = true;
        if (inArea()) {
          outside_ = false;
          if (!leftHeld) armed_ = true;
        }
      }
      const bool onBar = mouseCol_ == right_ + 1;
      if (ascii == 5 || (ascii == 0 && scan == 72)) {
        lineUp();
      } else if (ascii == 24 || (ascii == 0 && scan == 80)) {
        lineDown();
      } else if (ascii == 18 || (ascii == 0 && scan == 73)) {
        pageUp();
      } else if (ascii == 3 || (ascii == 0 && scan == 81)) {
        pageDown();
      } else if (scan == 71) {
        change(1, 1);
      } else if (scan == 79) {
        change(std::max(n_ - h_ + 1, 1), n_);
      } else if (ascii == 13) {
        return choose(chosen);
      } else if (!outside_ && leftHeld) {
        if (pressStep()) return choose(chosen);
      } else if (onBar && mouseRow_ > top_ && mouseRow_ < bottom_ && leftHeld) {
        if (thumbRow_ < mouseRow_) {
          TICKWAIT(2);
          pageDown();
        } else if (thumbRow_ > mouseRow_) {
          TICKWAIT(2);
          pageUp();
        }
      } else if (onBar && mouseRow_ == top_ && leftHeld) {
        if (first_ > 1) {
          TICKWAIT(2);
          int cur = cur_;
          const int first = first_ - 1;
          if (cur - first > h_ - 1) --cur;
          change(first, cur);
        }
      } else if (onBar && mouseRow_ == bottom_ && leftHeld) {
        if (h_ < n_ && first_ + h_ <= n_) {
          TICKWAIT(2);
          const int first = first_ + 1;
          change(first, std::max(cur_, first));
        }
      } else if (ascii == 27 || rightHeld) {
        chosen.clear();
        return false;
      }
    }
  }

 private:
  void print(const std::string& s, int row, int col, int attr) {
    PRINTAT(s, i16(row), i16(col), i16(attr), page_, fast_);
  }

  void readMouse() {
    std::int16_t row = 0, col = 0;
    MOUSEPOS(row, col);
    mouseRow_ = row;
    mouseCol_ = col;
  }

  bool inArea() const {
    return mouseCol_ >= left_ && mouseCol_ <= right_ && mouseRow_ >= top_ && mouseRow_ <= bottom_;
  }

  bool choose(std::string& chosen) {
    chosen = items_[static_cast<std::size_t>(cur_)];
    return true;
  }

  // Moves to the given first line and highlight; redraws only on a change.
  void change(int first, int cur) {
    // Nothing is repainted when neither value changes.
    if (first == first_ && cur == cur_) return;
    first_ = first;
    cur_ = cur;
    redraw();
  }

  void lineUp() {
    if (cur_ <= 1) return;
    const int cur = cur_ - 1;
    change(first_ > cur ? first_ - 1 : first_, cur);
  }

  void lineDown() {
    if (cur_ >= n_) return;
    const int cur = cur_ + 1;
    change(cur > first_ + h_ - 1 ? first_ + 1 : first_, cur);
  }

  void pageUp() {
    // Paging does nothing when all the lines fit. First 21, cur 25 and h 10 give first 11 and pull
    // cur to 20, the last line shown.
    if (h_ >= n_) return;
    const int first = std::max(first_ - h_, 1);
    int cur = cur_;
    if (cur - first >= h_) cur = first + h_ - 1;
    change(first, cur);
  }

  void pageDown() {
    if (h_ >= n_) return;
    // The window ends h_ lines further down, but not past n_. n 50, h 10 and first 35 give last 50
    // and first 41, while first 41 gives no change.
    const int last = std::min(first_ + 2 * h_ - 1, n_);
    const int first = std::max(last - h_ + 1, 1);
    change(first, std::max(cur_, first));
  }

  // The left button is down after a press on the list: follow the pointer,
  // faster the farther it is dragged away. True when a line is chosen.
  bool pressStep() {
    // Above or below the list, the highlight scrolls one line, waiting 2 ticks within 3 rows of
    // the list and 1 tick farther away; beside the list it works the same way with a 6-column
    // threshold.
    if (mouseRow_ < top_) {
      TICKWAIT(i16(top_ - mouseRow_ < 3 ? 2 : 1));
      lineUp();
    } else if (mouseRow_ > bottom_) {
      TICKWAIT(i16(mouseRow_ - bottom_ < 3 ? 2 : 1));
      lineDown();
    } else if (mouseCol_ >= left_ && mouseCol_ <= right_) {
      // Inside the list, the line under the pointer is highlighted. It is chosen only if it was
      // already highlighted and armed_ was set, so the first press on a new line highlights it,
      // and a later press after a release chooses it. armed_ is cleared so a held button cannot
      // choose twice.
      cur_ = first_ + (mouseRow_ - top_);
      const bool pick = cur_ == drawn_ && armed_;
      armed_ = false;
      if (pick) return true;
    } else if (mouseCol_ < left_) {
      TICKWAIT(i16(left_ - mouseCol_ < 6 ? 2 : 1));
      lineUp();
    } else {
      TICKWAIT(i16(mouseCol_ - right_ < 6 ? 2 : 1));
      lineDown();
    }
    // The pointer can sit below the last line when the list is shorter than the window.
    cur_ = std::min(cur_, n_);
    if (cur_ != drawn_) redraw();
    return false;
  }

  const std::vector<std::string>& items_;
  const int n_, top_, left_, bottom_, right_, h_;
  const int itemAttr_, hiAttr_, winAttr_;
  const std::int16_t mouseArg_;
  const bool mouse_;
  const std::int16_t page_, fast_;
  // cur_ and first_ are 1-based line numbers; drawn_ starts at 0, which matches no line.
  int cur_ = 1, first_ = 1, thumbRow_, drawn_ = 0;
  int mouseRow_ = 0, mouseCol_ = 0;
  bool outside_ = true, armed_ = false;
};

}  // namespace

void SCROLWIN(const std::vector<std::string>& items, std::string& chosen, std::int16_t top, std::int16_t left,
              std::int16_t bottom, std::int16_t& style, std::int16_t winAttr, std::int16_t itemAttr,
              std::int16_t hiAttr, std::int16_t titleColour, std::string& title, std::int16_t& explode,
              std::int16_t& shadow, std::int16_t mouse, std::int16_t page, std::int16_t fast) {
  // Needs at least one line besides items[0]; otherwise nothing is drawn and chosen is left
  // untouched.
  if (items.size() < 2) return;
  PickList list(items, top, left, bottom, itemAttr, hiAttr, winAttr, mouse, page, fast);
  const int right = list.right();
  if (mouse) MOUSESET(i16(top + 2), i16(right + 3));

  // The border and a lower-left shadow; a lower-right shadow (-3 and below)
  // reaches two columns past the scroll bar, which are saved too.
  const int sTop = top - 1, sLeft = left - 3, sBottom = bottom + 2, sRight = right + (shadow <= -3 ? 3 : 1);
  // The size RECTSIZE gives, without its 16-bit limit.
  const long long cells = static_cast<long long>(std::max(sBottom - sTop + 1, 0)) * std::max(sRight - sLeft + 1, 0);
  // The saved area is computed before WINDOW runs, since WINDOW takes shadow by reference. Top 5,
  // left 10, bottom 14 and right 30 with no right shadow give rows 4 to 16 and columns 7 to 31:
  // 325 cells, 650 bytes.
  std::vector<std::uint8_t> saved(static_cast<std::size_t>(cells) * 2);
  SAVERECT(saved, i16(sTop), i16(sLeft), i16(sBottom), i16(sRight), page, fast);

  std::int16_t fg = 0, bg = 0;
  // winAttr is split because WINDOW takes the foreground and background colours separately.
  SPLITATR(fg, bg, winAttr);
  WINDOW(top, left, bottom, i16(right), style, fg, bg, explode, shadow, titleColour, title, page, fast);
  list.drawBar();
  list.redraw();
  // The result of run is not needed, since chosen already holds the line or is empty.
  list.run(chosen);

  RESTRECT(saved, i16(sTop), i16(sLeft), i16(sBottom), i16(sRight), page, fast);
}
