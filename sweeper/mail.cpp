// Task 2: the mail index MAIL.NDX and the mail texts MAIL.DAT. Index
// entries marked "X" go, then every text that no kept entry points to, and
// the pointers are renumbered to the texts' new places.
//
// Both new files are written under scratch names while the old ones keep
// their names; only then do the old files move to MAIL.$$$ and MAIL.OLD and
// the new ones take their places. Every file is read once: the pointers are
// resolved in memory, not by reading the index again for every text.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/drives.h"
#include "support/files.h"
#include "sweeper/recio.h"
#include "sweeper/sweeper.h"

namespace {

const std::string indexName = "MAIL.NDX";
const std::string textName = "MAIL.DAT";
const std::string oldIndexName = "MAIL.$$$";
const std::string oldTextName = "MAIL.OLD";
const std::string newIndexName = "MAILNDX.SW$";
const std::string newTextName = "MAILDAT.SW$";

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

void dropScratch() {
  std::int16_t err = 0;
  FDELETE(newIndexName, err);
  FDELETE(newTextName, err);
}

// Builds the new index and texts under the scratch names. False (with a
// note) when a step failed; the mail files are untouched then.
bool BUILD() {
  std::int16_t err = 0, oldIndex = -1, oldText = -1;
  FOPEN(indexName, accessReadWrite, shareDenyNone, oldIndex, err);
  if (err != 0) {
    NOTE(indexName + " cannot be opened (" + ERRTEXT(err) + "); task 2 stopped, nothing changed");
    return false;
  }
  // Index pass: the entries not marked deleted, unchanged so far.
  std::string entries;
  {
    RecordReader in(oldIndex, mailIndexRecLen, 1, RECCOUNT(oldIndex, mailIndexRecLen));
    std::string chunk;
    while (in.next(chunk)) {
      KEEPRECS(chunk, mailIndexRecLen, [](std::string_view rec) { return rec[markAt] != 'X'; });
      entries += chunk;
    }
    FCLOSE(oldIndex);
    if (in.error() != 0) {
      NOTE("reading " + indexName + " failed (" + ERRTEXT(in.error()) + "); task 2 stopped, nothing changed");
      return false;
    }
  }
  const std::size_t kept = entries.size() / mailIndexRecLen;

  FOPEN(textName, accessReadWrite, shareDenyNone, oldText, err);
  if (err != 0) {
    NOTE(textName + " cannot be opened (" + ERRTEXT(err) + "); task 2 stopped, nothing changed");
    return false;
  }
  // Four characters reach texts 1 to 9999 only; a text past that has no
  // entry and goes like any other unused text. The counts themselves are
  // wide, so a larger file neither wraps nor crashes anything.
  const std::int64_t texts = RECCOUNT(oldText, mailTextRecLen);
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
  std::int16_t newText = -1;
  FCREATE(newTextName, 0, newText, err);
  if (err != 0) {
    FCLOSE(oldText);
    NOTE(newTextName + " cannot be created (" + ERRTEXT(err) + "); task 2 stopped, nothing changed");
    return false;
  }
  std::int16_t readErr = 0, writeErr = 0;
  {
    RecordReader in(oldText, mailTextRecLen, 1, last);
    RecordWriter out(newText);
    std::string chunk;
    std::size_t d = 0;
    while (in.next(chunk)) {
      KEEPRECS(chunk, mailTextRecLen, [&](std::string_view) { return newNumber[++d] != 0; });
      if (!out.write(chunk)) break;
    }
    readErr = in.error();
    writeErr = out.error();
  }
  FCLOSE(newText);
  FCLOSE(oldText);

  if (readErr == 0 && writeErr == 0) {
    std::int16_t newIndex = -1;
    FCREATE(newIndexName, 0, newIndex, err);
    if (err != 0) {
      dropScratch();
      NOTE(newIndexName + " cannot be created (" + ERRTEXT(err) + "); task 2 stopped, nothing changed");
      return false;
    }
    RecordWriter out(newIndex);
    out.write(entries);
    writeErr = out.error();
    FCLOSE(newIndex);
  }
  if (readErr != 0 || writeErr != 0) {
    dropScratch();
    if (readErr != 0) {
      NOTE("reading " + textName + " failed (" + ERRTEXT(readErr) + "); task 2 stopped, nothing changed");
    } else {
      NOTE("writing the new mail files failed (" + ERRTEXT(writeErr) + "); task 2 stopped, nothing changed");
    }
    return false;
  }
  return true;
}

// The new files take the usual names; the old ones go through MAIL.$$$ and
// MAIL.OLD and are deleted last.
void SWAP() {
  std::int16_t err = 0;
  FRENAME(indexName, oldIndexName, err);
  if (err != 0) {
    dropScratch();
    NOTE(indexName + " cannot be renamed to " + oldIndexName + " (" + ERRTEXT(err) + "); task 2 stopped, nothing changed");
    return;
  }
  FRENAME(textName, oldTextName, err);
  if (err != 0) {
    std::int16_t back = 0;
    FRENAME(oldIndexName, indexName, back);
    dropScratch();
    NOTE(textName + " cannot be renamed to " + oldTextName + " (" + ERRTEXT(err) + "); task 2 stopped" +
         (back == 0 ? ", nothing changed" : "; the old index is in " + oldIndexName));
    return;
  }
  FRENAME(newIndexName, indexName, err);
  if (err != 0) {
    NOTE(indexName + " appeared during task 2; the old mail is in " + oldIndexName + " and " + oldTextName +
         ", the compacted mail in " + newIndexName + " and " + newTextName);
    return;
  }
  FRENAME(newTextName, textName, err);
  if (err != 0) {
    NOTE(textName + " appeared during task 2; the old mail is in " + oldIndexName + " and " + oldTextName +
         ", the compacted mail in " + indexName + " and " + newTextName);
    return;
  }
  FDELETE(oldIndexName, err);
  if (err != 0) NOTE(oldIndexName + " cannot be deleted (" + ERRTEXT(err) + ")");
  FDELETE(oldTextName, err);
  if (err != 0) NOTE(oldTextName + " cannot be deleted (" + ERRTEXT(err) + ")");
}

void MAILWORK() {
  const bool haveIndex = FEXISTS(indexName) != 0;
  const bool haveText = FEXISTS(textName) != 0;
  const bool haveOld = FEXISTS(oldIndexName) != 0 || FEXISTS(oldTextName) != 0;
  if (!haveIndex || !haveText) {
    if (haveOld) {
      NOTE(oldIndexName + " or " + oldTextName + " in \\TARVIK\\MAIL is left from an interrupted run while " +
           indexName + " or " + textName + " is missing; task 2 leaves the mail files alone");
    }
    return;
  }
  if (haveOld) {
    NOTE(oldIndexName + " or " + oldTextName + " in \\TARVIK\\MAIL is left from an interrupted run; task 2 stopped, " +
         "all mail files left as they are");
    return;
  }
  if (BUILD()) SWAP();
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
