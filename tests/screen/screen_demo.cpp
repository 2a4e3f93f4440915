// A small program for the terminal tests: a box, a colour, and every key
// or click echoed as its codes until Esc.
#include <cstdio>
#include <string>

#include "support/colour.h"
#include "support/console.h"
#include "support/input.h"
#include "support/program.h"
#include "support/screen.h"

int main(int argc, char** argv) {
  programStart(argc, argv);
  // With blink off, the top attribute bit is a bright background, which MAKEATTR(0, 11) further
  // down needs.
  SETBLINK(0);
  conColor(7, 0);
  conCls();
  cursorVisible(false);
  const std::string top = "\xC9" + std::string(20, '\xCD') + "\xBB";
  const std::string mid = "\xBA Screen demo        \xBA";
  const std::string bottom = "\xC8" + std::string(20, '\xCD') + "\xBC";
  PRINTAT(top, 2, 3, 0x1F, 0, 1);
  PRINTAT(mid, 3, 3, 0x1F, 0, 1);
  PRINTAT(bottom, 4, 3, 0x1F, 0, 1);
  PRINTAT(" Yellow on red ", 6, 3, MAKEATTR(14, 4), 0, 1);
  PRINTAT(" Bright background ", 6, 20, MAKEATTR(0, 11), 0, 1);
  PRINTAT("Press keys; Esc ends.", 8, 3, 0x07, 0, 1);
  // Mouse input is switched on so that GETKEY(1, ...) below can return on a click.
  MOUSEON();
  for (;;) {
    std::int16_t ascii = 0, scan = 0, left = 0, right = 0;
    GETKEY(1, ascii, scan, left, right);
    char line[64];
    // Only a click gives ascii and scan both 0; a key such as F1 still has a scan code.
    if (ascii == 0 && scan == 0) {
      std::int16_t row = 0, col = 0;
      MOUSEPOS(row, col);
      std::snprintf(line, sizeof line, "Click %d,%d left %d right %d", row, col, left, right);
    } else {
      std::snprintf(line, sizeof line, "Key %d,%d", ascii, scan);
    }
    // Row 10 is blanked first, so a shorter line leaves nothing of the one before it.
    PRINTAT(std::string(40, ' '), 10, 3, 0x07, 0, 1);
    PRINTAT(line, 10, 3, 0x0E, 0, 1);
    // The codes are printed before the loop breaks, so Esc's own "Key 27,1" stays on the screen at
    // exit.
    if (ascii == 27) break;
  }
  // The run ends here with status 0, and the final screen file is written at this point.
  programEnd(0);
}
