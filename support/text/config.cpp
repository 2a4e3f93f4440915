/*
 * Reads the numbered items of TARVIK.V4 one after another through an ItemReader into a
 * SystemConfig. A fixed table gives each item's type, and two switch helpers map an item number to
 * the number or text field that receives it. Reading stops at the first failure, with a message
 * for the operator naming the item; the fields read before it keep their new values.
 */
#include <array>

#include "support/itemread.h"
#include "support/sysconfig.h"

namespace {

enum class Kind { number, text };

// The types of the items of TARVIK.V4, in file order (item 1 first). The
// items nobody here uses still have to be read with their types, since the
// items follow one another.
constexpr std::array<Kind, 28> configKinds = {
    Kind::number, Kind::number, Kind::number, Kind::number, Kind::number, Kind::number, Kind::number,
    Kind::number, Kind::number, Kind::number, Kind::number, Kind::number, Kind::number, Kind::number,
    Kind::number, Kind::number, Kind::number, Kind::text,   Kind::number, Kind::text,   Kind::text,
    Kind::number, Kind::text,   Kind::number, Kind::text,   Kind::text,   Kind::text,   Kind::number,
};

// Returns null for the text items 18, 20, 21, 23 and 25 to 27. readConfigItems asks only for the
// items configKinds marks as numbers, so both switches must stay in step with that table.
std::int16_t* numberItem(SystemConfig& c, int item) {
  switch (item) {
    case 1: return &c.highlightFg;
    case 2: return &c.highlightBg;
    case 3: return &c.helpFg;
    case 4: return &c.helpBg;
    case 5: return &c.helpFrameFg;
    case 6: return &c.screenFg;
    case 7: return &c.screenBg;
    case 8: return &c.item8;
    case 9: return &c.textFg;
    case 10: return &c.windowBg;
    case 11: return &c.windowFg;
    case 12: return &c.item12;
    case 13: return &c.barFg;
    case 14: return &c.barBg;
    case 15: return &c.fastVideo;
    case 16: return &c.backgroundPattern;
    case 17: return &c.item17;
    case 19: return &c.item19;
    case 22: return &c.item22;
    case 24: return &c.item24;
    case 28: return &c.generatePasswords;
    default: return nullptr;
  }
}

std::string* textItem(SystemConfig& c, int item) {
  switch (item) {
    case 18: return &c.item18;
    case 20: return &c.item20;
    case 21: return &c.item21;
    case 23: return &c.item23;
    case 25: return &c.item25;
    case 26: return &c.item26;
    case 27: return &c.item27;
    default: return nullptr;
  }
}

}  // namespace

int readConfigItems(ItemReader& reader, const std::string& fileName, int count, SystemConfig& cfg,
                    std::string& problem) {
  // The count is clamped to 0..28 so that configKinds is indexed in range: 40 reads all 28 items,
  // and 0 or -3 reads none and returns itemOk.
  const int items = count < 0 ? 0 : (count > 28 ? 28 : count);
  for (int item = 1; item <= items; ++item) {
    int status = itemOk;
    if (configKinds[static_cast<std::size_t>(item - 1)] == Kind::number) {
      status = reader.readInt(*numberItem(cfg, item));
    } else {
      status = reader.readText(*textItem(cfg, item));
    }
    if (status == itemOk) continue;
    const std::string n = std::to_string(item);
    // The failing status picks the wording, and an unknown status gets the generic message. The
    // status itself is returned, and later items are left unread.
    switch (status) {
      case itemPastEnd: problem = fileName + ": the file ends before item " + n; break;
      case itemNotNumber: problem = fileName + ": item " + n + " is not a number"; break;
      case itemOutOfRange: problem = fileName + ": item " + n + " is outside -32768 to 32767"; break;
      default: problem = fileName + ": item " + n + " cannot be read"; break;
    }
    return status;
  }
  return itemOk;
}
