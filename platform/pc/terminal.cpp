#include <unistd.h>

#include "platform/pc/machine.h"

namespace platform::pc {
// Not there yet: runs without TARVIK_KEYS go headless.
std::unique_ptr<FrontEnd> makeTerminal(int, int& colours) {
  colours = 0;
  return nullptr;
}
}  // namespace platform::pc
