// Teletype-style output at the cursor of page 0, the cursor itself and the
// speaker: what DOS and the video BIOS give a program that just prints.
#pragma once
#include <cstdint>
#include <string>

void conColor(std::int16_t fg, std::int16_t bg);  // colours for later output and clearing
void conCls();                                     // page 0 blank in the current colours, cursor home
void conLocate(std::int16_t row, std::int16_t col);
// Writes text at the cursor in the current colours, wrapping at column 80
// and scrolling at the bottom; newline moves to column 1 of the next row.
void conPrint(const std::string& text, bool newline);
void conBeep();
// Around an outside program that uses the terminal (BLOCK): conRelease gives
// the terminal back as the program found it, conReclaim takes it again and
// shows page 0 once more. Headless runs: nothing.
void conRelease();
void conReclaim();

void cursorVisible(bool visible);
// Cursor shape as start and end scan lines (6,7 underline; 0,7 block).
void cursorShape(std::int16_t startLine, std::int16_t endLine);
// The shape word as the BIOS keeps it: bit 5 of the start line hides the
// cursor; cursorShape with the same values puts it back as it was.
void cursorShapeGet(std::int16_t& startLine, std::int16_t& endLine);
void cursorGet(std::int16_t& row, std::int16_t& col);
