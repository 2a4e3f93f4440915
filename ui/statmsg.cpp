/*
 * Shows a one-line message box centred on a row, then waits for one of a set of keys, for any key,
 * or for a number of clock ticks, and finally puts back what the box covered. The screen rectangle
 * is saved before drawing, so the final restore must use the same corners.
 */
#include <algorithm>
#include <vector>

#include "support/colour.h"
#include "support/input.h"
#include "support/screen.h"
#include "support/text.h"
#include "ui/ui.h"

void STATMSG(const std::string& message, std::string& keys, std::string& answer, std::int16_t row,
             std::int16_t frameAttr, std::int16_t msgAttr, std::int16_t wait, std::int16_t page,
             std::int16_t fast) {
  const long long length = static_cast<long long>(message.size());
  // For a 10-character message, left is 39 - 5 = 34 and right 45, and the text is printed from
  // column 35.
  const int left = static_cast<int>(39 - length / 2);
  const int right = static_cast<int>(left + length + 1);
  const auto i16 = [](long long v) { return static_cast<std::int16_t>(v); };

  // The saved area reaches one row and two columns beyond the interior, covering the border
  // WINDOW2 draws around it.
  const int sTop = row - 1, sLeft = left - 2, sBottom = row + 1, sRight = right + 2;
  const long long cells = 3LL * std::max(sRight - sLeft + 1, 0);
  // Three rows of cells, two bytes each.
  std::vector<std::uint8_t> saved(static_cast<std::size_t>(cells) * 2);
  SAVERECT(saved, i16(sTop), i16(sLeft), i16(sBottom), i16(sRight), page, fast);

  std::int16_t fg = 0, bg = 0;
  SPLITATR(fg, bg, frameAttr);
  std::int16_t style = 1, explode = 0, shadow = 0;
  std::string title;
  WINDOW2(row, i16(left), row, i16(right), style, "", fg, bg, explode, shadow, 0, title, page, fast);
  PRINTAT(message, row, i16(left + 1), msgAttr, page, fast);

  if (!keys.empty()) {
    UPCASE(keys);
    answer.assign(1, ' ');
    KEYINSET(keys, answer);
  } else if (wait == 0) {
    std::int16_t ascii = 0, scan = 0, l = 0, r = 0;
    GETKEY(0, ascii, scan, l, r);
  } else {
    TICKWAIT(wait);
  }

  RESTRECT(saved, i16(sTop), i16(sLeft), i16(sBottom), i16(sRight), page, fast);
}
