// The item reader's file side and the configuration file, kept apart from
// the byte parser so that the parser links without the DOS file services.
#include <utility>

#include "support/files.h"
#include "support/itemread.h"
#include "support/sysconfig.h"
#include "support/text.h"

namespace {

// No item file of the suite comes near this; a larger one is refused
// rather than read into memory.
constexpr std::int64_t largestItemFile = 16 * 1024 * 1024;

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
  return readConfigItems(reader, baseName(dosPath), count, cfg, problem);
}

namespace {
bool isTopicHeader(const std::string& item) { return !item.empty() && item[0] == '@'; }

// The topic a header names: blanks and control characters around it
// dropped, upper case.
std::string topicName(const std::string& header) {
  std::size_t first = 1, last = header.size();
  while (first < last && static_cast<unsigned char>(header[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(header[last - 1]) <= 32) --last;
  std::string name = header.substr(first, last - first);
  UPCASE(name);
  return name;
}
}  // namespace

int readTopic(const std::string& dosName, const std::string& topic, std::vector<std::string>& lines) {
  lines.clear();
  ItemReader reader;
  if (reader.open(dosName) != itemOk) return itemNoFile;
  std::string wanted = topic;
  UPCASE(wanted);
  std::string item;
  bool found = false;
  while (!found && reader.readText(item) == itemOk) found = isTopicHeader(item) && topicName(item) == wanted;
  if (!found) return itemPastEnd;
  while (reader.readText(item) == itemOk && !isTopicHeader(item)) lines.push_back(item);
  return itemOk;
}
