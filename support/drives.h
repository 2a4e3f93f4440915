// Current drive and directory, file attributes.
#pragma once
#include <cstdint>
#include <string>

constexpr std::int16_t attrReadOnly = 0x01;
constexpr std::int16_t attrHidden = 0x02;
constexpr std::int16_t attrSystem = 0x04;
constexpr std::int16_t attrArchive = 0x20;

void GETDRIVE(std::string& text);  // first character := current drive letter
void SETDRIVE(const std::string& path);
void SETDIR(const std::string& path, std::int16_t& err);
void FGETATTR(const std::string& name, std::int16_t& attr);  // 0 on failure
void FSETATTR(const std::string& name, std::int16_t attr);
