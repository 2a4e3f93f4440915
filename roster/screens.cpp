/*
 * Helpers that end the run and report trouble. FILEERR accepts only C or c and then leaves through
 * ENDRUN, which makes the home drive and \TARVIK current before exit status 0. USERMSG also writes
 * its text to standard error and returns after any key.
 */
#include <cstdio>

#include "roster/roster.h"
#include "support/colour.h"
#include "support/drives.h"
#include "support/program.h"
#include "support/screen.h"
#include "ui/ui.h"

void ENDRUN() {
  SETDRIVE(homeDrive);
  std::int16_t err = 0;
  SETDIR("\\TARVIK", err);
  programEnd(0);
}

void PAINTBG() {
  // A pattern outside the table paints blanks rather than nothing.
  const std::int16_t pattern = sysConfig.backgroundPattern;
  const std::string& shade = pattern >= 1 && pattern <= 5 ? shading[pattern] : shading[5];
  // Only the shade's first character fills the row, so an empty shade, as before FILLSHAD has run,
  // paints blanks.
  const std::string row(80, shade.empty() ? ' ' : shade[0]);
  for (std::int16_t r = 1; r <= 25; ++r) PRINTAT(row, r, 1, screenAttr, 0, sysConfig.fastVideo);
  SETBLINK(0);
}

void FILEERR(const std::string& message) {
  std::string keys = "Cc", answer;
  STATMSG(message + " Press 'C' to continue.", keys, answer, 13, textAttr, windowAttr, 0, 0, sysConfig.fastVideo);
  ENDRUN();
}

void USERMSG(const std::string& text, const std::string& detail) {
  std::fprintf(stderr, "ROSTER: %s%s%s\n", text.c_str(), detail.empty() ? "" : " ", detail.c_str());
  std::fflush(stderr);
  std::string keys, answer;
  STATMSG(text + " Press any key.", keys, answer, 13, textAttr, windowAttr, 0, 0, sysConfig.fastVideo);
}
