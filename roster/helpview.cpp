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

// The lines of a topic, element 0 unused; just element 0 when the topic is
// missing or has no lines.
std::vector<std::string> topicLines(const std::string& topic) {
  std::vector<std::string> items, lines(1);
  readTopic("TARVIK.HLP", topic, items);
  // Every line of the topic is kept, however many there are.
  for (std::string& item : items) {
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
