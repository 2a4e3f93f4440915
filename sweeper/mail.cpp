// Task 2: the mail index MAIL.NDX and the mail texts MAIL.DAT. Index
// entries marked "X" go, then every text that no kept entry points to, and
// the pointers are renumbered to the texts' new places.
//
// Both files are rewritten under the locking rule of support/files.h, the
// index locked first. The old files keep their names (and MAIL.$$$ and
// MAIL.OLD as second names) while the new ones are written and flushed;
// then the new index takes its name, then the new texts. A run killed
// between those two steps is finished by the next one. Every file is read
// once: the pointers are resolved in memory, not by reading the index again
// for every text.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/drives.h"
#include "support/files.h"
#include "support/rewrite.h"
#include "sweeper/recio.h"
#include "sweeper/sweeper.h"

namespace {

const std::string indexName = "MAIL.NDX";
const std::string textName = "MAIL.DAT";
const std::string oldIndexName = "MAIL.$$$";
const std::string oldTextName = "MAIL.OLD";

// Where an entry keeps its text's number: characters 28-31, and what marks
// it deleted: character 26.
constexpr std::size_t pointerAt = 27;
constexpr std::size_t pointerWidth = 4;
constexpr std::size_t markAt = 25;
// Four characters address at most this many texts.
constexpr std::int32_t pointerMax = 9999;

// The text number an entry points to, 0 when it points to none. The field
// is read as a decimal number with its blanks ignored (wherever they stand):
// an optional sign, digits, an optional fraction; reading stops at the first
// other character. Only a whole number from 1 up can equal a text's number.
std::int32_t POINTER(std::string_view entry) {
  std::string field;
  for (char c : entry.substr(pointerAt, pointerWidth)) {
    if (c != ' ') field += c;
  }
  std::size_t i = 0;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  std::int32_t value = 0;
  bool digits = false, fraction = false;
  while (i < field.size() && field[i] >= '0' && field[i] <= '9') {
    value = value * 10 + (field[i++] - '0');
    digits = true;
  }
  if (i < field.size() && field[i] == '.') {
    ++i;
    while (i < field.size() && field[i] >= '0' && field[i] <= '9') {
      fraction = fraction || field[i] != '0';
      digits = true;
      ++i;
    }
  }
  if (!digits || negative || fraction) return 0;
  return value;
}

// Builds the new index and texts into the scratch files of the two
// rewrites. False (with a note) when a step failed; the mail files are
// untouched then.
bool BUILD(Rewrite& index, Rewrite& text) {
  // Index pass: the entries not marked deleted, unchanged so far.
  std::string entries;
  const std::int64_t indexSize = FSIZE(index.source());
  {
    RecordReader in(index.source(), mailIndexRecLen, 1, recordCount(indexSize, mailIndexRecLen));
    std::string chunk;
    while (in.next(chunk)) {
      KEEPRECS(chunk, mailIndexRecLen, [](std::string_view rec) { return rec[markAt] != 'X'; });
      entries += chunk;
    }
    if (in.error() != 0) {
      NOTE("reading " + indexName + " failed (" + ERRTEXT(in.error()) + "); task 2 stopped, nothing changed");
      return false;
    }
  }
  const std::size_t kept = entries.size() / mailIndexRecLen;

  // Four characters reach texts 1 to 9999 only; a text past that has no
  // entry and goes like any other unused text. The counts themselves are
  // wide, so a larger file neither wraps nor crashes anything.
  const std::int64_t textSize = FSIZE(text.source());
  const std::int64_t texts = recordCount(textSize, mailTextRecLen);
  const std::int32_t reachable = static_cast<std::int32_t>(std::min<std::int64_t>(texts, pointerMax));

  // A text survives when an entry points to it; the survivors are numbered
  // from 1 in their old order, so entries sharing a text share its copy.
  std::vector<std::int32_t> pointers(kept);
  std::vector<std::int32_t> newNumber(static_cast<std::size_t>(reachable) + 1, 0);
  for (std::size_t j = 0; j < kept; ++j) {
    pointers[j] = POINTER(std::string_view(entries).substr(j * mailIndexRecLen, mailIndexRecLen));
    if (pointers[j] >= 1 && pointers[j] <= reachable) newNumber[static_cast<std::size_t>(pointers[j])] = -1;
  }
  std::int32_t last = 0, numbered = 0;
  for (std::int32_t d = 1; d <= reachable; ++d) {
    if (newNumber[static_cast<std::size_t>(d)] != 0) {
      newNumber[static_cast<std::size_t>(d)] = ++numbered;
      last = d;
    }
  }
  // A pointer to no text (blank, 0, past the end, not a whole number) stays
  // as it is.
  for (std::size_t j = 0; j < kept; ++j) {
    if (pointers[j] < 1 || pointers[j] > reachable) continue;
    std::string field = std::to_string(newNumber[static_cast<std::size_t>(pointers[j])]);
    field.resize(pointerWidth, ' ');
    entries.replace(j * mailIndexRecLen + pointerAt, pointerWidth, field);
  }

  // Text pass: the texts read once, in order, as far as the last one kept.
  std::int16_t readErr = 0, writeErr = 0;
  {
    RecordReader in(text.source(), mailTextRecLen, 1, last);
    RecordWriter out(text.target());
    std::string chunk;
    std::size_t d = 0;
    while (in.next(chunk)) {
      KEEPRECS(chunk, mailTextRecLen, [&](std::string_view) { return newNumber[++d] != 0; });
      if (!out.write(chunk)) break;
    }
    readErr = in.error();
    writeErr = out.error();
  }
  if (readErr == 0 && writeErr == 0) {
    RecordWriter out(index.target());
    out.write(entries);
    writeErr = out.error();
  }
  if (readErr != 0) {
    NOTE("reading " + textName + " failed (" + ERRTEXT(readErr) + "); task 2 stopped, nothing changed");
    return false;
  }
  if (writeErr != 0) {
    NOTE("writing the new mail files failed (" + ERRTEXT(writeErr) + "); task 2 stopped, nothing changed");
    return false;
  }
  PARTNOTE(indexName, indexSize, mailIndexRecLen);
  PARTNOTE(textName, textSize, mailTextRecLen);
  return true;
}

// A run killed after the new index took its name and before the new texts
// took theirs left the new texts under their hidden name: they go in place
// now, so that index and texts match again. True when it did so.
bool FINISHED() {
  if (!FSTAGED(textName) || FMARKED(indexName, indexName) <= 0) return false;
  std::int16_t err = 0;
  FPUBSTG(textName, err);
  if (err == 0) DIRSYNC(textName, err);
  if (err != 0) {
    NOTE("the compacted " + textName + " of an interrupted run cannot take its name (" + ERRTEXT(err) +
         "); task 2 stopped, " + indexName + " already is the compacted index");
    return false;
  }
  NOTE("an interrupted run of task 2 is finished: " + textName + " now matches " + indexName);
  return true;
}

void MAILWORK() {
  for (int round = 0; round < 2; ++round) {
    Rewrite index({indexName, oldIndexName, {}}, NOTE, "task 2 stopped");
    Rewrite text({textName, oldTextName, {}}, NOTE, "task 2 stopped");
    const Rewrite::Result lockedIndex = index.LOCK();
    if (lockedIndex == Rewrite::stopped) return;
    const Rewrite::Result lockedText = lockedIndex == Rewrite::ok ? text.LOCK() : Rewrite::missing;
    if (lockedText == Rewrite::stopped) return;
    if (lockedIndex != Rewrite::ok || lockedText != Rewrite::ok) {
      std::string left;
      for (const std::string& name : {oldIndexName, oldTextName}) {
        if (FEXISTS(name)) left += (left.empty() ? "" : " and ") + name;
      }
      if (!left.empty()) {
        NOTE(left + " in \\TARVIK\\MAIL " + (left.find(" and ") != std::string::npos ? "are" : "is") +
             " left from an interrupted run while " + (lockedIndex != Rewrite::ok ? indexName : textName) +
             " is missing; task 2 leaves the mail files alone");
      }
      return;
    }
    if (round == 0 && FINISHED()) continue;  // start again on the files now in place
    if (!index.TIDY() || !text.TIDY()) return;
    if (!index.PREPARE()) return;
    if (!text.PREPARE()) {
      index.ABANDON();
      return;
    }
    if (!BUILD(index, text)) {
      index.ABANDON();
      text.ABANDON();
      return;
    }
    if (!text.STAGE()) {
      index.ABANDON();
      return;
    }
    if (!index.STAGE()) {
      text.ABANDON();
      return;
    }
    if (!index.PUBLISH()) {
      text.ABANDON();
      return;
    }
    // The index has its new name: the texts must follow, now or in the next run.
    if (!text.PUBLISH(true)) return;
    index.FINISH();
    text.FINISH();
    return;
  }
}

}  // namespace

void MAILPACK(const std::string& homeDrive) {
  std::int16_t err = 0;
  SETDRIVE(homeDrive);
  SETDIR("\\TARVIK\\MAIL", err);
  // Without the mail directory there is no mail; the files of \TARVIK are
  // not the mail files.
  if (err == 0) MAILWORK();
  SETDRIVE(homeDrive);
  SETDIR("\\TARVIK", err);
}
