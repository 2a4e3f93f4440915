// The audit log AUDIT.ACT: a flat file of fixed 90-byte text entries, no
// header, no separators, no line ends. DUMMY appends to it; SWEEPER trims it.
#pragma once
#include <cstdint>
#include <string>

constexpr std::int16_t auditRecLen = 90;
constexpr const char* auditFileName = "AUDIT.ACT";

// Where each field lies in an entry (offsets from 0) and how wide it is.
struct AuditField {
  std::int16_t offset;
  std::int16_t width;
};
constexpr AuditField auditEntryTag{0, 4};
constexpr AuditField auditSubject{4, 25};
constexpr AuditField auditActivity{29, 15};
constexpr AuditField auditStartTime{44, 5};  // hh:mm
constexpr AuditField auditEndTime{49, 5};    // hh:mm
constexpr AuditField auditDuration{54, 5};   // hh:mm
constexpr AuditField auditOutcome{59, 10};
constexpr AuditField auditObject{69, 10};
constexpr AuditField auditDate{79, 8};    // mm-dd-yy
constexpr AuditField auditFiller{87, 3};  // blanks

// One entry, field by field. Values longer than their field are cut on the
// right, shorter ones padded with blanks.
struct AuditRecord {
  std::string entryTag;
  std::string subject;
  std::string activity;
  std::string startTime;
  std::string endTime;
  std::string duration;
  std::string outcome;
  std::string object;
  std::string date;
};

// The 90 bytes of an entry.
std::string auditEntry(const AuditRecord& rec);
// The fields of an entry (a short entry reads as if padded with blanks);
// values keep their padding.
AuditRecord auditSplit(const std::string& entry);

// Field values from the clock texts: "HH:MM:SS" -> "HH:MM", and
// "MM-DD-YYYY" -> "MM-DD-YY" (first six and last two characters).
std::string auditTime(const std::string& clockTime);
std::string auditDay(const std::string& clockDate);
// end - start of two "HH:MM:SS" texts, cut to "HH:MM".
std::string auditElapsed(const std::string& start, const std::string& end);

// Appends one entry to the file `name` (created when missing), all of it
// or nothing, at its end, under the file's lock. A full disk is tried again
// for up to fullSeconds. err := 0; -1 when the disk stayed full (nothing
// written); 33 when another program held the log for a minute; else the
// error code of the open or the write.
void auditAppend(const std::string& name, const std::string& entry, std::int16_t& err, int fullSeconds = 30);
// Words for the error code of auditAppend, for a line on standard error.
std::string auditErrText(std::int16_t err);
