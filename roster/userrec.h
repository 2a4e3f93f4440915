// USER.ACT: one fixed-length text record per user account, no header, no
// separators. Shared by ROSTER and SWEEPER.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

constexpr std::int16_t userRecLen = 1089;
// The 16-bit record counters limit the file to this many records.
constexpr std::int16_t userRecMax = 32767;

// Field offsets (from 0) and widths within a record.
struct UserField {
  std::int16_t offset;
  std::int16_t width;
};
constexpr UserField ufName{0, 25};
constexpr UserField ufDepartment{25, 10};
constexpr UserField ufOwnPassword{35, 1};
constexpr UserField ufPassword{36, 8};
constexpr UserField ufLastChange{44, 8};
constexpr UserField ufUserSince{52, 8};
constexpr UserField ufLastLogonTime{60, 5};
constexpr UserField ufLastLogonDate{65, 8};
constexpr UserField ufChangeWeeks{73, 2};
constexpr UserField ufDeleteOnExpire{75, 1};
constexpr UserField ufSecurityLevel{76, 1};
constexpr UserField ufLogonsMonth{77, 4};
constexpr UserField ufLogonsYear{81, 4};
constexpr UserField ufBlockData{85, 1000};
constexpr UserField ufRecordNumber{1085, 4};

// A deleted (free) record: name is exactly "DELETED" and 18 blanks.
constexpr std::string_view deletedName = "DELETED                  ";
// The mark other programs of the suite look for in the first characters.
constexpr std::string_view deletedMark = "DELETED";

// The fields of one record. password is the clear text; the file holds it
// scrambled. name, department and blockData keep their full width after
// GETREC; the other fields lose their trailing blanks.
struct UserRecord {
  std::string name;
  std::string department;
  std::string ownPassword;
  std::string password;
  std::string lastChange;
  std::string userSince;
  std::string lastLogonTime;
  std::string lastLogonDate;
  std::string changeWeeks;
  std::string deleteOnExpire;
  std::string securityLevel;
  std::string logonsMonth;
  std::string logonsYear;
  std::string blockData;
  std::string recordNumber;  // the 4 stored characters
};

// Splits a record into its fields. A buffer shorter than a record reads as
// if padded with blanks.
void GETREC(const std::string& buffer, UserRecord& rec);
// Builds the 1089-byte record: every field padded with blanks or cut to its
// width, the password scrambled, recordNumber's digits in the last 4 bytes.
void PUTREC(const UserRecord& rec, std::int16_t recordNumber, std::string& buffer);
// Writes the digits of recordNumber, blank-padded or cut to 4, into the
// recordNumber field of the record that starts at record[0].
void PUTRECNO(char* record, std::int16_t recordNumber);
// The record DELUSER leaves: the deletion marker, blanks, 8 scrambled blanks
// as password and the record's own number.
void DELREC(std::int16_t recordNumber, std::string& buffer);

// True when the name field of the record (or of the fields) is the marker.
bool isDeletedRecord(std::string_view buffer);
bool isDeletedUser(const UserRecord& rec);

// The file by handle. Records count from 1.
// Records in the file: length / 1089, rounded, halves to even; at most
// 32767, as far as the 16-bit counters reach.
std::int16_t USERCNT(std::int16_t handle);
// Reads record n into buffer (resized to one record); status 0 only when
// all 1089 bytes came, -1 for a short read, else the error code.
void READREC(std::int16_t handle, std::int16_t n, std::string& buffer, std::int16_t& status);
// Reads records 1..count from the start, whole runs of up to 256 at a time,
// and hands each run to take(done, want, buffer, got, status): the run holds
// records done+1..done+want, buffer is want records of blanks overlaid with
// what FREAD gave, got and status are FREAD's. Stops early when take says false.
void readInRuns(std::int16_t handle, std::int16_t count,
                const std::function<bool(std::int32_t done, std::int32_t want, const std::string& buffer,
                                         std::int32_t got, std::int16_t status)>& take);
// Writes the record at position n.
void WRITEREC(std::int16_t handle, std::int16_t n, const std::string& buffer, std::int16_t& status);
// Opens name for a new record at its end, creating it (attribute 0) when it
// does not exist. nextRecord := length / 1089 with the fraction dropped,
// plus 1 (wider than 16 bits so a full file shows as such).
void OPENAPP(const std::string& name, std::int16_t& handle, std::int32_t& nextRecord, std::int16_t& err);
// Opens an existing file for update, deny none.
void OPENUPD(const std::string& name, std::int16_t& handle, std::int16_t& err);
