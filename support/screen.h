// Screen and video services: direct writes on screen pages, saving and
// restoring, off-screen cell buffers and geometry. Coordinates count from 1.
// No service ever writes outside the adapter's video memory or a buffer.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

// Cells as bytes: the character, then its attribute, cell after cell.
using CellSpan = std::span<std::uint8_t>;
using ConstCellSpan = std::span<const std::uint8_t>;

// A full screen of 80 x 25 cells.
struct ScreenImage {
  std::array<std::uint8_t, 4000> bytes{};
  CellSpan cells() { return bytes; }
  ConstCellSpan cells() const { return bytes; }
};

void PRINTAT(const std::string& text, std::int16_t row, std::int16_t col, std::int16_t attr,
             std::int16_t page, std::int16_t direct);
void PAINTATR(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
              std::int16_t attr, std::int16_t page, std::int16_t direct);
void SCRREPL(std::int16_t oldAttr, std::int16_t newAttr);

void SAVESCRN(ScreenImage& buf, std::int16_t page, std::int16_t direct);
void RESTSCRN(const ScreenImage& buf, std::int16_t page, std::int16_t direct);
// buf must hold RECTSIZE cells (2 bytes each); nothing outside it is touched.
void SAVERECT(CellSpan buf, std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
              std::int16_t page, std::int16_t direct);
void RESTRECT(ConstCellSpan buf, std::int16_t top, std::int16_t left, std::int16_t bottom,
              std::int16_t right, std::int16_t page, std::int16_t direct);
void RECTSIZE(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
              std::int16_t& cells);

void BUFTEXT(CellSpan buf, const std::string& text, std::int16_t row, std::int16_t col, std::int16_t attr);
void BUFTEXTW(CellSpan buf, const std::string& text, std::int16_t row, std::int16_t col, std::int16_t attr,
              std::int16_t width);
void BUFATTR(CellSpan buf, std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
             std::int16_t attr);
void BUFATTRW(CellSpan buf, std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
              std::int16_t attr, std::int16_t width);
void BUFREPL(CellSpan buf, std::int16_t oldAttr, std::int16_t newAttr);

void SCRROWS(std::int16_t& rows);
void SETLINES(std::int16_t lines);
