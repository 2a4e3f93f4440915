/*
 * Prints each argument's DOS attribute as two hex digits, one per line.
 */
#include <cstdio>

#include "support/drives.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::int16_t attr = 0;
    FGETATTR(argv[i], attr);
    std::printf("%02X\n", static_cast<unsigned>(attr));
  }
  return 0;
}
