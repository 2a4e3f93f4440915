// The item reader's file side and the configuration file, kept apart from
// the byte parser so that the parser links without the DOS file services.
#include <array>

#include "support/files.h"
#include "support/itemread.h"
#include "support/sysconfig.h"

namespace {

// No item file of the suite comes near this; a larger one is refused
// rather than read into memory.
constexpr std::int64_t largestItemFile = 16 * 1024 * 1024;

enum class Kind { number, text };

// The types of the items of TARVIK.V4, in file order (item 1 first).
constexpr std::array<Kind, 28> configKinds = {
    Kind::number, Kind::number, Kind::number, Kind::number, Kind::number, Kind::number, Kind::number,
    Kind::number, Kind::number, Kind::number, Kind::number, Kind::number, Kind::number, Kind::number,
    Kind::number, Kind::number, Kind::number, Kind::text,   Kind::number, Kind::text,   Kind::text,
    Kind::number, Kind::text,   Kind::number, Kind::text,   Kind::text,   Kind::text,   Kind::number,
};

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

// The file's own name, for messages: what follows the last separator.
std::string baseName(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

int ItemReader::open(const std::string& dosName) {
  data_.clear();
  pos_ = 0;
  items_ = 0;
  std::int16_t handle = 0;
  std::int16_t err = 0;
  FOPEN(dosName, accessRead, shareDenyNone, handle, err);
  if (err != 0) return itemNoFile;
  std::int64_t size = 0;
  FSIZE(handle, size);
  if (size < 0 || size > largestItemFile) {
    FCLOSE(handle);
    return itemNoFile;
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::int32_t count = 0;
  std::int16_t status = 0;
  if (size > 0) FREAD(handle, bytes, count, status);
  FCLOSE(handle);
  if (status > 0) return itemNoFile;
  // A file that shrank while being read gives what was there.
  if (status == -1 && count >= 0 && count < size) bytes.resize(static_cast<std::size_t>(count));
  *this = ItemReader(std::move(bytes));
  return itemOk;
}

int readConfigItems(const std::string& dosPath, int count, SystemConfig& cfg, std::string& problem) {
  ItemReader reader;
  if (reader.open(dosPath) != itemOk) {
    problem = "cannot open " + dosPath;
    return itemNoFile;
  }
  const std::string name = baseName(dosPath);
  const int items = count < 0 ? 0 : (count > 28 ? 28 : count);
  for (int item = 1; item <= items; ++item) {
    int status = itemOk;
    if (configKinds[static_cast<std::size_t>(item - 1)] == Kind::number) {
      status = reader.readInt(*numberItem(cfg, item));
    } else {
      status = reader.readText(*textItem(cfg, item));
    }
    const std::string n = std::to_string(item);
    switch (status) {
      case itemOk: continue;
      case itemPastEnd: problem = name + ": the file ends before item " + n; break;
      case itemNotNumber: problem = name + ": item " + n + " is not a number"; break;
      case itemOutOfRange: problem = name + ": item " + n + " is outside -32768 to 32767"; break;
      default: problem = name + ": item " + n + " cannot be read"; break;
    }
    return status;
  }
  return itemOk;
}
