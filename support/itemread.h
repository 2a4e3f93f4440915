// The item reader that TARVIK.V4 and TARVIK.HLP are read with.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum ItemStatus : int {
  itemOk = 0,
  itemNoFile = 1,      // the file could not be opened or read
  itemPastEnd = 2,     // an item was asked for past the end of the file
  itemNotNumber = 3,   // a number item that is not a decimal number
  itemOutOfRange = 4,  // a number outside -32768..32767
};
const char* itemStatusText(int status);

class ItemReader {
 public:
  ItemReader() = default;
  // Reads items from bytes as if they were a file's contents.
  explicit ItemReader(std::string bytes);
  // Reads the whole file through the DOS file services (opened for reading,
  // deny none). itemOk or itemNoFile; reading starts again at the first item.
  int open(const std::string& dosName);
  // Each returns an ItemStatus. On any error value keeps what it held; an
  // item that is not a number, or out of range, is still used up.
  int readText(std::string& value);
  int readInt(std::int16_t& value);
  // Items read successfully so far.
  int itemsRead() const { return items_; }

 private:
  std::string data_;
  std::size_t pos_ = 0;
  int items_ = 0;
};

// A help file (TARVIK.HLP) is a run of topics, each an item "@NAME" and the
// text items that follow it up to the next "@" item. lines gets the items
// of the topic named topic (names compared without blanks around them and
// in upper case). itemOk when the topic is there, itemPastEnd when it is
// not, itemNoFile when the file cannot be read.
int readTopic(const std::string& dosName, const std::string& topic, std::vector<std::string>& lines);
