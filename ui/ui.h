// Windows, the pick list, the message box and the date routines.
// Integers are 16-bit; arguments a routine writes back are references,
// everything else is read only. Coordinates count from 1.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/screen.h"

// Framed windows. top/left/bottom/right is the interior; the border takes
// one cell around it and a shadow one row below and two columns beside that.
// style: 0 blank border, 1 single, 2 double, 3 double sides, 4 double top and
// bottom; WINDOW2 adds 5 (half blocks) and 6 (borderChar). Out of range it is
// set to 0 in the caller's variable.
// explode: 0 draws at once; >0 grows the window from its centre pausing that
// many retrace pulses per step; <0 grows it without pausing.
// shadow: 0 none; >0 shade characters in that attribute, lower left; -1 and
// -2 recolour the lower left to black or dark grey; -3 and below recolour
// the lower right to dark grey.
// titleColour: -1 window attribute, 0..31 foreground on the window background,
// 32 and above a whole attribute. A title that does not fit is left out.
// After drawing, title is "" and explode and shadow are 0 in the caller's
// variables. Nothing is saved or restored.
void WINDOW(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t& style,
            std::int16_t fg, std::int16_t bg, std::int16_t& explode, std::int16_t& shadow,
            std::int16_t titleColour, std::string& title, std::int16_t page, std::int16_t fast);
void WINDOW2(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t& style,
             const std::string& borderChar, std::int16_t fg, std::int16_t bg, std::int16_t& explode,
             std::int16_t& shadow, std::int16_t titleColour, std::string& title, std::int16_t page,
             std::int16_t fast);
// As WINDOW, drawn into a screen image; never pauses.
void DWINDOW(ScreenImage& image, std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
             std::int16_t& style, std::int16_t fg, std::int16_t bg, std::int16_t& explode, std::int16_t& shadow,
             std::int16_t titleColour, std::string& title);

// Pick list. items[1] .. items[N] are the lines, N = items.size() - 1;
// items[0] is not used (an empty vector counts as no items). Every line is
// shown as a blank, the item and a blank, and should be as long as items[1].
// chosen gets the chosen item exactly as stored, "" on Esc or the right
// button; with no items nothing is drawn and chosen stays as it was. The
// covered rectangle is restored before returning. style, title, explode and
// shadow go to WINDOW, which writes them back.
void SCROLWIN(const std::vector<std::string>& items, std::string& chosen, std::int16_t top, std::int16_t left,
              std::int16_t bottom, std::int16_t& style, std::int16_t winAttr, std::int16_t itemAttr,
              std::int16_t hiAttr, std::int16_t titleColour, std::string& title, std::int16_t& explode,
              std::int16_t& shadow, std::int16_t mouse, std::int16_t page, std::int16_t fast);

// Message box centred on row. keys "": wait for any key (wait 0) or for wait
// clock ticks. Otherwise keys is upper-cased in place and answer becomes the
// one accepted key, upper-cased. What the box covered is put back.
void STATMSG(const std::string& message, std::string& keys, std::string& answer, std::int16_t row,
             std::int16_t frameAttr, std::int16_t msgAttr, std::int16_t wait, std::int16_t page,
             std::int16_t fast);

// Removes leading and trailing characters 0..32.
void STRIP(std::string& text);

// Dates: month 1..12, day 1..31, years 1900..9999 (0..99 stand for 19xx).
// Day numbers count days from 1 January 1899 (day 0).
// status 0 valid, -1 invalid; a year 0..99 becomes 19xx in the caller's variable.
void CHEKDATE(std::int16_t month, std::int16_t day, std::int16_t& year, std::int16_t& status);
// Expects a valid date.
void DATEA2R(std::int16_t month, std::int16_t day, std::int16_t year, float& dayNumber);
void DATER2A(std::int16_t& month, std::int16_t& day, std::int16_t& year, float dayNumber);
// Moves a date text (mm?dd?yy or mm?dd?yyyy) by days; newDate gets mm/dd/yy.
// status 0 done, 2 dateText is no valid date, 3 the result lies outside
// 1900..9999; newDate keeps its content on 2 and 3. With days 0 newDate is
// dateText as it stands.
void CALCDATE(const std::string& dateText, float days, std::int16_t subtract, std::string& newDate,
              std::int16_t& status);

// Dialog engine. A dialog is described by the structures below; DIAL shows
// it over the screen, runs it until the user ends it and puts the screen
// back. Item i of a kind is element i-1 of its vector. Attributes are
// attribute bytes, colours 0..15 (foreground 0..31). Whatever sticks out of
// the 80 x 25 screen is cut at its edge.
//
// Focus stops are the fields, check boxes, radio groups and buttons whose
// tabOrder is not 0, visited in ascending tabOrder (give each its own); the
// first button in that order is the default button.

// A text field: the label ends two columns left of the field on its top
// row; the value is edited on the bottom row from left on, right - left
// characters wide.
struct DialField {
  std::int16_t tabOrder = 0;
  std::int16_t top = 0, left = 0, bottom = 0, right = 0;
  std::int16_t frameStyle = 0;  // a frame around the field, 0 none; set to 0 when out of range
  std::int16_t frameFg = 0, frameBg = 0;
  std::int16_t labelAttr = 0;
  std::int16_t fieldAttr = 0;
  std::int16_t upper = 0;    // nonzero: the value is forced to upper case
  std::int16_t allowed = -1;  // bits 1 letters, 2 digits, 4 other 33..127, 16 128..255, 32 blank; -1 all
  std::string label;
  std::string value;  // in and out; an edited value comes back without leading and trailing blanks
};

// A check box "[X] " or "[ ] " at row, col with its label four columns on.
struct DialCheck {
  std::int16_t tabOrder = 0;
  std::int16_t row = 0, col = 0;
  std::int16_t markerAttr = 0;
  std::int16_t labelAttr = 0;
  std::int16_t state = 0;  // in and out: nonzero checked; a toggle writes -1 or 0
  std::string label;
};

struct DialOption {
  std::int16_t row = 0, col = 0;
  std::string label;
};

// A group of radio buttons, one focus stop; the number of options is
// options.size().
struct DialRadio {
  std::int16_t tabOrder = 0;
  // The group's box for the mouse; each side that is 0 is computed around
  // the options (the computed box is not written back).
  std::int16_t top = 0, left = 0, bottom = 0, right = 0;
  std::int16_t frameStyle = 0;  // a frame around the box, 0 none; set to 0 when out of range
  std::int16_t fg = 0, bg = 0;  // frame and caption colours
  std::int16_t markerAttr = 0;
  std::int16_t labelAttr = 0;
  std::int16_t selected = 1;  // in and out, 1-based; 0 or above the count becomes 1
  std::string caption;        // drawn even when empty
  std::int16_t captionRow = 0, captionCol = 0;
  std::vector<DialOption> options;
};

// A push button: marker, caption, marker at row, col.
struct DialButton {
  std::int16_t tabOrder = 0;
  std::int16_t row = 0, col = 0;
  std::int16_t attr = 0;
  std::int16_t code = 0;  // the dialog ends with 0 for 0, -1 for 1, 2 for anything else
  std::string caption;
};

struct DialLabel {
  std::int16_t row = 0, col = 0;
  std::int16_t attr = 0;
  std::string text;
};

struct Dialog {
  std::int16_t mouse = 0;  // nonzero: mouse support on
  std::int16_t top = 0, left = 0, bottom = 0, right = 0;  // the interior; the frame goes around it
  std::int16_t style = 1;   // frame style 0..4; set to 0 when out of range
  std::int16_t fg = 7, bg = 0;
  std::int16_t shadow = 0;  // as WINDOW; set to 0
  std::int16_t titleColour = 0;
  std::string title;  // in the top border; set to ""
  std::int16_t page = 0;
  std::int16_t fast = 0;            // 0 waits for the display retrace
  std::int16_t focusTextAttr = 0;   // marks the existing text of a field as focus arrives
  std::int16_t buttonHiAttr = 0;    // markers of the highlighted button
  std::int16_t buttonStyle = 0;     // 1 "( " ")", 2 179 and 179, other 17 and 16 (each with a blank)
  std::vector<DialField> fields;
  std::vector<DialCheck> checks;
  std::vector<DialRadio> radios;
  std::vector<DialButton> buttons;
  std::vector<DialLabel> labels;
};

// Runs the dialog. result: -1 after Esc; a button sets it from its code;
// Enter on a field, check box or radio group leaves it as the caller set it.
// Field values and check states are written back as they change, the radio
// selections on return.
void DIAL(Dialog& dialog, std::int16_t& result);
