/*
 * Turns the colour pairs in the system settings into the attributes each screen role is drawn
 * with, one MAKEATTR call per role.
 */
#include "support/colour.h"
#include "support/sysconfig.h"

ConfigAttrs configAttrs(const SystemConfig& cfg) {
  ConfigAttrs a;
  MAKEATTR(cfg.screenFg, cfg.screenBg, a.screen);
  MAKEATTR(cfg.windowFg, cfg.windowBg, a.window);
  // Text shares the window background and the help frame shares the help background.
  MAKEATTR(cfg.textFg, cfg.windowBg, a.text);
  MAKEATTR(cfg.barFg, cfg.barBg, a.bar);
  MAKEATTR(cfg.highlightFg, cfg.highlightBg, a.highlight);
  MAKEATTR(cfg.helpFg, cfg.helpBg, a.helpText);
  MAKEATTR(cfg.helpFrameFg, cfg.helpBg, a.helpFrame);
  return a;
}
