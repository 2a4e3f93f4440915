// tarvik check: reads every file of the suite and reports, one line each,
// what is wrong with it. Nothing is changed.
#include <cstdio>
#include <string>

#include "support/files.h"
#include "support/itemread.h"
#include "support/sysconfig.h"
#include "support/text.h"
#include "tarvik/suite.h"
#include "tarvik/tarvik.h"
#include "ui/ui.h"

namespace {

// Counts the fault lines printed in this run; CHECKSUI sets it back to zero first, and its exit
// status depends only on this count.
int faults = 0;

// Faults go to standard output, one line each, so the report can be read or redirected like any
// other listing.
void fault(const std::string& text) {
  std::printf("%s\n", text.c_str());
  ++faults;
}

void checkConfig() {
  const std::string path = suitePath("TARVIK.V4");
  if (!FEXISTS(path)) {
    fault(path + ": missing; the programs cannot start without it");
    return;
  }
  SystemConfig c;
  std::string problem;
  // Only if all 28 items are read are the fields checked; on any other result the fields may not
  // be filled in, so the config check stops after the one fault.
  if (readConfigItems(path, 28, c, problem) != itemOk) {
    // A problem that begins with "TARVIK.V4: " (eleven characters) loses that prefix, so that the
    // line names the file only once, by its full path.
    fault(path + ": " + (problem.rfind("TARVIK.V4: ", 0) == 0 ? problem.substr(11) : problem));
    return;
  }
  // Item numbers 8, 12 and 15 are not in this table, so those items get no range check here.
  const struct {
    int item;
    const char* name;
    std::int16_t value;
  } colours[] = {{1, "highlightFg", c.highlightFg}, {2, "highlightBg", c.highlightBg}, {3, "helpFg", c.helpFg},
                 {4, "helpBg", c.helpBg},           {5, "helpFrameFg", c.helpFrameFg}, {6, "screenFg", c.screenFg},
                 {7, "screenBg", c.screenBg},       {9, "textFg", c.textFg},           {10, "windowBg", c.windowBg},
                 {11, "windowFg", c.windowFg},      {13, "barFg", c.barFg},            {14, "barBg", c.barBg}};
  for (const auto& col : colours) {
    if (col.value < 0 || col.value > 31)
      fault(path + ": item " + std::to_string(col.item) + " (" + col.name + ") is " + std::to_string(col.value) +
            ", not a colour 0 to 31");
  }
  // paintMenu in menu.cpp falls back to pattern 1 for a value outside 1 to 5, so the menu still
  // draws; the value is still reported here.
  if (c.backgroundPattern < 1 || c.backgroundPattern > 5)
    fault(path + ": item 16 (backgroundPattern) is " + std::to_string(c.backgroundPattern) + ", not 1 to 5");
}

void checkLengths() {
  for (const DataFile& f : dataFiles) {
    const std::string path = suitePath(f.name);
    std::int16_t handle = -1, err = 0;
    FOPEN(path, accessRead, shareDenyNone, handle, err);
    // DOS errors 2 and 3 (file or path not found) are skipped without a fault; any other open
    // error is one.
    if (err == 2 || err == 3) continue;  // a file the suite has not made yet
    if (err != 0) {
      fault(path + ": cannot be read (DOS error " + std::to_string(err) + ")");
      continue;
    }
    const std::int64_t size = FSIZE(handle);
    FCLOSE(handle);
    // A 120-byte file of 50-byte records leaves 20 bytes over, so it is reported.
    if (size % f.recordLength != 0)
      fault(path + ": " + std::to_string(size) + " bytes is not a whole number of " +
            std::to_string(f.recordLength) + "-byte records");
  }
}

void checkUserNumbers() {
  std::string bytes;
  std::int16_t err = 0;
  // A USER.ACT that is missing or cannot be read gives no fault from this check.
  if (!readSuiteFile("USER.ACT", bytes, err)) return;
  const auto len = static_cast<std::size_t>(userRecLen);
  // n counts records from 1. Only whole records are visited, and a partial tail is left to
  // checkLengths.
  for (std::size_t at = 0, n = 1; at + len <= bytes.size(); at += len, ++n) {
    std::string stored = bytes.substr(at + static_cast<std::size_t>(ufRecordNumber.offset),
                                      static_cast<std::size_t>(ufRecordNumber.width));
    std::string trimmed = stored;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    // Only trailing blanks are trimmed, so record 3 passes with "3   " but fails with " 3" or
    // "03". The stored field is quoted untrimmed.
    if (trimmed != std::to_string(n))
      fault(suitePath("USER.ACT") + ": record " + std::to_string(n) + " holds the record number \"" + stored +
            "\"");
  }
}

void checkScratch() {
  for (const ScratchFile& s : scratchFiles) {
    if (FEXISTS(suitePath(s.name)))
      fault(suitePath(s.name) + ": left by an interrupted compaction of " + s.of +
            "; it may hold records found nowhere else");
  }
  // A compaction of the mail files killed between its two renames leaves the
  // new texts waiting under a hidden name; the next run puts them in place.
  for (const DataFile& f : dataFiles) {
    // FSTAGED reports the waiting copy that the comment above describes.
    if (FSTAGED(suitePath(f.name)))
      fault(suitePath(f.name) + ": a new copy waits beside it from an interrupted compaction; run the compaction again");
  }
}

void checkWords() {
  const std::string path = suitePath("WORDS.DAT");
  std::string bytes;
  std::int16_t err = 0;
  // Error 2 reads as "missing"; every other error, including 3, is shown by its number.
  if (!readSuiteFile("WORDS.DAT", bytes, err)) {
    fault(path + (err == 2 ? ": missing" : ": cannot be read (DOS error " + std::to_string(err) + ")") +
          "; ROSTER proposes passwords from it");
    return;
  }
  // Each word takes four bytes: 1000 bytes make 250 words, and 1 to 3 bytes left over count for
  // nothing.
  const auto words = static_cast<std::int64_t>(bytes.size() / 4);
  if (words < wordsNeeded)
    fault(path + ": " + std::to_string(words) + " words, fewer than the " + std::to_string(wordsNeeded) +
          " ROSTER draws from");
}

void checkHelp() {
  const std::string path = suitePath("TARVIK.HLP");
  std::vector<std::string> lines;
  const int found = readTopic(path, "USERINFO", lines);
  if (found == itemNoFile) fault(path + ": missing; the programs show no help");
  else if (found != itemOk) fault(path + ": no topic USERINFO, the help of ROSTER's entry screen");
}

}  // namespace

// With no suite directory it reports one fault and returns at once. Otherwise every check runs, in
// order, even after faults.
int CHECKSUI() {
  faults = 0;
  if (!suiteExists()) {
    fault(suitePath("") + ": missing; 'tarvik init' makes it");
    return 1;
  }
  checkConfig();
  checkLengths();
  checkUserNumbers();
  checkScratch();
  checkWords();
  checkHelp();
  // Printed only when no check printed anything.
  if (faults == 0) std::printf("%s: all is well.\n", suitePath("").c_str());
  return faults == 0 ? 0 : 1;
}
