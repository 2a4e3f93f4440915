// The suite's configuration file TARVIK.V4 as the three programs read it.
#pragma once
#include <cstdint>
#include <string>

#include "support/itemread.h"

struct SystemConfig {
  std::int16_t highlightFg = 0, highlightBg = 0, helpFg = 0, helpBg = 0, helpFrameFg = 0;
  std::int16_t screenFg = 0, screenBg = 0, item8 = 0, textFg = 0, windowBg = 0, windowFg = 0;
  std::int16_t item12 = 0, barFg = 0, barBg = 0, fastVideo = 0, backgroundPattern = 0;
  std::int16_t item17 = 0;
  std::string item18;
  std::int16_t item19 = 0;
  std::string item20, item21;
  std::int16_t item22 = 0;
  std::string item23;
  std::int16_t item24 = 0;
  std::string item25, item26, item27;
  std::int16_t generatePasswords = 0;
};

// The colour attributes the configuration makes of its colour pairs: the
// text in the window's background, the help frame in the help's.
struct ConfigAttrs {
  std::int16_t screen = 0, window = 0, text = 0, bar = 0, highlight = 0, helpText = 0, helpFrame = 0;
};
ConfigAttrs configAttrs(const SystemConfig& cfg);

// Reads the first `count` items (1..28) of the file, with the types of the
// file's layout (a count above 28 reads 28, below 1 none). Returns an
// ItemStatus; on failure `problem` says, in words for the operator, which
// item went wrong and how ("TARVIK.V4: item 12 is not a number"), and the
// items before it have been stored in cfg.
int readConfigItems(const std::string& dosPath, int count, SystemConfig& cfg, std::string& problem);

// The same, from an item reader already opened; fileName is the name the
// messages give.
int readConfigItems(ItemReader& reader, const std::string& fileName, int count, SystemConfig& cfg,
                    std::string& problem);
