// libFuzzer target for the item reader: any bytes, read as a mix of number
// and text items chosen by the input itself, must end with itemPastEnd
// within a bounded number of reads, without a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/itemread.h"
#include "support/sysconfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the item types: bit k set reads item k mod 8 as text.
  const std::uint8_t pattern = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  ItemReader reader(bytes);
  int reads = 0;
  for (;;) {
    int status = 0;
    if (pattern & (1u << (reads % 8))) {
      std::string text;
      status = reader.readText(text);
      if (status == itemOk && text.size() > bytes.size()) std::abort();
    } else {
      std::int16_t value = 0;
      status = reader.readInt(value);
    }
    if (status < itemOk || status > itemOutOfRange || status == itemNoFile) std::abort();
    if (status == itemPastEnd) break;
    // Every item uses up at least one byte.
    if (++reads > static_cast<int>(bytes.size())) std::abort();
  }

  ItemReader config(bytes);
  SystemConfig cfg;
  std::string problem;
  const int status = readConfigItems(config, "TARVIK.V4", 28, cfg, problem);
  if (status != itemOk && problem.empty()) std::abort();
  return 0;
}
