// The line editor: edits one text field on one screen row, in place, from
// the cursor of the active page on. Options are set by the three setters and
// stay in force for later fields.
#pragma once
#include <cstdint>
#include <string>

// fill: its first character fills the field after the text (unchanged when
// empty; initially "_"). exitExt: any extended key that is not an editing
// key leaves the field. beepInvalid, beepFull: beep on an invalid key, on
// typing past the end. direct: 0 waits for a display retrace per cell.
void EDSETUP(const std::string& fill, std::int16_t exitExt, std::int16_t beepInvalid, std::int16_t beepFull,
             std::int16_t direct);
// startPos: 1-based start position, 0 the first. autoExit: leave as soon
// as the field is full.
void EDSTART(std::int16_t startPos, std::int16_t autoExit);
// upper: a-z typed become A-Z. tabExit: Tab and Shift-Tab leave.
void EDKEYS(std::int16_t upper, std::int16_t tabExit);

// Character classes (bits): 1 letters, 2 digits, 4 other printable 21h-7Eh,
// 16 characters 80h-FFh, 32 the blank. 0: nothing can be typed.
//
// The field is text (its length is the width W, never changed); len (0..W)
// is how much of it holds the entry. exitKey: 13 Enter, 27 Esc, 9 Tab, the
// negated scan code of an extended key that left (-72 Up, -15 Shift-Tab,
// -59 F1, ...), 0 when the field filled up with autoExit or text is empty.
// mustFill keeps the user in the field until len = W.
void EDITLINE(std::string& text, std::int16_t& len, std::int16_t classes, std::int16_t mustFill, std::int16_t attr,
              std::int16_t& exitKey);
// The same against a mask: a blank or "#" is an input position, anything
// else a literal shown in maskAttr that the cursor skips. W is the shorter
// of text and mask. On leaving, len = W, input positions after the entry
// become "0" under "#" and blank under a blank, and the characters of all
// input positions, in order, go into the first characters of raw (its
// length stays).
void EDITMASK(std::string& text, std::int16_t& len, const std::string& mask, std::string& raw,
              std::int16_t classes, std::int16_t mustFill, std::int16_t maskAttr, std::int16_t attr,
              std::int16_t& exitKey);
