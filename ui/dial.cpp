// DIAL: a modal dialog composed off-screen, shown in one copy, then run by
// keyboard and mouse until a button, Enter or Esc ends it.
#include <algorithm>
#include <optional>
#include <vector>

#include "support/colour.h"
#include "support/console.h"
#include "support/editor.h"
#include "support/input.h"
#include "support/screen.h"
#include "support/text.h"
#include "ui/ui.h"

namespace {

// Narrowing casts for the int16 arguments of the support routines; values outside the int16 range
// are not clamped.
std::int16_t i16(long long v) { return static_cast<std::int16_t>(v); }
std::string chr(int code) { return std::string(1, static_cast<char>(code)); }
long long length(const std::string& s) { return static_cast<long long>(s.size()); }

// Kinds of focusable control; Control.item indexes the dialog vector for its kind, which is
// fields, checks, radios or buttons.
enum Kind { kField = 1, kCheck = 2, kRadio = 3, kButton = 4 };

// Inclusive rectangle in 1-based rows and columns: {3,5,3,5} contains only (3,5), and an inverted
// rectangle contains nothing.
struct Rect {
  long long top = 0, left = 0, bottom = 0, right = 0;
  bool contains(long long row, long long col) const {
    return row >= top && row <= bottom && col >= left && col <= right;
  }
};

// One entry of the tab table: tabOrder is the sort key, and rect is the area a mouse press must
// fall in.
struct Control {
  std::int16_t tabOrder = 0;
  Kind kind = kField;
  std::size_t item = 0;  // element of the kind's vector
  Rect rect;
};

// --- drawing cut at the screen's edge -------------------------------------

std::uint8_t* cell(ScreenImage& img, long long row, long long col) {
  // Two bytes per cell, character then attribute, and 80 cells per row, so row 2, column 1 starts
  // at byte 160; nothing here checks bounds, so callers must keep row within 1..25 and col within
  // 1..80.
  return &img.bytes[static_cast<std::size_t>(((row - 1) * 80 + col - 1) * 2)];
}

void put(ScreenImage& img, const std::string& text, long long row, long long col, long long attr) {
  // A row off the screen draws nothing, and columns are clipped one character at a time, so "abc"
  // at column -1 writes only 'c', at column 1.
  if (row < 1 || row > 25) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const long long c = col + static_cast<long long>(i);
    if (c < 1) continue;
    if (c > 80) break;
    std::uint8_t* p = cell(img, row, c);
    p[0] = static_cast<std::uint8_t>(text[i]);
    p[1] = static_cast<std::uint8_t>(attr);
  }
}

// Changes only the attribute bytes, over the rectangle clipped to the screen; an empty or fully
// off-screen rectangle loops zero times.
void putAttr(ScreenImage& img, long long top, long long left, long long bottom, long long right, long long attr) {
  for (long long row = std::max(top, 1LL); row <= std::min(bottom, 25LL); ++row)
    for (long long col = std::max(left, 1LL); col <= std::min(right, 80LL); ++col)
      cell(img, row, col)[1] = static_cast<std::uint8_t>(attr);
}

// A window frame (DWINDOW) into the image, cut at the screen's edge rather
// than running on into the next row. A frame that reaches past the edge is
// drawn moved into the screen on a copy and moved back.
void frameInto(ScreenImage& img, long long top, long long left, long long bottom, long long right,
               std::int16_t& style, std::int16_t fg, std::int16_t bg, std::int16_t& shadow, std::int16_t titleColour,
               std::string& title) {
  // first and last are the outermost columns the frame touches. The border sits one column outside
  // left and right, and a shadow adds two more columns on its side: on the left for a positive
  // shadow, -1 or -2, and on the right for -3 and below.
  const bool leftShadow = shadow > 0 || shadow == -1 || shadow == -2;
  const long long first = left - (leftShadow ? 3 : 1), last = right + (shadow <= -3 ? 3 : 1);
  // explode 0 draws the frame at once; DWINDOW takes it by reference.
  std::int16_t explode = 0;
  // Fits across, so it is drawn straight into the image. DWINDOW may reset an out-of-range style
  // to 0, and it clears title and zeroes shadow in the caller's variables.
  if (first >= 1 && last <= 80) {
    DWINDOW(img, i16(top), i16(left), i16(bottom), i16(right), style, fg, bg, explode, shadow, titleColour, title);
    return;
  }
  // Too wide for any shift: each side is pulled in by its own overhang, so first becomes 1 and
  // last 80. For example, left 2 with a left shadow gives first -1, so left becomes 4.
  if (last - first + 1 > 80) {
    // Wider than the screen: narrowed to it.
    left = std::max(left, first < 1 ? left + (1 - first) : left);
    right = std::min(right, last > 80 ? right - (last - 80) : right);
    DWINDOW(img, i16(top), i16(left), i16(bottom), i16(right), style, fg, bg, explode, shadow, titleColour, title);
    return;
  }
  // Otherwise the frame shifts right by the overhang on the left (first 0 gives dx 1) or left by
  // the overhang on the right (last 83 gives dx -3).
  const long long dx = first < 1 ? 1 - first : 80 - last;
  ScreenImage moved;
  // Image column col lands at col+dx; columns that would leave the screen are dropped, and the
  // cells the shift leaves unfilled are never read back.
  for (long long row = 1; row <= 25; ++row)
    for (long long col = 1; col <= 80; ++col)
      if (col + dx >= 1 && col + dx <= 80) {
        const std::uint8_t* from = cell(img, row, col);
        std::uint8_t* to = cell(moved, row, col + dx);
        to[0] = from[0];
        to[1] = from[1];
      }
  // Drawn at the shifted position, where the whole frame and its shadow lie on the screen.
  DWINDOW(moved, i16(top), i16(left + dx), i16(bottom), i16(right + dx), style, fg, bg, explode, shadow,
          titleColour, title);
  // Copied back by the inverse shift: image column col takes moved column col+dx. Frame parts that
  // sat beyond the edge stay in the strip that is never read, and every other cell gets back its
  // own value.
  for (long long row = 1; row <= 25; ++row)
    for (long long col = 1; col <= 80; ++col)
      if (col + dx >= 1 && col + dx <= 80) {
        const std::uint8_t* from = cell(moved, row, col + dx);
        std::uint8_t* to = cell(img, row, col);
        to[0] = from[0];
        to[1] = from[1];
      }
}

// Each marker is four columns wide, so labels start at col + 4; any nonzero state shows as
// checked.
std::string checkMarker(std::int16_t state) { return state != 0 ? "[X] " : "[ ] "; }
std::string radioMarker(bool selected) { return selected ? "(" + chr(7) + ") " : "( ) "; }

// The marks before and after a button's caption in each style.
std::string buttonMarker(std::int16_t style, bool opening) {
  if (style == 1) return opening ? "( " : " )";
  if (style == 2) return opening ? chr(179) + " " : " " + chr(179);
  return opening ? chr(17) + " " : " " + chr(16);
}

// allowed is a bit set: 1 letters, 2 digits, 4 other characters from 33 to 127, 16 codes from 128
// up, and 32 the space; -1 takes everything. Other control codes are refused unless allowed is -1.
// For example, allowed 3 takes 'a' and '7' but not '-'.
bool accepted(int ch, std::int16_t allowed) {
  if (allowed == -1) return true;
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) return allowed & 1;
  if (ch >= '0' && ch <= '9') return allowed & 2;
  if (ch == ' ') return allowed & 32;
  if (ch >= 33 && ch <= 127) return allowed & 4;
  if (ch >= 128) return allowed & 16;
  return false;
}

// Trims spaces at both ends only, so "  ab c " becomes "ab c"; an empty or all-blank string
// becomes empty.
void stripBlanks(std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) {
    s.clear();
    return;
  }
  s = s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Runs one DIAL call. compose draws the dialog off-screen and shows it, run passes keys and
// presses to the focused control, and finish writes the radio choices back and restores the
// screen. Field values and check states are changed in the Dialog directly as they are edited.
class DialogRun {
 public:
  // The button marks are fixed here from buttonStyle and serve for drawing and for button widths
  // and hit areas.
  DialogRun(Dialog& d, std::int16_t& result)
      : d_(d),
        result_(result),
        mouse_(d.mouse != 0),
        before_(buttonMarker(d.buttonStyle, true)),
        after_(buttonMarker(d.buttonStyle, false)) {}

  void run() {
    compose();
    // Focus starts on the lowest tab order. With no focusable controls focus_ stays empty, and
    // only Esc and Enter act.
    if (!table_.empty()) moveFocus(0);
    for (;;) {
      std::int16_t ascii = 0, scan = 0, left = 0, right = 0;
      POLLKEY(d_.mouse, ascii, scan, left, right);
      // An empty poll is skipped. A left press takes precedence over a key reported in the same
      // poll, and the right button is never acted on.
      if (ascii == 0 && scan == 0 && left == 0 && right == 0) continue;
      const bool done = left != 0 ? mousePress() : key(ascii, scan);
      if (done) break;
    }
    finish();
  }

 private:
  // --- composition ---------------------------------------------------------

  void compose() {
    // The caller's cursor is kept to be restored in finish; rows_ is read for the column-order
    // distance in radioArrow.
    cursorGet(cursorRow_, cursorCol_);
    cursorShape(6, 7);
    SCRROWS(rows_);
    // The pointer is hidden while the screen is read so that neither copy captures it; saved_ is
    // restored at the end, and work becomes the dialog.
    if (mouse_) MOUSEOFF();
    SAVESCRN(saved_, d_.page, d_.fast);
    ScreenImage work;
    SAVESCRN(work, d_.page, d_.fast);

    // The dialog frame is drawn first so that everything after it overwrites its interior.
    frameInto(work, d_.top, d_.left, d_.bottom, d_.right, d_.style, d_.fg, d_.bg, d_.shadow, d_.titleColour,
              d_.title);
    for (const DialLabel& l : d_.labels) put(work, l.text, l.row, l.col, l.attr);

    for (DialField& f : d_.fields) {
      if (f.frameStyle != 0) noShadowFrame(work, f.top, f.left, f.bottom, f.right, f.frameStyle, f.frameFg, f.frameBg);
      // The label ends two columns left of the field, with one blank column between: label "Name:"
      // for a field at left 20 goes to columns 14 to 18.
      put(work, f.label, f.top, f.left - length(f.label) - 1, f.labelAttr);
      // Only the field's first row gets the field colour and the value.
      putAttr(work, f.top, f.left, f.top, f.right, f.fieldAttr);
      put(work, f.value, f.top, f.left, f.fieldAttr);
    }

    for (const DialCheck& c : d_.checks) {
      put(work, checkMarker(c.state), c.row, c.col, c.markerAttr);
      put(work, c.label, c.row, c.col + 4, c.labelAttr);
    }

    for (DialRadio& g : d_.radios) {
      const long long count = static_cast<long long>(g.options.size());
      // selected is 1-based. A value outside 1..count becomes 1, and an empty group gets 1 too.
      if (g.selected <= 0 || g.selected > count) g.selected = 1;
      // Bounds left at zero start from the dialog rectangle turned inside out, so the min and max
      // over the options shrink the box to fit them; bounds that are given can only widen.
      Rect box{g.top != 0 ? g.top : d_.bottom, g.left != 0 ? g.left : d_.right, g.bottom != 0 ? g.bottom : d_.top,
               g.right != 0 ? g.right : d_.left};
      for (const DialOption& o : g.options) {
        box.top = std::min<long long>(box.top, o.row);
        // The box keeps one column free on each side: an option at column 10 labelled "Yes" ends
        // at column 16, so the box spans at least columns 9 to 17.
        box.left = std::min<long long>(box.left, o.col - 1);
        box.bottom = std::max<long long>(box.bottom, o.row);
        box.right = std::max<long long>(box.right, optionEnd(o) + 1);
      }
      // One box, one selected_ entry and one drawn_ entry are pushed per group, in order, so all
      // three line up with d_.radios by index; buildTable and the key handlers rely on this.
      radioBox_.push_back(box);
      if (g.frameStyle != 0) noShadowFrame(work, box.top, box.left, box.bottom, box.right, g.frameStyle, g.fg, g.bg);
      put(work, g.caption, g.captionRow, g.captionCol, MAKEATTR(g.fg, g.bg));
      for (std::size_t j = 0; j < g.options.size(); ++j) {
        const DialOption& o = g.options[j];
        put(work, radioMarker(static_cast<long long>(j) + 1 == g.selected), o.row, o.col, g.markerAttr);
        put(work, o.label, o.row, o.col + 4, g.labelAttr);
      }
      selected_.push_back(g.selected);
      drawn_.push_back(g.selected);
    }

    if (!d_.buttons.empty()) {
      // When the first button sits on the dialog's bottom row, a dividing line goes on the row
      // above, from the left border column to the right one, with end characters chosen for styles
      // 2 and 4. style is read after frameInto may have set it to 0, and any value outside 1..4
      // counts as 1.
      if (d_.buttons[0].row == d_.bottom) {
        const int s = d_.style >= 1 && d_.style <= 4 ? d_.style : 1;
        const bool doubleSides = s == 2 || s == 4;
        // The width is clamped at zero for an inverted rectangle, which leaves just the two end
        // characters.
        const auto width = static_cast<std::size_t>(std::max(d_.right - d_.left + 1, 0));
        const std::string line =
            chr(doubleSides ? 199 : 195) + std::string(width, static_cast<char>(196)) + chr(doubleSides ? 182 : 180);
        put(work, line, d_.bottom - 1, d_.left - 1, MAKEATTR(d_.fg, d_.bg));
      }
      for (const DialButton& b : d_.buttons) put(work, before_ + b.caption + after_, b.row, b.col, b.attr);
    }

    // The table is built before the work image reaches the screen in one RESTSCRN, so nothing
    // appears half-drawn.
    buildTable();
    RESTSCRN(work, d_.page, d_.fast);
    if (mouse_) MOUSEON();
  }

  // Last column of an option's label: four columns of marker from col, then the label from col +
  // 4.
  static long long optionEnd(const DialOption& o) { return o.col + length(o.label) + 3; }

  // Inner frames use a local shadow and an empty title, so frameInto's resets touch only these
  // locals; style is the caller's and may be reset to 0.
  void noShadowFrame(ScreenImage& work, long long top, long long left, long long bottom, long long right,
                     std::int16_t& style, std::int16_t fg, std::int16_t bg) {
    std::int16_t shadow = 0;
    std::string title;
    frameInto(work, top, left, bottom, right, style, fg, bg, shadow, 0, title);
  }

  long long buttonWidth(const DialButton& b) const { return length(before_) + length(b.caption) + length(after_); }

  // Controls with tab order 0 are left out entirely, so they can neither take focus nor be
  // clicked. The rest are put in the order SORTINT leaves in index, which holds 1-based positions
  // into all. The first button in that order becomes the default button, or -1 when there is none.
  void buildTable() {
    std::vector<Control> all;
    for (std::size_t i = 0; i < d_.fields.size(); ++i) {
      const DialField& f = d_.fields[i];
      if (f.tabOrder != 0) all.push_back({f.tabOrder, kField, i, {f.top, f.left, f.bottom, f.right}});
    }
    for (std::size_t i = 0; i < d_.checks.size(); ++i) {
      const DialCheck& c = d_.checks[i];
      // A check box's hit area runs from its marker to the end of its label.
      if (c.tabOrder != 0) all.push_back({c.tabOrder, kCheck, i, {c.row, c.col, c.row, c.col + length(c.label) + 3}});
    }
    for (std::size_t i = 0; i < d_.radios.size(); ++i)
      if (d_.radios[i].tabOrder != 0) all.push_back({d_.radios[i].tabOrder, kRadio, i, radioBox_[i]});
    for (std::size_t i = 0; i < d_.buttons.size(); ++i) {
      const DialButton& b = d_.buttons[i];
      // A button's hit area has the width it is drawn with: caption "OK" with two-character marks
      // spans b.col to b.col + 5.
      if (b.tabOrder != 0) all.push_back({b.tabOrder, kButton, i, {b.row, b.col, b.row, b.col + buttonWidth(b) - 1}});
    }
    // Capped at 32767 entries because SORTINT takes its count as an int16.
    all.resize(std::min<std::size_t>(all.size(), 32767));
    std::vector<std::int16_t> keys, index;
    for (std::size_t i = 0; i < all.size(); ++i) {
      keys.push_back(all[i].tabOrder);
      index.push_back(i16(static_cast<long long>(i) + 1));
    }
    SORTINT(keys, index, i16(static_cast<long long>(all.size())));
    for (const std::int16_t n : index) table_.push_back(all[static_cast<std::size_t>(n - 1)]);
    for (const Control& c : table_)
      if (c.kind == kButton) {
        defaultButton_ = static_cast<long long>(c.item);
        break;
      }
  }

  // --- the screen during the interaction -----------------------------------

  void print(const std::string& text, long long row, long long col, long long attr) {
    // Clips like put but writes to the page: text starting left of column 1 loses its first 1 -
    // col characters, so "abcde" at column -2 prints "de" at column 1, and text past column 80 is
    // cut off.
    if (row < 1 || row > 25) return;
    std::string shown = text;
    if (col < 1) {
      if (1 - col >= length(shown)) return;
      shown = shown.substr(static_cast<std::size_t>(1 - col));
      col = 1;
    }
    if (col > 80) return;
    if (col + length(shown) - 1 > 80) shown.resize(static_cast<std::size_t>(81 - col));
    if (mouse_) MOUSEOFF();
    PRINTAT(shown, i16(row), i16(col), i16(attr), d_.page, d_.fast);
    if (mouse_) MOUSEON();
  }

  // Clamps the rectangle to the screen and skips it when nothing remains.
  void paint(long long top, long long left, long long bottom, long long right, long long attr) {
    top = std::max(top, 1LL);
    left = std::max(left, 1LL);
    bottom = std::min(bottom, 25LL);
    right = std::min(right, 80LL);
    if (top > bottom || left > right) return;
    if (mouse_) MOUSEOFF();
    PAINTATR(i16(top), i16(left), i16(bottom), i16(right), i16(attr), d_.page, d_.fast);
    if (mouse_) MOUSEON();
  }

  static void locate(long long row, long long col) {
    // The cursor is clamped onto the screen rather than left where it was.
    conLocate(i16(std::clamp(row, 1LL, 25LL)), i16(std::clamp(col, 1LL, 80LL)));
  }

  // Repaints only the two marks in attr; the caption keeps the colour it was drawn with.
  void drawMarkers(long long button, long long attr) {
    const DialButton& b = d_.buttons[static_cast<std::size_t>(button)];
    print(before_, b.row, b.col, attr);
    print(after_, b.row, b.col + buttonWidth(b) - length(after_), attr);
  }

  void moveFocus(std::size_t k) {
    // Moving to the control that already has focus does nothing, so fresh_ is not set again.
    if (focus_ && *focus_ == k) return;
    // Leaving a field removes its focus colour and ends the fresh state.
    if (focus_ && table_[*focus_].kind == kField) {
      const DialField& f = d_.fields[table_[*focus_].item];
      paint(f.top, f.left, f.bottom, f.right, f.fieldAttr);
      fresh_ = false;
    }
    const Control& c = table_[k];
    // The highlighted button is the focused one, or the default button while anything else has
    // focus; only a change repaints the marks.
    const long long want = c.kind == kButton ? static_cast<long long>(c.item) : defaultButton_;
    if (want != highlighted_) {
      if (highlighted_ >= 0) drawMarkers(highlighted_, d_.buttons[static_cast<std::size_t>(highlighted_)].attr);
      if (want >= 0) drawMarkers(want, d_.buttonHiAttr);
      highlighted_ = want;
    }
    cursorVisible(true);
    switch (c.kind) {
      case kField: {
        const DialField& f = d_.fields[c.item];
        const long long col = f.left + length(f.value);
        // Only the value's characters take the focus colour. The cursor goes just after the value,
        // and fresh_ lets the first key replace it.
        if (!f.value.empty()) paint(f.top, f.left, f.bottom, col - 1, d_.focusTextAttr);
        fresh_ = true;
        locate(f.bottom, col);
        break;
      }
      // Cursor inside the check mark.
      case kCheck: locate(d_.checks[c.item].row, d_.checks[c.item].col + 1); break;
      case kRadio: {
        const DialRadio& g = d_.radios[c.item];
        // Cursor on the selected option's mark, or on the box's top-left corner when the selection
        // is out of range.
        const long long s = selected_[c.item];
        if (s >= 1 && s <= static_cast<long long>(g.options.size())) {
          const DialOption& o = g.options[static_cast<std::size_t>(s - 1)];
          locate(o.row, o.col + 1);
        } else {
          locate(radioBox_[c.item].top, radioBox_[c.item].left);
        }
        break;
      }
      case kButton: {
        const DialButton& b = d_.buttons[c.item];
        // Cursor on the first caption character.
        locate(b.row, b.col + length(before_));
        break;
      }
    }
    focus_ = k;
  }

  void toggle(DialCheck& c) {
    // Any nonzero state clears to 0, and 0 becomes -1.
    c.state = c.state == 0 ? -1 : 0;
    print(checkMarker(c.state), c.row, c.col, c.markerAttr);
  }

  void select(std::size_t group, long long j) {
    const DialRadio& g = d_.radios[group];
    // selected_ always takes j, which must lie within 1..options. drawn_ records the option whose
    // marker is on screen, so markers are repainted only when the two differ.
    selected_[group] = j;
    const long long old = drawn_[group];
    if (j == old) return;
    const DialOption& o = g.options[static_cast<std::size_t>(j - 1)];
    locate(o.row, o.col + 1);
    if (old >= 1 && old <= static_cast<long long>(g.options.size())) {
      const DialOption& was = g.options[static_cast<std::size_t>(old - 1)];
      print(radioMarker(false), was.row, was.col, g.markerAttr);
    }
    print(radioMarker(true), o.row, o.col, g.markerAttr);
    drawn_[group] = j;
  }

  // The arrow keys: the nearest option in reading order (Left, Right) or
  // column order (Up, Down), round the screen.
  void radioArrow(std::size_t group, int scan) {
    const DialRadio& g = d_.radios[group];
    const long long s = selected_[group];
    const long long n = static_cast<long long>(g.options.size());
    if (s < 1 || s > n) return;
    const long long R = rows_;
    // p orders positions down each column and then across, using rows_ as the column height; q
    // orders them across each 80-column row and then down. With 25 rows, row 5, column 10 has p
    // 229 and q 329.
    auto p = [R](const DialOption& o) { return (o.col - 1LL) * R + (o.row - 1LL); };
    auto q = [](const DialOption& o) { return (o.row - 1LL) * 80 + (o.col - 1LL); };
    const DialOption& from = g.options[static_cast<std::size_t>(s - 1)];
    long long best = 0, bestD = 0;
    for (long long j = 1; j <= n; ++j) {
      const DialOption& o = g.options[static_cast<std::size_t>(j - 1)];
      long long dist = 0;
      switch (scan) {
        case 72: dist = p(from) - p(o); break;
        case 80: dist = p(o) - p(from); break;
        case 75: dist = q(from) - q(o); break;
        default: dist = q(o) - q(from); break;
      }
      // A distance below 1 wraps by a full screen, 80 * rows, so options behind the start come
      // after all those ahead of it, and the current option (distance 0) wins only when it is
      // alone. Right from row 5, column 10: row 5, column 20 is 10 away, while row 3, column 10 is
      // -160 + 2000 = 1840 away.
      if (dist < 1) dist += 80 * R;
      // Ties keep the earliest option.
      if (best == 0 || dist < bestD) {
        best = j;
        bestD = dist;
      }
    }
    select(group, best);
  }

  // --- keys and mouse --------------------------------------------------------

  bool mousePress() {
    std::int16_t row = 0, col = 0;
    MOUSEPOS(row, col);
    // The press goes to the first control in tab order whose area holds the pointer; presses
    // elsewhere do nothing.
    for (std::size_t k = 0; k < table_.size(); ++k) {
      if (!table_[k].rect.contains(row, col)) continue;
      moveFocus(k);
      const Control& c = table_[k];
      if (c.kind == kCheck) {
        toggle(d_.checks[c.item]);
      } else if (c.kind == kRadio) {
        const DialRadio& g = d_.radios[c.item];
        for (std::size_t j = 0; j < g.options.size(); ++j) {
          const DialOption& o = g.options[j];
          // Only a press on an option's own row, between its marker and the end of its label,
          // selects it; anywhere else in the box only focuses the group.
          if (o.row == row && col >= o.col && col <= optionEnd(o)) {
            select(c.item, static_cast<long long>(j) + 1);
            break;
          }
        }
      } else if (c.kind == kButton) {
        // A button press acts like Enter on the button that was just focused, ending the dialog
        // with its code.
        return key(13, 28);
      }
      return false;
    }
    return false;
  }

  // Answers true when the dialog ends.
  bool key(int ascii, int scan) {
    // Esc ends the dialog with result -1, whatever has focus.
    if (ascii == 27) {
      result_ = -1;
      return true;
    }
    // Enter always ends the dialog. On a focused button, code 0 gives 0, 1 gives -1 and any other
    // code gives 2; Enter anywhere else leaves result as the caller set it.
    if (ascii == 13) {
      if (focus_ && table_[*focus_].kind == kButton) {
        const std::int16_t code = d_.buttons[table_[*focus_].item].code;
        result_ = code == 0 ? 0 : code == 1 ? -1 : 2;
      }
      return true;
    }
    if (table_.empty() || !focus_) return false;
    const std::size_t n = table_.size();
    // Tab and scan 15 with no character move focus forward and back, wrapping. Adding n before
    // subtracting keeps the unsigned index from going below zero: focus 0 of 3 goes to 2.
    if (ascii == 9) {
      moveFocus((*focus_ + 1) % n);
      return false;
    }
    if (ascii == 0 && scan == 15) {
      moveFocus((*focus_ + n - 1) % n);
      return false;
    }
    const Control& c = table_[*focus_];
    switch (c.kind) {
      case kField: {
        // The field returns only its exit key: 13, 27 or 9, or -15 for scan 15. That key is fed
        // back in here, so a field's exit is handled like any other key.
        const int code = fieldKey(d_.fields[c.item], ascii, scan);
        return code < 0 ? key(0, -code) : key(code, 0);
      }
      case kCheck:
        if (ascii == 32) toggle(d_.checks[c.item]);
        return false;
      case kRadio:
        // Arrows move the selection; other keys on a radio group, and every key except Enter on a
        // button, are ignored.
        if (scan == 72 || scan == 80 || scan == 75 || scan == 77) radioArrow(c.item, scan);
        return false;
      case kButton: return false;
    }
    return false;
  }

  // A key for the focused text field: the first one after the focus came
  // may replace the value; then the line editor runs. Answers the key that
  // left the field.
  int fieldKey(DialField& f, int ascii, int scan) {
    // The key is used only in the fresh state; otherwise it is dropped and the editor reads its
    // own keys. Scan 75 moves one column left, 77 one right only when spaces are allowed, and 71
    // to the field start. Backspace drops the last character, and on an empty value does nothing.
    // An accepted character replaces the whole value and leaves the cursor after it. Other keys
    // keep both value and cursor.
    if (fresh_) {
      std::int16_t row = 0, col = 0;
      cursorGet(row, col);
      long long c = col;
      if (ascii == 0) {
        if (scan == 75) --c;
        else if (scan == 77 && (f.allowed & 32)) ++c;
        else if (scan == 71) c = f.left;
      } else if (ascii == 8) {
        // An empty value gets a blank so that pop_back has something to remove.
        if (f.value.empty()) f.value = " ";
        f.value.pop_back();
        --c;
      } else if (accepted(ascii, f.allowed)) {
        f.value.assign(1, static_cast<char>(ascii));
        c = f.left + 1;
      }
      fresh_ = false;
      locate(row, c);
    }
    return editPhase(f);
  }

  int editPhase(DialField& f) {
    // w, the edit length, is right minus left. Each pass pads or cuts the value to exactly w
    // characters, so "abc" with w 10 becomes "abc" followed by seven blanks.
    const long long w = f.right - f.left;
    int code = 0;
    for (;;) {
      std::int16_t row = 0, col = 0;
      cursorGet(row, col);
      // pos is the 1-based offset of the cursor within the field, so EDSTART resumes where the
      // cursor was left, including where the fresh step put it.
      const long long pos = col - f.left + 1;
      // Upper-casing happens before each pass when f.upper is set.
      if (f.upper != 0) UPCASE(f.value);
      if (w <= 0 || f.bottom < 1 || f.bottom > 25 || f.left < 1 || f.left > 80) {
        // Nothing to edit on the screen: only the keys that leave a field count.
        code = waitForExit();
        break;
      }
      f.value = (f.value + std::string(static_cast<std::size_t>(w), ' ')).substr(0, static_cast<std::size_t>(w));
      locate(row, f.left);
      EDSETUP(" ", -1, 0, 0, d_.fast);
      EDSTART(i16(std::clamp(pos, 0LL, 32767LL)), 0);
      EDKEYS(f.upper, -1);
      std::int16_t ins = 0, caps = 0, num = 0, scroll = 0;
      GETLOCKS(ins, caps, num, scroll);
      // The insert lock is switched off for the edit, and the other locks are kept as they were
      // read.
      SETLOCKS(0, caps, num, scroll);
      std::int16_t len = i16(std::min(w, 255LL)), exitKey = 0;
      EDITLINE(f.value, len, f.allowed, 0, f.fieldAttr, exitKey);
      code = exitKey;
      // Any other exit key loops back into the editor with the value and cursor as they stand.
      if (code == 13 || code == 27 || code == 9 || code == -15) break;
    }
    // Blanks are stripped at both ends once the field is left, so padding never stays in the
    // value.
    stripBlanks(f.value);
    return code;
  }

  // Waits for Enter, Esc or Tab, which are returned as their codes, or for scan 15 with no
  // character, returned as -15; every other key is ignored.
  static int waitForExit() {
    for (;;) {
      std::int16_t ascii = 0, scan = 0, left = 0, right = 0;
      GETKEY(0, ascii, scan, left, right);
      if (ascii == 13 || ascii == 27 || ascii == 9) return ascii;
      if (ascii == 0 && scan == 15) return -15;
    }
  }

  void finish() {
    // Radio selections, kept 1-based in selected_, go back to the dialog. The screen saved in
    // compose is restored with the pointer hidden, and the caller's cursor position is put back
    // with the cursor hidden.
    for (std::size_t i = 0; i < d_.radios.size(); ++i) d_.radios[i].selected = i16(selected_[i]);
    if (mouse_) MOUSEOFF();
    RESTSCRN(saved_, d_.page, d_.fast);
    if (mouse_) MOUSEON();
    conLocate(cursorRow_, cursorCol_);
    cursorVisible(false);
  }

  // The caller's dialog, changed in place: field values, check states and radio selections are its
  // output.
  Dialog& d_;
  // Set to -1 on Esc or a button with code 1, and to 0 or 2 from other buttons; left untouched
  // when Enter ends the dialog away from a button.
  std::int16_t& result_;
  bool mouse_;
  std::string before_, after_;
  std::int16_t cursorRow_ = 1, cursorCol_ = 1, rows_ = 25;
  ScreenImage saved_;
  std::vector<Rect> radioBox_;
  // selected_ is the chosen option of each group and drawn_ the one whose marker is on screen,
  // both 1-based.
  std::vector<long long> selected_, drawn_;
  std::vector<Control> table_;
  // Index into table_; empty until the first moveFocus, and it stays empty when the table is
  // empty.
  std::optional<std::size_t> focus_;
  // True from the moment a field takes focus until its first key, which may then replace the
  // value.
  bool fresh_ = false;
  // Index in d_.buttons of the button whose marks are highlighted, or -1 for none.
  long long highlighted_ = -1;
  long long defaultButton_ = -1;
};

}  // namespace

// Runs the dialog until Esc, Enter or a button press ends it; result is written only by Esc or by
// Enter on a button.
void DIAL(Dialog& dialog, std::int16_t& result) {
  DialogRun run(dialog, result);
  run.run();
}
