#include "roster/roster.h"
#include "support/colour.h"
#include "support/drives.h"

std::int16_t functionCode = 0;
std::string homeDrive = "C";
SystemConfig sysConfig;
std::array<std::string, 6> shading;
std::int16_t highlightAttr = 0, helpTextAttr = 0, helpFrameAttr = 0, screenAttr = 0, windowAttr = 0, textAttr = 0,
             barAttr = 0;
std::int16_t blinkFlag = 0;

void FILLSHAD() {
  shading = {"", "\xB0", "\xB1", "\xB2", "\xDB", " "};
}

std::string tarvikPath(const std::string& name) { return homeDrive + ":\\TARVIK\\" + name; }

bool READCFG(std::string& problem) {
  GETDRIVE(homeDrive);
  // The suite keeps the file read-only and hidden; lift that to read it.
  FSETATTR("TARVIK.V4", 0);
  const int status = readConfigItems(tarvikPath("TARVIK.V4"), 28, sysConfig, problem);
  // Protected again even when the file turned out bad: a faulty item is no
  // reason to leave the suite's configuration open to change.
  FSETATTR("TARVIK.V4", attrReadOnly | attrHidden);
  if (status != 0) {
    // Name the file with its full path in every message.
    const std::string own = "TARVIK.V4: ";
    if (problem.compare(0, own.size(), own) == 0) problem = tarvikPath("TARVIK.V4") + ": " + problem.substr(own.size());
    return false;
  }

  const ConfigAttrs a = configAttrs(sysConfig);
  highlightAttr = a.highlight;
  helpTextAttr = a.helpText;
  helpFrameAttr = a.helpFrame;
  screenAttr = a.screen;
  windowAttr = a.window;
  textAttr = a.text;
  barAttr = a.bar;
  blinkFlag = 0;
  return true;
}
