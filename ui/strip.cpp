#include "ui/ui.h"

// What TRIMLEN does with mode 3, without its 16-bit length.
void STRIP(std::string& text) {
  const auto kept = [](char c) { return static_cast<unsigned char>(c) > 32; };
  std::size_t begin = 0, end = text.size();
  while (begin < end && !kept(text[begin])) ++begin;
  while (end > begin && !kept(text[end - 1])) --end;
  text = text.substr(begin, end - begin);
}
