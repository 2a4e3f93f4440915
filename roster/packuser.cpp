// PACKUSER: rewrites USER.ACT without its deleted records.
//
// The old file is renamed to USER.BAK, the kept records are copied into a
// new USER.ACT and USER.BAK is deleted. Whatever goes wrong, and wherever
// the run is killed, the records stay complete under one of the two names:
// - USER.BAK alone (killed before the copy began): the next run renames it
//   back and compacts it.
// - USER.BAK beside USER.ACT (killed during or after the copy): USER.ACT may
//   have been changed since, so neither is touched; the operator decides.
// - A failed open, read or write: the new USER.ACT is removed and USER.BAK
//   gets its name back.
#include <algorithm>
#include <cstdio>
#include <string>

#include "roster/roster.h"
#include "roster/userrec.h"
#include "support/files.h"

namespace {

// Records per read and write: one call per record would cost a system call
// each; the records are still handled one by one.
constexpr std::int64_t chunkRecords = 256;

void note(const std::string& text) {
  std::fprintf(stderr, "ROSTER: %s\n", text.c_str());
  std::fflush(stderr);
}

std::string errText(std::int16_t err) { return "DOS error " + std::to_string(err); }

struct PackFiles {
  std::string act;
  std::string bak;
  std::int16_t in = -1;
  std::int16_t out = -1;
};

// Undoes a compaction that cannot finish: drops the new USER.ACT and gives
// USER.BAK its name back.
void rollBack(PackFiles& f, const std::string& what) {
  if (f.in >= 0) FCLOSE(f.in);
  if (f.out >= 0) FCLOSE(f.out);
  f.in = f.out = -1;
  std::int16_t err = 0;
  FDELETE(f.act, err);
  if (err != 0 && err != 2) {
    note(what + "; the unfinished " + f.act + " cannot be deleted (" + errText(err) + "). All records are in " +
         f.bak + ": delete " + f.act + " and rename " + f.bak + " to USER.ACT.");
    return;
  }
  FRENAME(f.bak, f.act, err);
  if (err != 0) {
    note(what + "; " + f.bak + " cannot be renamed back (" + errText(err) + "). All records are in " + f.bak +
         ": rename it to USER.ACT.");
    return;
  }
  note(what + "; " + f.act + " was left as it was, nothing compacted.");
}

// The size of a user file that may be compacted, or -1 with a note.
std::int64_t checkedSize(std::int16_t handle, const std::string& name) {
  const std::int64_t size = FSIZE(handle);
  if (size % userRecLen != 0) {
    note(name + " is " + std::to_string(size) + " bytes, not a whole number of " + std::to_string(userRecLen) +
         "-byte records");
    return -1;
  }
  if (size / userRecLen > userRecMax) {
    note(name + " holds more than " + std::to_string(userRecMax) + " records");
    return -1;
  }
  return size;
}

}  // namespace

void PACKUSER() {
  PackFiles f{tarvikPath("USER.ACT"), tarvikPath("USER.BAK")};
  std::int16_t err = 0;

  if (FEXISTS(f.bak)) {
    if (FEXISTS(f.act)) {
      note(f.bak + " is left from an interrupted compaction beside " + f.act +
           "; both are left as they are. Keep the one that is complete, remove " + f.bak +
           " and compact again.");
      return;
    }
    // Killed before the new file was made: USER.BAK holds every record.
    FRENAME(f.bak, f.act, err);
    if (err != 0) {
      note(f.bak + " is left from an interrupted compaction and cannot be renamed to USER.ACT (" + errText(err) +
           "); nothing compacted.");
      return;
    }
    note(f.act + " restored from " + f.bak + ", left by an interrupted compaction.");
  }

  // Look before touching anything: a file with a torn record or more
  // records than the counters hold is left alone rather than cut short.
  FOPEN(f.act, accessRead, shareDenyNone, f.in, err);
  if (err == 2) {
    note(f.act + " does not exist; nothing to compact.");
    return;
  }
  if (err != 0) {
    note(f.act + " cannot be opened (" + errText(err) + "); nothing compacted.");
    return;
  }
  const std::int64_t size = checkedSize(f.in, f.act);
  FCLOSE(f.in);
  f.in = -1;
  if (size < 0) {
    note(f.act + " was left as it is, nothing compacted.");
    return;
  }

  FRENAME(f.act, f.bak, err);
  if (err != 0) {
    note(f.act + " cannot be renamed to USER.BAK (" + errText(err) + "); nothing compacted.");
    return;
  }
  std::int16_t handle = 0;
  FOPEN(f.bak, accessRead, shareDenyNone, handle, err);
  if (err != 0) {
    rollBack(f, f.bak + " cannot be opened (" + errText(err) + ")");
    return;
  }
  f.in = handle;
  // Never FCREATE here: a USER.ACT that another program made meanwhile
  // would be emptied.
  FMKNEW(f.act, 0, handle, err);
  if (err == 80) {
    FCLOSE(f.in);
    note("a new " + f.act + " appeared during the compaction; it and " + f.bak +
         " (all the old records) are left as they are.");
    return;
  }
  if (err != 0) {
    rollBack(f, f.act + " cannot be created (" + errText(err) + ")");
    return;
  }
  f.out = handle;

  // Checked again: another program may have written to it meanwhile.
  const std::int64_t bakSize = checkedSize(f.in, f.bak);
  if (bakSize < 0) {
    rollBack(f, f.bak + " changed during the compaction");
    return;
  }
  const std::int64_t count = bakSize / userRecLen;
  std::string chunk, kept;
  std::int64_t written = 0;
  for (std::int64_t first = 1; first <= count; first += chunkRecords) {
    const std::int64_t n = std::min(chunkRecords, count - first + 1);
    chunk.resize(static_cast<std::size_t>(n * userRecLen));
    std::int32_t moved = 0;
    std::int16_t status = 0;
    FREAD(f.in, chunk, moved, status);
    if (status != 0) {
      const std::int64_t bad = first + (status == -1 ? moved / userRecLen : 0);
      rollBack(f, "record " + std::to_string(bad) + " of " + f.bak +
                      (status == -1 ? " came back short" : " cannot be read (" + errText(status) + ")"));
      return;
    }
    // Record by record: a deleted one is left out, a kept one is what
    // GETREC and PUTREC with its old number give back, which is the record
    // itself with that number in its last field (the user-record tests
    // hold the two routines to this).
    kept.clear();
    for (std::int64_t i = 0; i < n; ++i) {
      const char* record = chunk.data() + i * userRecLen;
      if (isDeletedRecord(std::string_view(record, userRecLen))) continue;
      kept.append(record, userRecLen);
      PUTRECNO(kept.data() + kept.size() - userRecLen, static_cast<std::int16_t>(first + i));
    }
    if (kept.empty()) continue;
    FWRITE(f.out, kept, moved, status);
    if (status != 0) {
      rollBack(f, "writing " + f.act + " failed (" + (status == -1 ? std::string("disk full") : errText(status)) +
                      ")");
      return;
    }
    written += static_cast<std::int64_t>(kept.size());
  }
  FCLOSE(f.in);
  f.in = -1;
  FCLOSE(f.out);
  f.out = -1;

  // Check that the new file holds what was written before the old one goes.
  FOPEN(f.act, accessRead, shareDenyNone, handle, err);
  std::int64_t size2 = -1;
  if (err == 0) {
    size2 = FSIZE(handle);
    FCLOSE(handle);
  }
  if (size2 != written) {
    rollBack(f, "the new " + f.act + " does not hold what was written");
    return;
  }
  FDELETE(f.bak, err);
  if (err != 0) {
    note(f.act + " was compacted, but " + f.bak + " cannot be deleted (" + errText(err) +
         "); delete it before the next compaction.");
  }
}
