// Keyboard, mouse and clock services.
#pragma once
#include <cstdint>
#include <string>

void GETKEY(std::int16_t mouse, std::int16_t& ascii, std::int16_t& scan, std::int16_t& left,
            std::int16_t& right);
void POLLKEY(std::int16_t mouse, std::int16_t& ascii, std::int16_t& scan, std::int16_t& left,
             std::int16_t& right);
void KEYINSET(const std::string& allowed, std::string& answer);
// A look for a key by a program busy with other work: never waits, and
// finding no key is no sign that the program is idle. The key is taken from
// the buffer; ascii = scan = 0 when there is none.
void BUSYKEY(std::int16_t& ascii, std::int16_t& scan);
void GETLOCKS(std::int16_t& insert, std::int16_t& caps, std::int16_t& num, std::int16_t& scroll);
void SETLOCKS(std::int16_t insert, std::int16_t caps, std::int16_t num, std::int16_t scroll);
void GETSHIFT(std::int16_t& lshift, std::int16_t& rshift, std::int16_t& ctrl, std::int16_t& alt);

void MOUSEON();
void MOUSEOFF();
void MOUSEPOS(std::int16_t& row, std::int16_t& col);
void MOUSESET(std::int16_t row, std::int16_t col);
void MOUSEWIN(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right);
void MOUSEBTN(std::int16_t& left, std::int16_t& right);
void MOUSEBT3(std::int16_t& left, std::int16_t& middle, std::int16_t& right);

void TICKWAIT(std::int16_t ticks);  // taken as unsigned
void RETRACE(std::int32_t count);
