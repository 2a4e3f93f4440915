// PACKUSER: rewrites USER.ACT without its deleted records, under the
// locking rule of support/files.h.
//
// USER.ACT stays whole under its name for the whole run: the old file is
// kept under USER.BAK as well (a second name), the kept records go to a new
// file, and that file, flushed, takes the name USER.ACT in one step; only
// then does USER.BAK go. Another compaction of the file (this program's or
// SWEEPER's) waits for the lock. A killed run leaves USER.BAK as a second
// name of a whole file, which the next run removes; a USER.BAK that is
// something else (an older program's interrupted run) stops the run with a
// note, and a lone USER.BAK takes the name USER.ACT again.
#include <algorithm>
#include <cstdio>
#include <string>

#include "roster/roster.h"
#include "roster/userrec.h"
#include "support/files.h"
#include "support/rewrite.h"

namespace {

// Records per read and write: one call per record would cost a system call
// each; the records are still handled one by one.
constexpr std::int64_t chunkRecords = 256;

void note(const std::string& text) {
  std::fprintf(stderr, "ROSTER: %s\n", text.c_str());
  std::fflush(stderr);
}

std::string errText(std::int16_t err) { return err == -1 ? "disk full" : "DOS error " + std::to_string(err); }

// The size of a user file that may be compacted, or -1 with a note.
std::int64_t checkedSize(std::int16_t handle, const std::string& name) {
  const std::int64_t size = FSIZE(handle);
  if (size % userRecLen != 0) {
    note(name + " is " + std::to_string(size) + " bytes, not a whole number of " + std::to_string(userRecLen) +
         "-byte records; it was left as it is, nothing compacted.");
    return -1;
  }
  if (size / userRecLen > userRecMax) {
    note(name + " holds more than " + std::to_string(userRecMax) +
         " records; it was left as it is, nothing compacted.");
    return -1;
  }
  return size;
}

}  // namespace

void PACKUSER() {
  const std::string act = tarvikPath("USER.ACT"), bak = tarvikPath("USER.BAK"), sweeperTemp = tarvikPath("USER.$$$");
  Rewrite rw({act, bak, {sweeperTemp}}, note, "nothing compacted");
  Rewrite::Result locked = rw.LOCK();
  if (locked == Rewrite::missing) {
    if (rw.RESTORE()) {
      locked = rw.LOCK();
    } else {
      const bool bakLeft = FEXISTS(bak) != 0, sweeperLeft = FEXISTS(sweeperTemp) != 0;
      if (bakLeft || sweeperLeft) {
        note(act + " does not exist, and " + (bakLeft ? bak : sweeperTemp) +
             " is left from an interrupted run; nothing compacted. Rename it to USER.ACT when it holds the users.");
      } else {
        note(act + " does not exist; nothing to compact.");
      }
      return;
    }
  }
  if (locked != Rewrite::ok || !rw.TIDY()) return;

  // Look before touching anything: a file with a torn record or more
  // records than the counters hold is left alone rather than cut short.
  const std::int64_t size = checkedSize(rw.source(), act);
  if (size < 0) return;
  if (!rw.PREPARE()) return;

  const std::int64_t count = size / userRecLen;
  std::string chunk, kept;
  FSEEKTO(rw.source(), 1);
  for (std::int64_t first = 1; first <= count; first += chunkRecords) {
    const std::int64_t n = std::min(chunkRecords, count - first + 1);
    chunk.resize(static_cast<std::size_t>(n * userRecLen));
    std::int32_t moved = 0;
    std::int16_t status = 0;
    FREAD(rw.source(), chunk, moved, status);
    if (status != 0) {
      rw.ABANDON();
      const std::int64_t bad = first + (status == -1 ? moved / userRecLen : 0);
      note("record " + std::to_string(bad) + " of " + act +
           (status == -1 ? " came back short" : " cannot be read (" + errText(status) + ")") + "; " + act +
           " was left as it was, nothing compacted.");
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
    FWRITE(rw.target(), kept, moved, status);
    if (status != 0) {
      rw.ABANDON();
      note("writing the new " + act + " failed (" + errText(status) + "); " + act +
           " was left as it was, nothing compacted.");
      return;
    }
  }
  rw.COMMIT();
}
