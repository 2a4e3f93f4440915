// The system date and time as DOS gives them (TARVIK_DATE and TARVIK_TIME fix them).
#pragma once
#include <cstdint>
#include <string>

std::string dateText();  // "MM-DD-YYYY"
std::string timeText();  // "HH:MM:SS"
std::uint32_t tickCount();  // the BIOS tick counter, 18.2 a second
