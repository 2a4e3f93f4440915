// Text, date, time and sorting utilities. Strings are code page 437 bytes;
// every routine works in place and never changes a string's length, and none
// reads outside the string it is given.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

void UPCASE(std::string& text);
void PROPCASE(std::string& text);
void TRIMLEN(std::string& text, std::int16_t mode, std::int16_t& len);
void TRIMLENB(std::string& text, std::int16_t mode, std::int16_t& len);
// XOR with key and the mask setting; applying it twice restores the text.
void SCRAMBLE(std::string& text, const std::string& key);

// Date and time texts: two-digit fields, digits not checked. A parse of a
// text shorter than its form reads the missing characters as "0" digits.
void FMTDATE(std::int16_t month, std::int16_t day, std::int16_t year, std::string& text);
void PARSDATE(std::int16_t& month, std::int16_t& day, std::int16_t& year, const std::string& text);
void FMTTIME(std::int16_t hour, std::int16_t minute, std::int16_t second, std::string& text);
void PARSTIME(std::int16_t& hour, std::int16_t& minute, std::int16_t& second, const std::string& text);
void ELAPSED(const std::string& start, const std::string& end, std::string& result);

// Index sorts. Record n (from 1) is element n-1 of the key array; index
// position p (from 1) is element p-1 of index. Only index is rearranged.
// A count below 1 or above index.size(), an entry naming no record (for
// SORTREC: one whose bytes first..last do not lie wholly inside data), or
// reclen < 1 or first < 1 or last < first leave the index untouched.
// Strings and records compare their bytes as signed 8-bit numbers.
void SORTINT(std::span<const std::int16_t> keys, std::span<std::int16_t> index, std::int16_t count);
void SORTLONG(std::span<const std::int32_t> keys, std::span<std::int16_t> index, std::int16_t count);
void SORTSTR(std::span<const std::string> strings, std::span<std::int16_t> index, std::int16_t count,
             std::int16_t exact);
void SORTREC(std::span<const std::uint8_t> data, std::span<std::int16_t> index, std::int16_t reclen,
             std::int16_t first, std::int16_t last, std::int16_t count);

// The key and mask that scramble the password field of USER.ACT
// (TARVIK_PWKEY, TARVIK_PWMASK, with built-in defaults).
const std::string& passwordKey();
std::uint8_t scrambleMask();
// Checks the two settings once at start-up; false with a reason when one is malformed.
bool scrambleStart(std::string& problem);
