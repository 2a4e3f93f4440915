/*
 * Draws a framed window, with an optional title, shadow and growing animation, either onto a
 * screen page or into a screen image. draw checks the style and gathers the colours, border and
 * title into a Look. frame then paints one complete frame through a Painter, which sends each
 * piece to the image buffer when one is set or to the page otherwise. An exploding window is
 * painted again and again from its centre outwards. The caller's title, shadow and explode
 * variables are consumed.
 */
#include "ui/frame.h"

#include <algorithm>

#include "support/colour.h"
#include "support/console.h"
#include "support/input.h"

namespace ui_frame {
namespace {

struct Border {
  std::string topLeft, topRun, topRight, leftSide, rightSide, bottomLeft, bottomRun, bottomRight;
};

std::string chr(int code) { return std::string(1, static_cast<char>(code)); }

// Styles 1 to 5 use fixed character sets, and any other value uses blanks. Style 6 builds its
// pieces from borderChar: the whole string for corners and sides, and its first character for the
// top and bottom runs.
Border border(int style, const std::string& borderChar) {
  auto box = [](int tl, int tr, int tri, int ls, int rs, int bl, int br, int bri) {
    return Border{chr(tl), chr(tr), chr(tri), chr(ls), chr(rs), chr(bl), chr(br), chr(bri)};
  };
  switch (style) {
    case 1: return box(218, 196, 191, 179, 179, 192, 196, 217);
    case 2: return box(201, 205, 187, 186, 186, 200, 205, 188);
    case 3: return box(214, 196, 183, 186, 186, 211, 196, 189);
    case 4: return box(213, 205, 184, 179, 179, 212, 205, 190);
    case 5: return box(220, 220, 220, 221, 222, 223, 223, 223);
    case 6: {
      // An empty border string would leave the frame without corners and
      // shift every line; a blank keeps the window in its place.
      const std::string b = borderChar.empty() ? std::string(" ") : borderChar;
      const std::string run = b.substr(0, 1);
      return Border{b, run, b, b, b, b, run, b};
    }
    default: return box(32, 32, 32, 32, 32, 32, 32, 32);
  }
}

std::string repeat(const std::string& unit, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += unit;
  return s;
}

std::int16_t i16(int v) { return static_cast<std::int16_t>(v); }

class Painter {
 public:
  explicit Painter(const Target& target) : target_(target) {}
  // Writes to target.image when it is set, and otherwise to the page.
  void text(const std::string& s, int row, int col, int attr) const {
    if (target_.image)
      BUFTEXT(target_.image->cells(), s, i16(row), i16(col), i16(attr));
    else
      PRINTAT(s, i16(row), i16(col), i16(attr), target_.page, target_.fast);
  }
  void attr(int top, int left, int bottom, int right, int attr) const {
    if (target_.image)
      BUFATTR(target_.image->cells(), i16(top), i16(left), i16(bottom), i16(right), i16(attr));
    else
      PAINTATR(i16(top), i16(left), i16(bottom), i16(right), i16(attr), target_.page, target_.fast);
  }

 private:
  const Target& target_;
};

struct Look {
  Border border;
  bool titleInBlanks = false;  // style 6: " title " from the third character
  int windowAttr = 0;
  int titleAttr = 0;
  // colourTitle repaints the title alone, in titleAttr, over the border line.
  bool colourTitle = false;
  std::string title;
  int shadow = 0;
};

void frame(const Painter& paint, const Look& look, int t, int l, int b, int r) {
  const int w = r - l + 1;
  const int runs = std::max(w, 0);
  const Border& bd = look.border;
  std::string topLine = bd.topLeft + repeat(bd.topRun, runs) + bd.topRight;
  const std::string middle = bd.leftSide + std::string(static_cast<std::size_t>(runs), ' ') + bd.rightSide;
  const std::string bottomLine = bd.bottomLeft + repeat(bd.bottomRun, runs) + bd.bottomRight;

  // The title is shown only when it fits: width less 3 for "[title]", or less 4 for " title " in
  // style 6. Width 10 takes a bracketed title of up to 7 characters.
  const long long room = static_cast<long long>(w) - (look.titleInBlanks ? 4 : 3);
  const bool showTitle = !look.title.empty() && static_cast<long long>(look.title.size()) <= room;
  if (showTitle) {
    const std::string piece = look.titleInBlanks ? " " + look.title + " " : "[" + look.title + "]";
    const std::size_t at = look.titleInBlanks ? 2 : 1;
    for (std::size_t i = 0; i < piece.size() && at + i < topLine.size(); ++i) topLine[at + i] = piece[i];
  }
  // The border covers columns l - 1 to r + 1 and rows t - 1 to b + 1, around the interior l..r,
  // t..b.
  paint.text(topLine, t - 1, l - 1, look.windowAttr);
  if (showTitle && look.colourTitle) paint.text(look.title, t - 1, look.titleInBlanks ? l + 2 : l + 1, look.titleAttr);
  for (int row = t; row <= b; ++row) paint.text(middle, row, l - 1, look.windowAttr);
  paint.text(bottomLine, b + 1, l - 1, look.windowAttr);

  const int s = look.shadow;
  // A positive shadow is an attribute, and shade characters fill the two columns to the left and
  // the row below. -1 and -2 only recolour those cells, while -3 and below recolour the two
  // columns to the right and the row below, shifted right.
  if (s > 0) {
    const std::string shade = chr(176);
    for (int row = t; row <= b + 1; ++row) paint.text(shade + shade, row, l - 3, s);
    paint.text(repeat(shade, std::max(r - l + 3, 0)), b + 2, l - 3, s);
  } else if (s == -1 || s == -2) {
    const int a = s == -1 ? 0 : MAKEATTR(8, 0);
    paint.attr(t, l - 3, b + 1, l - 2, a);
    paint.attr(b + 2, l - 3, b + 2, r - 1, a);
  } else if (s <= -3) {
    const int a = MAKEATTR(8, 0);
    paint.attr(t, r + 2, b + 2, r + 3, a);
    paint.attr(b + 2, l + 1, b + 2, r + 2, a);
  }
}

}  // namespace

void draw(const Target& target, std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
          std::int16_t& style, std::int16_t highestStyle, const std::string& borderChar, std::int16_t fg,
          std::int16_t bg, std::int16_t& explode, std::int16_t& shadow, std::int16_t titleColour,
          std::string& title) {
  cursorVisible(false);
  // An out-of-range style is set to 0 in the caller's variable and drawn with blanks.
  if (style < 0 || style > highestStyle) style = 0;

  Look look;
  look.border = border(style, borderChar);
  look.titleInBlanks = style == 6;
  look.windowAttr = MAKEATTR(fg, bg);
  look.title = title;
  // titleColour -1 leaves the title in the window colour. Below 32 it is a foreground on the
  // window background, and from 32 up it is a whole attribute.
  look.colourTitle = titleColour != -1;
  look.titleAttr = titleColour < 32 ? MAKEATTR(titleColour, bg) : titleColour;
  look.shadow = shadow;

  const Painter paint(target);
  const int w = right - left + 1, h = bottom - top + 1;
  // An inverted rectangle never reaches its full size: draw it at once.
  if (explode == 0 || w < 0 || h < 0) {
    frame(paint, look, top, left, bottom, right);
  } else {
    // Drawing starts from the centre: left 10 and right 29 give l 20 and r 19. Each step widens by
    // 3 columns and 1 row, each side stopping at its target, until the full rectangle has been
    // drawn.
    int l = left + w / 2, r = right - w / 2, t = top + h / 2, b = bottom - h / 2;
    for (;;) {
      if (left < l) l = std::max(l - 3, static_cast<int>(left));
      if (right > r) r = std::min(r + 3, static_cast<int>(right));
      if (top < t) --t;
      if (bottom > b) ++b;
      frame(paint, look, t, l, b, r);
      // The delay runs only when drawing on a page and explode is positive.
      if (explode > 0 && !target.image) RETRACE(explode);
      if (t == top && l == left && b == bottom && r == right) break;
    }
  }

  // Title, shadow and explode are consumed, so the next call starts without them.
  title.clear();
  shadow = 0;
  explode = 0;
}

}  // namespace ui_frame
