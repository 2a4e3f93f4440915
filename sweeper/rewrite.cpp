// Tasks 3 to 6: a data file is renamed to its temporary name, the records
// that survive go to a scratch file, the scratch file takes the data file's
// name and the temporary file is deleted. Whenever the run stops, the
// records are complete under one of the three names, and a data file is
// never created over records that exist only under the temporary name.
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
#include "support/text.h"
#include "sweeper/recio.h"
#include "sweeper/sweeper.h"

namespace {

struct FileNames {
  std::string data;     // the file's usual name
  std::string temp;     // where the old records wait during the rewrite
  std::string scratch;  // where the new file is written before it takes the usual name
};

// Reads `count` records from the open source (-1: there is none) and writes
// the survivors; answers 0 or the DOS code of a read that failed.
using Body = std::function<std::int16_t(std::int16_t source, std::int64_t count, RecordWriter& out)>;

std::string taskText(int task) { return "task " + std::to_string(task); }

// After a failed step: the old records go back under the usual name, and
// the note says what failed and where the records are.
void PUTBACK(int task, const FileNames& names, bool hadData, const std::string& failure) {
  std::int16_t err = 0;
  FRENAME(names.temp, names.data, err);
  std::string where;
  if (err != 0) {
    where = "the records are kept in " + names.temp + " (it could not take the name " + names.data + ": " +
            ERRTEXT(err) + ")";
  } else if (hadData) {
    where = names.data + " is as it was";
  } else {
    where = "the records of " + names.temp + " are back under " + names.data + ", not compacted";
  }
  NOTE(failure + "; " + taskText(task) + " stopped, " + where);
}

// recover: when only the temporary file exists, its records become the data
// file; when neither exists, an empty data file (plus what the body adds) is
// written. Without it, a missing data file ends the task untouched.
void REWRITE(int task, const FileNames& names, std::int64_t reclen, bool recover, const Body& body) {
  const bool haveData = FEXISTS(names.data) != 0;
  const bool haveTemp = FEXISTS(names.temp) != 0;
  if (haveData && haveTemp) {
    NOTE(names.temp + " is left from an interrupted run and " + names.data + " exists as well; " +
         taskText(task) + " stopped, both files left as they are");
    return;
  }
  if (!haveData && !recover) return;

  std::int16_t err = 0;
  if (haveData) {
    FRENAME(names.data, names.temp, err);
    if (err != 0) {
      NOTE(names.data + " cannot be renamed to " + names.temp + " (" + ERRTEXT(err) + "); " + taskText(task) +
           " stopped, nothing changed");
      return;
    }
  } else if (haveTemp) {
    NOTE(names.data + " is missing; its records are taken from " + names.temp + ", left by an interrupted run");
  }
  const bool haveSource = haveData || haveTemp;

  std::int16_t source = -1;
  std::int64_t count = 0;
  if (haveSource) {
    FOPEN(names.temp, accessReadWrite, shareDenyNone, source, err);
    if (err != 0) {
      PUTBACK(task, names, haveData, names.temp + " cannot be opened (" + ERRTEXT(err) + ")");
      return;
    }
    count = RECCOUNT(source, reclen);
  }

  std::int16_t target = -1;
  FCREATE(names.scratch, 0, target, err);
  if (err != 0) {
    if (source >= 0) FCLOSE(source);
    const std::string failure = names.scratch + " cannot be created (" + ERRTEXT(err) + ")";
    if (haveSource) {
      PUTBACK(task, names, haveData, failure);
    } else {
      NOTE(failure + "; " + taskText(task) + " stopped");
    }
    return;
  }
  RecordWriter out(target);
  const std::int16_t readErr = body(source, count, out);
  const bool written = readErr == 0 && out.error() == 0;
  FCLOSE(target);
  if (source >= 0) FCLOSE(source);
  if (!written) {
    FDELETE(names.scratch, err);
    const std::string failure = readErr != 0
                                    ? "reading " + names.temp + " failed (" + ERRTEXT(readErr) + ")"
                                    : "writing " + names.scratch + " failed (" + ERRTEXT(out.error()) + ")";
    if (haveSource) {
      PUTBACK(task, names, haveData, failure);
    } else {
      NOTE(failure + "; " + taskText(task) + " stopped");
    }
    return;
  }

  FRENAME(names.scratch, names.data, err);
  if (err != 0) {
    // Someone created the data file meanwhile; it must not be replaced.
    if (haveSource) {
      NOTE(names.data + " appeared during " + taskText(task) + "; the compacted records are in " + names.scratch +
           ", the old ones in " + names.temp);
    } else {
      FDELETE(names.scratch, err);
      NOTE(names.data + " appeared during " + taskText(task) + "; it is left as it is");
    }
    return;
  }
  if (haveSource) {
    FDELETE(names.temp, err);
    if (err != 0) NOTE(names.temp + " cannot be deleted (" + ERRTEXT(err) + ")");
  }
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
  REWRITE(3, {"USER.ACT", "USER.$$$", "USER.SW$"}, userRecLen, true,
          keepWhere(userRecLen, [](std::string_view rec) { return !isDeletedMark(rec.data()) && !blankName(rec); }));
}

void ACCTPACK() {
  REWRITE(5, {"ACCOUNT.DAT", "ACCOUNT.$$$", "ACCOUNT.SW$"}, accountRecLen, true,
          keepWhere(accountRecLen, [](std::string_view rec) { return !isDeletedMark(rec.data()); }));
}

void EMPLPACK() {
  // The department of every user record, deleted ones included, in file order.
  std::vector<std::string> departments;
  std::int16_t users = -1, err = 0;
  FOPEN("USER.ACT", accessReadWrite, shareDenyNone, users, err);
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
  REWRITE(4, {"EMPLOYEE.DAT", "EMPLOYEE.$$$", "EMPLOYEE.SW$"}, employeeRecLen, true,
          [&](std::int16_t source, std::int64_t count, RecordWriter& out) -> std::int16_t {
            // A user's department has a record when an employee record's first
            // characters match it letter for letter, whatever the case.
            std::unordered_set<std::string> covered;
            if (source >= 0) {
              RecordReader in(source, employeeRecLen, 1, count);
              std::string chunk;
              while (in.next(chunk)) {
                KEEPRECS(chunk, employeeRecLen, [&](std::string_view rec) {
                  if (isDeletedMark(rec.data())) return false;
                  covered.insert(upper(std::string(rec.substr(0, width))));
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
  const FileNames names{auditFileName, "AUDIT.$$$", "AUDIT.SW$"};
  std::int64_t entries = 0;
  if (FEXISTS(names.data)) {
    std::int16_t handle = -1, err = 0;
    FOPEN(names.data, accessReadWrite, shareDenyNone, handle, err);
    if (err != 0) {
      NOTE(names.data + " cannot be opened (" + ERRTEXT(err) + "); task 6 left it as it is");
      return;
    }
    entries = RECCOUNT(handle, auditRecLen);
    FCLOSE(handle);
  }
  if (entries <= auditKeep) {
    if (FEXISTS(names.temp)) {
      NOTE(names.temp + " is left from an interrupted run; task 6 leaves it alone");
    }
    return;
  }
  REWRITE(6, names, auditRecLen, false, [](std::int16_t source, std::int64_t count, RecordWriter& out) -> std::int16_t {
    // Entries count - 4000 to count: the newest 4001.
    const std::int64_t first = std::max<std::int64_t>(1, count - auditKeep);
    RecordReader in(source, auditRecLen, first, count - first + 1);
    std::string chunk;
    while (in.next(chunk)) {
      if (!out.write(chunk)) return 0;
    }
    return in.error();
  });
}
