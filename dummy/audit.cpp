#include "dummy/audit.h"

#include <chrono>
#include <thread>

#include "support/files.h"
#include "support/text.h"

namespace {
// The value padded with blanks or cut to exactly `width` bytes.
std::string fitted(const std::string& value, std::int16_t width) {
  std::string out = value.substr(0, static_cast<std::size_t>(width));
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

std::string field(const std::string& entry, AuditField f) {
  std::string out = entry.size() > static_cast<std::size_t>(f.offset)
                        ? entry.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width))
                        : std::string();
  out.resize(static_cast<std::size_t>(f.width), ' ');
  return out;
}

// How long an append waits for the lock another program holds.
constexpr std::int16_t lockWaitSeconds = 60;
}  // namespace

std::string auditEntry(const AuditRecord& rec) {
  std::string entry;
  entry.reserve(auditRecLen);
  entry += fitted(rec.entryTag, auditEntryTag.width);
  entry += fitted(rec.subject, auditSubject.width);
  entry += fitted(rec.activity, auditActivity.width);
  entry += fitted(rec.startTime, auditStartTime.width);
  entry += fitted(rec.endTime, auditEndTime.width);
  entry += fitted(rec.duration, auditDuration.width);
  entry += fitted(rec.outcome, auditOutcome.width);
  entry += fitted(rec.object, auditObject.width);
  entry += fitted(rec.date, auditDate.width);
  return fitted(entry, auditRecLen);
}

AuditRecord auditSplit(const std::string& entry) {
  AuditRecord rec;
  rec.entryTag = field(entry, auditEntryTag);
  rec.subject = field(entry, auditSubject);
  rec.activity = field(entry, auditActivity);
  rec.startTime = field(entry, auditStartTime);
  rec.endTime = field(entry, auditEndTime);
  rec.duration = field(entry, auditDuration);
  rec.outcome = field(entry, auditOutcome);
  rec.object = field(entry, auditObject);
  rec.date = field(entry, auditDate);
  return rec;
}

std::string auditTime(const std::string& clockTime) { return clockTime.substr(0, 5); }

std::string auditDay(const std::string& clockDate) {
  if (clockDate.size() < 8) return clockDate;
  return clockDate.substr(0, 6) + clockDate.substr(clockDate.size() - 2);
}

std::string auditElapsed(const std::string& start, const std::string& end) {
  std::string result(8, ' ');
  ELAPSED(start, end, result);
  return result.substr(0, 5);
}

void auditAppend(const std::string& name, const std::string& entry, std::int16_t& err, int fullSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(fullSeconds);
  for (;;) {
    // The lock of the locking rule (support/files.h): never into a log that
    // the trim is replacing, never beside another run's entry. A missing
    // log is made, and never emptied when another run makes it first.
    std::int16_t handle = -1;
    FWAITLCK(name, accessReadWrite, -1, lockWaitSeconds, handle, err);
    if (err != 0) return;
    FAPPALL(handle, entry, err);
    if (err == 0) {
      std::int16_t flushed = 0;
      FSYNC(handle, flushed);
    }
    FCLOSE(handle);
    // A full disk may be a scrub filling it for a moment: try again for a
    // while, without holding the lock meanwhile.
    if (err != -1 || std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
}

std::string auditErrText(std::int16_t err) {
  switch (err) {
    case -1: return "the disk stayed full";
    case 5: return "access denied";
    case 33: return "another program kept it in use";
    default: return "DOS error " + std::to_string(err);
  }
}
