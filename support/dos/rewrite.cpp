#include "support/rewrite.h"

#include "support/drives.h"
#include "support/files.h"

namespace {
// How long a rewrite waits for another program's hold on the file.
constexpr std::int16_t lockWaitSeconds = 60;
constexpr std::int16_t errBusy = 33;
}  // namespace

std::string ERRWORDS(std::int16_t code) {
  switch (code) {
    case -1: return "the disk is full";
    case 2: return "file not found";
    case 3: return "path not found";
    case 4: return "too many open files";
    case 5: return "access denied";
    case 21: return "drive not ready";
    case 33: return "the file is in use";
    case 80: return "the file exists";
    default: return "DOS error " + std::to_string(code);
  }
}

Rewrite::Rewrite(SharedFile file, Note note, std::string stopped)
    : file_(std::move(file)), note_(std::move(note)), stopped_(std::move(stopped)) {}

Rewrite::~Rewrite() { CLOSEALL(); }

void Rewrite::CLOSEALL() {
  // The new file first: a waiter on the old one then finds the new one free.
  if (target_ >= 0) FCLOSE(target_);
  if (source_ >= 0) FCLOSE(source_);
  target_ = source_ = -1;
}

Rewrite::Result Rewrite::LOCK(bool create) {
  std::int16_t err = 0;
  FOPENLCK(file_.live, accessReadWrite, create ? -1 : 0, 0, source_, err);
  if (err == errBusy) {
    note_(file_.live + " is in use by another program; waiting for it");
    FWAITLCK(file_.live, accessReadWrite, create ? -1 : 0, lockWaitSeconds, source_, err);
    if (err == errBusy) {
      note_(file_.live + " stayed in use by another program for " + std::to_string(lockWaitSeconds) + " seconds; " +
            stopped_ + ", nothing changed");
      return stopped;
    }
  }
  if (err == 2) return missing;
  if (err != 0) {
    source_ = -1;
    std::int16_t attr = 0;
    FGETATTR(file_.live, attr);
    if (err == 5 && (attr & attrReadOnly)) {
      note_(file_.live + " is read-only; " + stopped_ + ", the file is left as it is");
    } else {
      note_(file_.live + " cannot be opened (" + ERRWORDS(err) + "); " + stopped_ + ", nothing changed");
    }
    return stopped;
  }
  return ok;
}

bool Rewrite::TIDY() {
  std::vector<std::string> temps;
  if (!file_.temp.empty()) temps.push_back(file_.temp);
  temps.insert(temps.end(), file_.others.begin(), file_.others.end());
  // With the live file locked no other rewrite of it is under way, so these
  // are what killed runs left.
  std::vector<std::string> stale;
  for (const std::string& temp : temps) {
    if (!FEXISTS(temp)) continue;
    std::int16_t same = 0, err = 0;
    FSAME(source_, temp, same);
    if (same || FMARKED(file_.live, temp) < 0) {
      // A second name of the live file, or of the old file that a finished
      // run already replaced: nothing is only there.
      FDELETE(temp, err);
      if (err == 0) continue;
    }
    stale.push_back(temp);
  }
  if (!stale.empty()) {
    std::string names;
    for (const std::string& t : stale) names += (names.empty() ? "" : " and ") + t;
    note_(names + (stale.size() == 1 ? " is" : " are") + " left from an interrupted run beside " + file_.live +
          "; " + stopped_ + ", the files are left as they are. Put every record to be kept under the name " +
          file_.live + ", remove " + names + " and run it again");
    return false;
  }
  FUNMARK(file_.live);
  FUNSTAGE(file_.live);
  return true;
}

bool Rewrite::RESTORE() {
  if (file_.temp.empty() || !FEXISTS(file_.temp) || FEXISTS(file_.live)) return false;
  for (const std::string& other : file_.others) {
    if (FEXISTS(other)) return false;
  }
  // Locked, so that two runs restoring at once take turns; the rename keeps
  // the file, and it never replaces a live file made meanwhile.
  std::int16_t handle = -1, err = 0;
  FWAITLCK(file_.temp, accessReadWrite, 0, lockWaitSeconds, handle, err);
  if (err != 0) return false;
  FRENAME(file_.temp, file_.live, err);
  if (err == 0) DIRSYNC(file_.live, err);
  FCLOSE(handle);
  if (err != 0) return false;
  note_(file_.live + " was missing and is restored from " + file_.temp + ", left by an interrupted run");
  return true;
}

bool Rewrite::PREPARE() {
  std::int16_t err = 0;
  if (!file_.temp.empty()) {
    // The mark first: whatever moment a kill comes, the next run knows the
    // temporary name for a second name of a file this rewrite had.
    FMARK(file_.live, err);
    if (err == 0) {
      FLINK(file_.live, file_.temp, err);
      if (err != 0) FUNMARK(file_.live);
      // err 1: no hard links on this file system; the old file keeps only its usual name.
      if (err != 0 && err != 1) {
        note_(file_.temp + " cannot be made (" + ERRWORDS(err) + "); " + stopped_ + ", " + file_.live +
              " is as it was");
        return false;
      }
      linked_ = err == 0;
    } else if (err != 1) {
      note_("the old " + file_.live + " cannot be kept aside (" + ERRWORDS(err) + "); " + stopped_ + ", " +
            file_.live + " is as it was");
      return false;
    }
  }
  FSCRATCH(file_.live, target_, err);
  if (err != 0) {
    target_ = -1;
    ABANDON();
    note_("the new " + file_.live + " cannot be created (" + ERRWORDS(err) + "); " + stopped_ + ", " + file_.live +
          " is as it was");
    return false;
  }
  return true;
}

bool Rewrite::STAGE() {
  std::int16_t err = 0;
  FSYNC(target_, err);
  if (err == 0) FSTAGE(target_, file_.live, err);
  if (err != 0) {
    ABANDON();
    note_("the new " + file_.live + " cannot be written to the disk (" + ERRWORDS(err) + "); " + stopped_ + ", " +
          file_.live + " is as it was");
    return false;
  }
  return true;
}

bool Rewrite::PUBLISH(bool keep) {
  std::int16_t err = 0;
  FPUBSTG(file_.live, err);
  if (err != 0 && keep) {
    note_("the new " + file_.live + " cannot take its name (" + ERRWORDS(err) + "); " + stopped_ +
          ", the next run puts it in place");
    return false;
  }
  if (err != 0) {
    ABANDON();
    note_("the new " + file_.live + " cannot take its name (" + ERRWORDS(err) + "); " + stopped_ + ", " +
          file_.live + " is as it was");
    return false;
  }
  // The new name must be on the device before the old file may go.
  DIRSYNC(file_.live, err);
  return true;
}

void Rewrite::FINISH() {
  DROPTEMP();
  CLOSEALL();
}

void Rewrite::DROPTEMP() {
  if (!linked_) return;
  std::int16_t err = 0;
  FDELETE(file_.temp, err);
  FUNMARK(file_.live);
  linked_ = false;
}

bool Rewrite::COMMIT() {
  if (!STAGE() || !PUBLISH()) return false;
  FINISH();
  return true;
}

void Rewrite::ABANDON() {
  if (target_ >= 0) FCLOSE(target_);
  target_ = -1;
  FUNSTAGE(file_.live);
  DROPTEMP();
}
