// Adding a user.
#include "roster/roster.h"
#include "support/clock.h"
#include "support/drives.h"
#include "support/files.h"

std::string storedToday() {
  const std::string d = dateText();  // MM-DD-YYYY
  return d.substr(0, 6) + d.substr(8, 2);
}

namespace {

// Says why USER.ACT of size bytes takes no new record; false then.
bool appendFits(std::int64_t size) {
  if (size % userRecLen != 0) {
    // Appending at the torn end would shift every later record.
    USERMSG("USER.ACT ends in a torn record; nothing was added.",
            "Its length is not a whole number of 1089-byte records; roster '*4' or SWEEPER task 3 repairs it.");
    return false;
  }
  if (size / userRecLen >= userRecMax) {
    // A further record number would not fit the 16-bit counters.
    USERMSG("USER.ACT is full (32767 users); nothing was added.", "");
    return false;
  }
  return true;
}

// The state of an existing USER.ACT before the operator types in vain.
bool appendPossible() {
  std::int16_t handle = 0, err = 0;
  FOPEN(tarvikPath("USER.ACT"), accessRead, shareDenyNone, handle, err);
  if (err != 0) return true;  // missing: made at the end
  const std::int64_t size = FSIZE(handle);
  FCLOSE(handle);
  return appendFits(size);
}

}  // namespace

void ADDUSER() {
  PAINTBG();
  if (!appendPossible()) return;
  userRec = UserRecord{};
  if (sysConfig.generatePasswords == 1) GENPWD(userRec.password);
  userRec.ownPassword = "N";
  userRec.lastChange = "New User";
  userRec.userSince = storedToday();
  userRec.changeWeeks = "12";
  userRec.deleteOnExpire = "N";
  userRec.securityLevel = "6";
  userRec.logonsMonth = "0000";
  userRec.logonsYear = "0000";
  userRec.lastLogonTime = "00:00";
  userRec.lastLogonDate = "00/00/00";
  USERSCRN();
  userRec.lastChange = storedToday();

  std::int16_t err = 0;
  SETDIR("\\TARVIK", err);
  // Locked from counting the records to the end of the write: two adds get
  // two numbers, and a compaction waits for the new record or comes first.
  FOPENLCK("USER.ACT", accessReadWrite, -1, 1, userHandle, err);
  if (err != 0) {
    userHandle = 0;
    USERMSG("USER.ACT cannot be opened; nothing was added.", "(DOS error " + std::to_string(err) + ")");
    return;
  }
  const std::int64_t size = FSIZE(userHandle);
  if (!appendFits(size)) {
    FCLOSE(userHandle);
    userHandle = 0;
    return;
  }
  const auto number = static_cast<std::int16_t>(size / userRecLen + 1);
  const std::string numberText = size == 0 ? "1" : " " + std::to_string(number);
  userRec.userSince = storedToday();
  std::string buffer;
  PUTREC(userRec, number, buffer);
  FSEEKEND(userHandle);
  std::int32_t count = 0;
  std::int16_t status = 0;
  FWRITE(userHandle, buffer, count, status);
  if (status == 0) FSYNC(userHandle, status);
  if (status != 0) {
    // Never leave part of a record at the end: it would shift every later one.
    std::int16_t ignored = 0;
    FTRUNC(userHandle, size, ignored);
    FCLOSE(userHandle);
    userHandle = 0;
    USERMSG("USER.ACT could not be written; nothing was added.", "(DOS error " + std::to_string(status) + ")");
    return;
  }
  SETDRIVE(homeDrive);
  FCLOSE(userHandle);
  userHandle = 0;
  RUNBLOCK("BLOCK 4   " + numberText);
}
