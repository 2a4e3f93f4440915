// Tasks 3 to 6: a data file is rewritten under the locking rule of
// support/files.h. The old file keeps its usual name (and its temporary
// name as a second one) while the records that survive go to a new file;
// the new file, flushed, takes the usual name in one step and only then
// does the old one go. Whenever the run stops, the usual name holds a whole
// file, and the next run tidies what a killed one left.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "dummy/audit.h"
#include "roster/userrec.h"
#include "support/files.h"
#include "support/rewrite.h"
#include "support/text.h"
#include "sweeper/recio.h"
#include "sweeper/sweeper.h"

namespace {

struct FileNames {
  std::string data;                 // the file's usual name
  std::string temp;                 // where the old records wait during the rewrite
  std::vector<std::string> others;  // what other programs call it while they rewrite it
};

// Reads `count` records from the open source and writes the survivors;
// answers 0 or the DOS code of a read that failed.
using Body = std::function<std::int16_t(std::int16_t source, std::int64_t count, RecordWriter& out)>;
// Whether a file of `count` records needs the rewrite at all.
using Needed = std::function<bool(std::int64_t count)>;

std::string taskText(int task) { return "task " + std::to_string(task); }

// create: a missing data file (and no temporary file to take it from) is
// made empty and gets what the body adds; otherwise the task ends untouched.
void REWRITE(int task, const FileNames& names, std::int64_t reclen, bool create, const Body& body,
             const Needed& needed = {}) {
  Rewrite rw({names.data, names.temp, names.others}, NOTE, taskText(task) + " stopped");
  Rewrite::Result locked = rw.LOCK();
  if (locked == Rewrite::missing) {
    if (rw.RESTORE()) {
      locked = rw.LOCK();
    } else {
      std::vector<std::string> left;
      for (const std::string& t : names.others) if (FEXISTS(t)) left.push_back(t);
      if (FEXISTS(names.temp)) left.push_back(names.temp);
      if (!left.empty()) {
        std::string which;
        for (const std::string& t : left) which += (which.empty() ? "" : " and ") + t;
        NOTE(names.data + " is missing, and " + which + (left.size() == 1 ? " is" : " are") +
             " left from an interrupted run; " + taskText(task) + " stopped, the files are left as they are. Rename " +
             "the one that holds every record to " + names.data + " and run the task again");
        return;
      }
      if (!create) return;
      locked = rw.LOCK(true);
    }
  }
  if (locked != Rewrite::ok || !rw.TIDY()) return;

  const std::int64_t size = FSIZE(rw.source());
  const std::int64_t count = recordCount(size, reclen);
  if (needed && !needed(count)) return;
  if (!rw.PREPARE()) return;
  RecordWriter out(rw.target());
  const std::int16_t readErr = body(rw.source(), count, out);
  if (readErr != 0 || out.error() != 0) {
    rw.ABANDON();
    NOTE((readErr != 0 ? "reading " + names.data + " failed (" + ERRTEXT(readErr) + ")"
                       : "writing the new " + names.data + " failed (" + ERRTEXT(out.error()) + ")") +
         "; " + taskText(task) + " stopped, " + names.data + " is as it was");
    return;
  }
  if (!rw.COMMIT()) return;
  PARTNOTE(names.data, size, reclen);
}

bool blankName(std::string_view rec) {
  const auto name = rec.substr(static_cast<std::size_t>(ufName.offset), static_cast<std::size_t>(ufName.width));
  return std::all_of(name.begin(), name.end(), [](char c) { return c == ' '; });
}

// Copies every record the rule keeps.
template <class Keep>
Body keepWhere(std::int64_t reclen, Keep keep) {
  return [reclen, keep](std::int16_t source, std::int64_t count, RecordWriter& out) -> std::int16_t {
    if (source < 0) return 0;
    RecordReader in(source, reclen, 1, count);
    std::string chunk;
    while (in.next(chunk)) {
      KEEPRECS(chunk, static_cast<std::size_t>(reclen), keep);
      if (!out.write(chunk)) return 0;
    }
    return in.error();
  };
}

std::string upper(std::string text) {
  UPCASE(text);
  return text;
}

}  // namespace

void NOTE(const std::string& text) {
  std::fprintf(stderr, "SWEEPER: %s.\n", text.c_str());
  std::fflush(stderr);
}

bool isDeletedMark(const char* record) { return std::memcmp(record, deletedMark.data(), deletedMark.size()) == 0; }

void USERPACK() {
  REWRITE(3, {"USER.ACT", "USER.$$$", {"USER.BAK"}}, userRecLen, true,
          keepWhere(userRecLen, [](std::string_view rec) { return !isDeletedMark(rec.data()) && !blankName(rec); }));
}

void ACCTPACK() {
  REWRITE(5, {"ACCOUNT.DAT", "ACCOUNT.$$$", {}}, accountRecLen, true,
          keepWhere(accountRecLen, [](std::string_view rec) { return !isDeletedMark(rec.data()); }));
}

void EMPLPACK() {
  // The department of every user record, deleted ones included, in file order.
  std::vector<std::string> departments;
  std::int16_t users = -1, err = 0;
  // Read under a shared lock: a compaction of it is never seen half way.
  FWAITLCK("USER.ACT", accessRead, 0, 60, users, err);
  if (err != 0) {
    NOTE("USER.ACT cannot be opened (" + ERRTEXT(err) +
         "); EMPLOYEE.DAT is compacted without adding department records");
  } else {
    RecordReader in(users, userRecLen, 1, RECCOUNT(users, userRecLen));
    std::string chunk;
    while (in.next(chunk)) {
      for (std::size_t at = 0; at < chunk.size(); at += userRecLen) {
        departments.emplace_back(chunk, at + static_cast<std::size_t>(ufDepartment.offset),
                                 static_cast<std::size_t>(ufDepartment.width));
      }
    }
    FCLOSE(users);
    if (in.error() != 0) {
      NOTE("reading USER.ACT failed (" + ERRTEXT(in.error()) + "); task 4 stopped, nothing changed");
      return;
    }
  }

  const auto width = static_cast<std::size_t>(ufDepartment.width);
  REWRITE(4, {"EMPLOYEE.DAT", "EMPLOYEE.$$$", {}}, employeeRecLen, true,
          [&](std::int16_t source, std::int64_t count, RecordWriter& out) -> std::int16_t {
            // A user's department has a record when an employee record's first
            // characters match it letter for letter, whatever the case.
            std::unordered_set<std::string> covered;
            if (source >= 0) {
              RecordReader in(source, employeeRecLen, 1, count);
              std::string chunk, last;
              while (in.next(chunk)) {
                KEEPRECS(chunk, employeeRecLen, [&](std::string_view rec) {
                  if (isDeletedMark(rec.data())) return false;
                  // Records of one department tend to come together.
                  const std::string_view dept = rec.substr(0, width);
                  if (dept != last) {
                    last.assign(dept);
                    covered.insert(upper(last));
                  }
                  return true;
                });
                if (!out.write(chunk)) return 0;
              }
              if (in.error() != 0) return in.error();
            }
            // A department added here covers only itself as written.
            std::unordered_set<std::string> added;
            std::string records;
            const std::string fill(static_cast<std::size_t>(employeeRecLen) - width, ' ');
            for (const std::string& dept : departments) {
              if (covered.contains(upper(dept)) || added.contains(dept)) continue;
              records += dept + fill;
              added.insert(dept);
            }
            out.write(records);
            return 0;
          });
}

void AUDITCUT() {
  REWRITE(
      6, {auditFileName, "AUDIT.$$$", {}}, auditRecLen, false,
      [](std::int16_t source, std::int64_t count, RecordWriter& out) -> std::int16_t {
        // Entries count - 4000 to count: the newest 4001.
        const std::int64_t first = std::max<std::int64_t>(1, count - auditKeep);
        RecordReader in(source, auditRecLen, first, count - first + 1);
        std::string chunk;
        while (in.next(chunk)) {
          if (!out.write(chunk)) return 0;
        }
        return in.error();
      },
      [](std::int64_t count) { return count > auditKeep; });
}

void PARTNOTE(const std::string& name, std::int64_t size, std::int64_t reclen) {
  const std::int64_t part = size % reclen;
  if (part == 0) return;
  if (recordCount(size, reclen) > size / reclen) {
    NOTE("the last record of " + name + " was only " + std::to_string(part) + " of " + std::to_string(reclen) +
         " bytes long; it was filled up with blanks");
  } else {
    NOTE("the last " + std::to_string(part) + " bytes of " + name + ", less than half a record of " +
         std::to_string(reclen) + ", were left out");
  }
}
