// A window and a pick list on a patterned screen, for the terminal test and
// for trying the pick list by hand. The chosen line is shown on row 24.
#include <cstdio>
#include <string>
#include <vector>

#include "support/colour.h"
#include "support/input.h"
#include "support/program.h"
#include "support/screen.h"
#include "ui/ui.h"

int main(int argc, char** argv) {
  programStart(argc, argv);
  SETBLINK(0);
  for (std::int16_t row = 1; row <= 25; ++row) PRINTAT(std::string(80, static_cast<char>(177)), row, 1, 0x17, 0, 1);

  std::int16_t style = 2, explode = 1, shadow = -1;
  std::string title = "Demonstration";
  WINDOW(3, 6, 7, 40, style, 15, 1, explode, shadow, 14, title, 0, 1);
  PRINTAT("Pick a line from the list.", 5, 8, 0x1F, 0, 1);

  std::vector<std::string> items(1);
  for (int i = 1; i <= 30; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "Line %02d", i);
    items.push_back(std::string(line) + "   ");  // trailing blanks come back with the line
  }
  std::string chosen = "(none)";
  std::int16_t listStyle = 1, listExplode = 0, listShadow = -2;
  std::string listTitle = "Lines";
  SCROLWIN(items, chosen, 10, 48, 19, listStyle, 0x70, 0x70, 0x1F, -1, listTitle, listExplode, listShadow, -1, 0, 1);

  PRINTAT("Chosen: [" + chosen + "]", 24, 2, 0x0F, 0, 1);
  std::int16_t ascii = 0, scan = 0, left = 0, right = 0;
  GETKEY(0, ascii, scan, left, right);
  programEnd(0);
}
