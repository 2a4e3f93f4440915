// The help viewer over TARVIK.HLP.
#include <vector>

#include "roster/roster.h"
#include "support/drives.h"
#include "support/files.h"
#include "support/itemread.h"
#include "support/screen.h"
#include "support/text.h"
#include "ui/ui.h"

namespace {

bool isHeader(const std::string& item) { return !item.empty() && item[0] == '@'; }

std::string headerName(const std::string& item) {
  std::string name = item.substr(1);
  STRIP(name);
  UPCASE(name);
  return name;
}

// The lines of a topic, element 0 unused; just element 0 when the topic is
// missing or has no lines.
std::vector<std::string> topicLines(const std::string& topic) {
  std::vector<std::string> lines(1);
  ItemReader reader;
  if (reader.open("TARVIK.HLP") != itemOk) return lines;
  std::string item;
  bool found = false;
  while (!found && reader.readText(item) == itemOk) found = isHeader(item) && headerName(item) == topic;
  if (!found) return lines;
  // Every line of the topic is kept, however many there are.
  while (reader.readText(item) == itemOk && !isHeader(item)) {
    item.resize(62, ' ');
    lines.push_back(" " + item);
  }
  return lines;
}

}  // namespace

void HELPVIEW(const std::string& topicName) {
  const std::int16_t fast = sysConfig.fastVideo;
  // Kept in memory rather than on display page 3, which a monochrome
  // adapter does not have.
  ScreenImage saved;
  SAVESCRN(saved, 0, fast);
  std::int16_t err = 0;
  SETDIR("\\TARVIK", err);
  std::string topic = topicName;
  if (FEXISTS("TARVIK.HLP") && !topic.empty()) {
    UPCASE(topic);
    const std::vector<std::string> lines = topicLines(topic);
    if (lines.size() > 1) {
      std::string chosen, title = "Tarvik Help";
      std::int16_t style = 1, explode = 50, shadow = -3;
      SCROLWIN(lines, chosen, 5, 10, 18, style, helpFrameAttr, helpTextAttr, helpFrameAttr, sysConfig.helpFrameFg,
               title, explode, shadow, 0, 0, fast);
    }
  }
  RESTSCRN(saved, 0, fast);
}
