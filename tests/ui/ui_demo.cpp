// A window and a pick list on a patterned screen, for the terminal test and
// for trying the pick list by hand. The chosen line is shown on row 24.
// With the argument "dialog": a dialog with every kind of control, then a
// date typed against a mask; what came back is shown on rows 19 to 24.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/colour.h"
#include "support/console.h"
#include "support/editor.h"
#include "support/input.h"
#include "support/program.h"
#include "support/screen.h"
#include "ui/ui.h"

namespace {

// Builds a one-row field. Its edit area starts at column 14 plus the label length plus one, so
// "Name:" gives left 20 and, with width 20, right 40. After "Smith" the cursor sits in column 25,
// which tmux reports as 24,6 because it counts from zero.
DialField field(std::int16_t tab, std::int16_t row, const std::string& label, std::int16_t width,
                std::int16_t allowed, std::int16_t upper, const std::string& value) {
  DialField f;
  f.tabOrder = tab;
  f.top = f.bottom = row;
  f.left = static_cast<std::int16_t>(14 + label.size() + 1);
  f.right = static_cast<std::int16_t>(f.left + width);
  f.labelAttr = 0x1E;
  f.fieldAttr = 0x70;
  f.upper = upper;
  f.allowed = allowed;
  f.label = label;
  f.value = value;
  return f;
}

void dialogDemo() {
  Dialog d;
  d.mouse = -1;
  d.top = 5, d.left = 12, d.bottom = 18, d.right = 67;
  d.style = 1, d.fg = 15, d.bg = 1, d.shadow = -3, d.titleColour = 14;
  d.title = "Demonstration dialog";
  d.fast = 1;
  d.focusTextAttr = 0x2F;
  d.buttonHiAttr = 0x1E;
  // Tab orders run 1..6 for the fields, 7 and 8 for the check boxes, 9 for the radio group and
  // 10..12 for the buttons. allowed is built from bit values such as 1 + 32. Name has -1 for both
  // allowed and upper, and the terminal test sees typed "jones" come back as JONES.
  d.fields = {field(1, 7, "Name:", 20, -1, -1, "Smith"), field(2, 8, "Letters:", 10, 1, 0, ""),
              field(3, 9, "Digits:", 6, 2, 0, "42"),     field(4, 10, "Signs:", 10, 4, 0, ""),
              field(5, 11, "Words:", 20, 1 + 32, 0, ""), field(6, 12, "High:", 10, 16 + 32, 0, "")};
  // "Send mail" starts at 0 and "Keep a copy" at -1; the terminal test clicks the first and then
  // expects both to read -1.
  d.checks = {{7, 7, 44, 0x1E, 0x1F, 0, "Send mail"}, {8, 8, 44, 0x1E, 0x1F, -1, "Keep a copy"}};
  DialRadio r;
  r.tabOrder = 9;
  r.fg = 14, r.bg = 1;
  r.markerAttr = 0x1E, r.labelAttr = 0x1F;
  // Priority starts at option 2; the terminal test's single Down makes it 3.
  r.selected = 2;
  r.caption = "Priority";
  r.captionRow = 10, r.captionCol = 44;
  r.options = {{11, 45, "Low"}, {12, 45, "Normal"}, {13, 45, "High"}};
  d.radios = {r};
  d.buttons = {{10, 18, 20, 0x1F, 0, "OK"}, {11, 18, 34, 0x1F, 1, "CANCEL"}, {12, 18, 52, 0x1F, 2, "HELP"}};
  d.labels = {{5, 14, 0x1F, "Fill in the fields; Tab moves on, Enter accepts."},
              {15, 14, 0x17, "Space or a click toggles a box; arrows pick an option."}};

  // DIAL takes result by reference; after leaving the dialog with Enter, the terminal test expects
  // "Result 5".
  std::int16_t result = 5;
  DIAL(d, result);

  auto show = [](std::int16_t row, const std::string& text) { PRINTAT(text, row, 2, 0x0F, 0, 1); };
  const auto& f = d.fields;
  show(19, "Result " + std::to_string(result));
  show(20, "Name[" + f[0].value + "] Letters[" + f[1].value + "] Digits[" + f[2].value + "]");
  show(21, "Signs[" + f[3].value + "] Words[" + f[4].value + "] High[" + f[5].value + "]");
  show(22, "Mail " + std::to_string(d.checks[0].state) + " Copy " + std::to_string(d.checks[1].state) +
               " Priority " + std::to_string(d.radios[0].selected));

  // A date against a mask: the slashes stay, unfilled digits become 0.
  show(23, "Date:");
  // Sized to the mask "##/##/##" and to its six digit places. In the terminal test, typing "1a23"
  // then Enter gives date 12/30/00, raw 123000 and exit key 13, with the letter refused and the
  // bell rung.
  std::string date(8, ' '), raw(6, ' ');
  std::int16_t len = 0, exitKey = 0;
  EDSETUP("_", 0, -1, -1, 1);
  EDSTART(0, 0);
  EDKEYS(0, 0);
  // Column 8 is just past "Date:", which is printed from column 2 of row 23; tmux reports this
  // position as 7,22.
  conLocate(23, 8);
  cursorVisible(true);
  EDITMASK(date, len, "##/##/##", raw, 2, 0, 0x0E, 0x70, exitKey);
  show(24, "Date[" + date + "] Raw[" + raw + "] Exit " + std::to_string(exitKey));
  std::int16_t ascii = 0, scan = 0, left = 0, right = 0;
  // Waits for one key before ending, so the results stay readable; the terminal test sends x and
  // expects exit status 0.
  GETKEY(0, ascii, scan, left, right);
  programEnd(0);
}

}  // namespace

int main(int argc, char** argv) {
  programStart(argc, argv);
  SETBLINK(0);
  // Covers all 25 rows of 80 columns with character 177 in 0x17, so the windows, and what they put
  // back, stand out against it.
  for (std::int16_t row = 1; row <= 25; ++row) PRINTAT(std::string(80, static_cast<char>(177)), row, 1, 0x17, 0, 1);
  if (argc > 1 && std::strcmp(argv[1], "dialog") == 0) dialogDemo();

  std::int16_t style = 2, explode = 1, shadow = -1;
  std::string title = "Demonstration";
  // style, explode, shadow and title are variables because the window routines write them back, as
  // window_test checks.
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
