// The user list, editing and deleting users.
#include <cstdio>
#include <cstring>
#include <vector>

#include "roster/roster.h"
#include "support/drives.h"
#include "support/files.h"
#include "support/screen.h"
#include "support/text.h"
#include "ui/ui.h"

UserRecord userRec;
std::int16_t userHandle = 0;
std::int16_t chosenRecord = 0;
std::string chosenText, chosenEntry, chosenBuffer;

namespace {

const char* const userFileError = "Error in USER file.";

// The list entry of record n: its number in 7 columns, name and department
// with each word capitalised.
std::string listEntry(std::int32_t n, const char* record) {
  char number[16];
  std::snprintf(number, sizeof number, "%7d", static_cast<int>(n));
  std::string name(record + ufName.offset, static_cast<std::size_t>(ufName.width));
  std::string department(record + ufDepartment.offset, static_cast<std::size_t>(ufDepartment.width));
  PROPCASE(name);
  PROPCASE(department);
  return std::string(number) + "  " + name + "  " + department;
}

std::int16_t leadingNumber(const std::string& text) {
  long value = 0;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000) value = value * 10 + (text[i++] - '0');
  return static_cast<std::int16_t>(value > 32767 ? 0 : value);
}

// Bytes 0..1084: all of a record but its number, which a compaction may
// leave as the old position.
bool sameUser(const std::string& a, const std::string& b) {
  return a.size() >= static_cast<std::size_t>(ufRecordNumber.offset) &&
         b.size() >= static_cast<std::size_t>(ufRecordNumber.offset) &&
         std::memcmp(a.data(), b.data(), static_cast<std::size_t>(ufRecordNumber.offset)) == 0;
}

// Where the chosen user's record is now, under the lock: its old place when
// it is still there, else (after a compaction moved it) the one record that
// holds the same user. 0 when it is gone or changed. found := the record
// as it stands there.
std::int16_t findChosen(std::string& found) {
  std::string buffer;
  std::int16_t status = 0;
  READREC(userHandle, chosenRecord, buffer, status);
  if (status == 0 && sameUser(buffer, chosenBuffer)) {
    found = buffer;
    return chosenRecord;
  }
  // Searched a run of records at a time: the lock is held meanwhile.
  std::int16_t place = 0;
  bool twice = false;
  readInRuns(userHandle, USERCNT(userHandle),
             [&](std::int32_t done, std::int32_t want, const std::string& run, std::int32_t got, std::int16_t read) {
               const std::int32_t whole = read == 0 || read == -1 ? got / userRecLen : 0;
               for (std::int32_t i = 0; i < whole; ++i) {
                 const std::string record = run.substr(static_cast<std::size_t>(i) * userRecLen, userRecLen);
                 if (!sameUser(record, chosenBuffer)) continue;
                 if (place != 0) {
                   twice = true;  // two alike: no telling which
                   return false;
                 }
                 place = static_cast<std::int16_t>(done + i + 1);
                 found = record;
               }
               return whole >= want;
             });
  return twice ? 0 : place;
}

// Writes the record built by make(n) in the chosen user's place, holding
// the lock from finding the place to the end of the write. The place
// becomes chosenRecord. False, after saying why, when nothing was written.
template <typename Make>
bool writeChosen(Make make) {
  const std::string path = tarvikPath("USER.ACT");
  std::int16_t err = 0, same = 0;
  FLOCK(userHandle, 1, err);
  if (err == 0) FSAME(userHandle, path, same);
  if (err != 0 || same == 0) {
    // Replaced by a compaction meanwhile: the records are in the new file.
    FCLOSE(userHandle);
    userHandle = 0;
    FOPENLCK(path, accessReadWrite, 0, 1, userHandle, err);
    if (err != 0) {
      userHandle = 0;
      USERMSG("USER.ACT cannot be opened; nothing was saved.", "(DOS error " + std::to_string(err) + ")");
      return false;
    }
  }
  std::string old;
  const std::int16_t place = findChosen(old);
  if (place == 0) {
    FUNLOCK(userHandle, err);
    USERMSG("The user changed in USER.ACT meanwhile; nothing was saved.",
            "(record " + std::to_string(chosenRecord) + " was changed or removed by another program)");
    return false;
  }
  std::string buffer;
  make(place, buffer);
  std::int16_t status = 0;
  WRITEREC(userHandle, place, buffer, status);
  if (status == 0) FSYNC(userHandle, status);
  if (status != 0) {
    // Part of a record written is a record mixed of two: put the old one back.
    std::int16_t ignored = 0;
    WRITEREC(userHandle, place, old, ignored);
  }
  FUNLOCK(userHandle, err);
  if (status != 0) {
    USERMSG("USER.ACT could not be written; nothing was saved.", "(DOS error " + std::to_string(status) + ")");
    return false;
  }
  chosenRecord = place;
  chosenText = std::to_string(place);
  return true;
}

}  // namespace

bool PICKUSER() {
  chosenText.clear();
  chosenEntry.clear();
  chosenRecord = 0;
  std::int16_t err = 0;
  // Locked while the records are counted and read, so the list is one
  // state of the file, never half a compaction.
  FOPENLCK(tarvikPath("USER.ACT"), accessReadWrite, 0, 1, userHandle, err);
  if (err != 0) {
    userHandle = 0;
    std::fprintf(stderr, "ROSTER: %s cannot be opened (DOS error %d).\n", tarvikPath("USER.ACT").c_str(), err);
    std::fflush(stderr);
    FILEERR(userFileError);
  }
  const std::int16_t count = USERCNT(userHandle);

  std::vector<std::string> list(1);
  readInRuns(userHandle, count,
             [&](std::int32_t done, std::int32_t want, const std::string& buffer, std::int32_t, std::int16_t status) {
               if (status != 0) FILEERR(userFileError);
               for (std::int32_t i = 0; i < want; ++i) {
                 const char* record = buffer.data() + static_cast<std::size_t>(i) * userRecLen;
                 if (isDeletedRecord(std::string_view(record, static_cast<std::size_t>(userRecLen)))) continue;
                 list.push_back(listEntry(done + i + 1, record));
               }
               return true;
             });
  FUNLOCK(userHandle, err);

  const std::int16_t fast = sysConfig.fastVideo;
  const std::string blanks(80, ' ');
  PRINTAT(blanks, 1, 1, barAttr, 0, fast);
  PRINTAT(blanks, 2, 1, barAttr, 0, fast);
  PRINTAT(functionCode == 2 ? "  Edit User" : "  Delete User", 1, 1, barAttr, 0, fast);
  PRINTAT(blanks, 24, 1, barAttr, 0, fast);
  if (list.size() < 2) return false;

  PRINTAT("  Total number of records in catagory " + std::to_string(list.size() - 1) + ".", 24, 1, barAttr, 0, fast);
  PRINTAT("  Use the \x18 and \x19 keys to move UP and DOWN  HOME = Top and END = Last Record.   ", 25, 1, barAttr, 0,
          fast);
  std::string chosen, title = "Select user";
  std::int16_t style = 1, explode = 300, shadow = 0;
  SCROLWIN(list, chosen, 4, 18, 22, style, windowAttr, textAttr, highlightAttr, sysConfig.textFg, title, explode,
           shadow, 0, 0, fast);
  if (chosen.empty()) return false;

  chosenRecord = leadingNumber(chosen.substr(0, 8));
  std::int16_t status = 0;
  READREC(userHandle, chosenRecord, chosenBuffer, status);
  if (status != 0) FILEERR(userFileError);
  chosenEntry = chosen;
  chosenText = std::to_string(chosenRecord);
  return true;
}

namespace {

void closeUsers() {
  if (userHandle != 0) FCLOSE(userHandle);
  userHandle = 0;
}

// The background, the list and the chosen user's screen; false, with the
// file closed, when no user was chosen.
bool showChosen() {
  PAINTBG();
  if (!PICKUSER()) {
    closeUsers();
    return false;
  }
  GETREC(chosenBuffer, userRec);
  USERSCRN();
  return true;
}

}  // namespace

void EDITUSER() {
  if (!showChosen()) return;
  userRec.lastChange = storedToday();
  if (!writeChosen([](std::int16_t n, std::string& buffer) { PUTREC(userRec, n, buffer); })) {
    closeUsers();
    return;
  }
  SETDRIVE(homeDrive);
  FCLOSE(userHandle);
  userHandle = 0;
  RUNBLOCK("BLOCK 4     " + chosenText);
}

void DELUSER() {
  if (!showChosen()) return;
  std::string who = chosenEntry.size() > 4 ? chosenEntry.substr(4, 25) : std::string();
  while (!who.empty() && who.back() == ' ') who.pop_back();
  std::string keys = "YyNy", answer;
  STATMSG("Delete `" + who + " '  Y or N", keys, answer, 12, textAttr, textAttr, 18, 0, sysConfig.fastVideo);
  if (answer == "Y") writeChosen([](std::int16_t n, std::string& buffer) { DELREC(n, buffer); });
  closeUsers();
}
