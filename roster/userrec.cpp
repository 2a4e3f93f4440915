/*
 * Converts between the fixed 1089-byte USER.ACT record and a UserRecord, and reads and writes
 * records by position through a file handle. GETREC and PUTREC go field by field through the
 * offset table, with take trimming and put padding, and only the password also passes through
 * SCRAMBLE. Record positions count from 1, and readInRuns serves callers that scan the whole file
 * from its first byte.
 */
#include "roster/userrec.h"

#include <algorithm>

#include "support/files.h"
#include "support/text.h"

namespace {

// field := the bytes of f in buffer, trailing blanks dropped unless full.
void take(const std::string& buffer, UserField f, std::string& field, bool full) {
  // With full set the field keeps its whole width, blanks included; otherwise len shrinks past
  // trailing blanks, so an all-blank field comes out empty.
  std::size_t len = static_cast<std::size_t>(f.width);
  if (!full) {
    while (len > 0 && buffer[f.offset + len - 1] == ' ') --len;
  }
  field.assign(buffer, f.offset, len);
}

// Puts text into f, padded with blanks or cut to its width.
void put(std::string& buffer, UserField f, const std::string& text) {
  // Replacing n bytes by n bytes keeps the buffer length fixed; a 30-character name is cut to 25,
  // and a 10-character one leaves 15 bytes for the blank fill.
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(f.width));
  buffer.replace(f.offset, n, text, 0, n);
  std::fill_n(buffer.begin() + f.offset + n, f.width - n, ' ');
}

}  // namespace

void GETREC(const std::string& buffer, UserRecord& rec) {
  // The field reads below assume a full record, so a short read from the end of the file goes
  // through once more as a blank-padded copy.
  if (buffer.size() < static_cast<std::size_t>(userRecLen)) {
    std::string padded = buffer;
    padded.resize(userRecLen, ' ');
    GETREC(padded, rec);
    return;
  }
  take(buffer, ufName, rec.name, true);
  take(buffer, ufDepartment, rec.department, true);
  take(buffer, ufOwnPassword, rec.ownPassword, false);
  // Unscramble all 8 bytes before trimming: a scrambled byte may itself be a
  // blank, and trimming first would cut the password short.
  rec.password.assign(buffer, ufPassword.offset, ufPassword.width);
  SCRAMBLE(rec.password, passwordKey());
  while (!rec.password.empty() && rec.password.back() == ' ') rec.password.pop_back();
  take(buffer, ufLastChange, rec.lastChange, false);
  take(buffer, ufUserSince, rec.userSince, false);
  take(buffer, ufLastLogonTime, rec.lastLogonTime, false);
  take(buffer, ufLastLogonDate, rec.lastLogonDate, false);
  take(buffer, ufChangeWeeks, rec.changeWeeks, false);
  take(buffer, ufDeleteOnExpire, rec.deleteOnExpire, false);
  take(buffer, ufSecurityLevel, rec.securityLevel, false);
  take(buffer, ufLogonsMonth, rec.logonsMonth, false);
  take(buffer, ufLogonsYear, rec.logonsYear, false);
  take(buffer, ufBlockData, rec.blockData, true);
  take(buffer, ufRecordNumber, rec.recordNumber, true);
}

void PUTREC(const UserRecord& rec, std::int16_t recordNumber, std::string& buffer) {
  buffer.resize(userRecLen);
  put(buffer, ufName, rec.name);
  put(buffer, ufDepartment, rec.department);
  put(buffer, ufOwnPassword, rec.ownPassword);
  // put() pads the clear password to 8, which also drops its trailing
  // blanks' effect; then scramble the field in place.
  std::string password(ufPassword.width, ' ');
  put(password, UserField{0, ufPassword.width}, rec.password);
  SCRAMBLE(password, passwordKey());
  buffer.replace(ufPassword.offset, ufPassword.width, password);
  put(buffer, ufLastChange, rec.lastChange);
  put(buffer, ufUserSince, rec.userSince);
  put(buffer, ufLastLogonTime, rec.lastLogonTime);
  put(buffer, ufLastLogonDate, rec.lastLogonDate);
  put(buffer, ufChangeWeeks, rec.changeWeeks);
  put(buffer, ufDeleteOnExpire, rec.deleteOnExpire);
  put(buffer, ufSecurityLevel, rec.securityLevel);
  put(buffer, ufLogonsMonth, rec.logonsMonth);
  put(buffer, ufLogonsYear, rec.logonsYear);
  put(buffer, ufBlockData, rec.blockData);
  // The number comes from the argument, not from rec.recordNumber, so a record written at a new
  // place carries that place.
  PUTRECNO(buffer.data(), recordNumber);
}

void PUTRECNO(char* record, std::int16_t recordNumber) {
  // Digits only, no sign; five-digit numbers lose their last digit.
  char digits[8];
  int len = 0;
  // The magnitude is taken as an int so that -32768 negates without overflow; the do loop still
  // gives "0" for 0.
  int value = recordNumber < 0 ? -static_cast<int>(recordNumber) : recordNumber;
  do {
    digits[len++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  char* field = record + ufRecordNumber.offset;
  // Digits are left-aligned with blank fill: 12 becomes "12  ", while 32767 keeps only "3276".
  for (int i = 0; i < ufRecordNumber.width; ++i) field[i] = i < len ? digits[len - 1 - i] : ' ';
}

void DELREC(std::int16_t recordNumber, std::string& buffer) {
  UserRecord rec;
  // Every other field of the default record is empty, so PUTREC blank-fills it, and the password
  // scrambled is eight blanks.
  rec.name = deletedName;
  PUTREC(rec, recordNumber, buffer);
}

bool isDeletedRecord(std::string_view buffer) {
  // The whole 25-byte name field is compared, so a name that starts with DELETED but continues
  // with other text is not free.
  return buffer.size() >= deletedName.size() && buffer.substr(0, deletedName.size()) == deletedName;
}

bool isDeletedUser(const UserRecord& rec) { return rec.name == deletedName; }

std::int16_t USERCNT(std::int16_t handle) {
  const std::int64_t count = recordCount(FSIZE(handle), userRecLen);
  return static_cast<std::int16_t>(std::min<std::int64_t>(count, userRecMax));
}

void READREC(std::int16_t handle, std::int16_t n, std::string& buffer, std::int16_t& status) {
  // Blank-filled first because FREAD reads into the existing bytes and leaves the rest untouched
  // on a short read.
  buffer.assign(userRecLen, ' ');
  FSEEKREC(handle, userRecLen, n);
  std::int32_t count = 0;
  FREAD(handle, buffer, count, status);
}

void readInRuns(std::int16_t handle, std::int16_t count,
                const std::function<bool(std::int32_t, std::int32_t, const std::string&, std::int32_t, std::int16_t)>&
                    take) {
  constexpr std::int32_t run = 256;
  std::string buffer;
  FSEEKTO(handle, 1);
  for (std::int32_t done = 0; done < count;) {
    const std::int32_t want = std::min<std::int32_t>(run, count - done);
    // Refilled with blanks each round, since a short read keeps the old bytes; a last run of 3
    // records makes the buffer 3267 bytes.
    buffer.assign(static_cast<std::size_t>(want) * userRecLen, ' ');
    std::int32_t got = 0;
    std::int16_t status = 0;
    FREAD(handle, buffer, got, status);
    if (!take(done, want, buffer, got, status)) return;
    done += want;
  }
}

void WRITEREC(std::int16_t handle, std::int16_t n, const std::string& buffer, std::int16_t& status) {
  FSEEKREC(handle, userRecLen, n);
  std::int32_t count = 0;
  FWRITE(handle, buffer, count, status);
}

void OPENAPP(const std::string& name, std::int16_t& handle, std::int32_t& nextRecord, std::int16_t& err) {
  if (!FEXISTS(name)) {
    // Create only when still missing, so a file made meanwhile is never emptied.
    FMKNEW(name, 0, handle, err);
    nextRecord = 1;
    // Error 80 means the file appeared between the existence check and the create, and it is then
    // opened as an existing file; any other result, success included, returns here with nextRecord
    // 1.
    if (err != 80) return;
  }
  OPENUPD(name, handle, err);
  if (err != 0) return;
  // Integer division drops a partial trailing record: a 2200-byte file gives 2 + 1 = 3.
  nextRecord = static_cast<std::int32_t>(FSIZE(handle) / userRecLen + 1);
  FSEEKEND(handle);
}

void OPENUPD(const std::string& name, std::int16_t& handle, std::int16_t& err) {
  FOPEN(name, accessReadWrite, shareDenyNone, handle, err);
}
