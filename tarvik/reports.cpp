// tarvik users, audit and due: the records of USER.ACT and AUDIT.ACT as an
// aligned table for people, or as CSV or JSON Lines for scripts. Text is
// converted from the suite's code page to UTF-8; passwords never appear.
#include <cstdio>
#include <string>
#include <vector>

#include "dummy/audit.h"
#include "roster/pwdrule.h"
#include "roster/userrec.h"
#include "support/clock.h"
#include "support/files.h"
#include "support/host.h"
#include "support/text.h"
#include "tarvik/tarvik.h"

namespace {

// The columns of one listing, in output order; every Row must have one cell per column, in the
// same order.
struct Column {
  const char* key;    // CSV header and JSON name
  const char* title;  // table header
  bool number;        // a JSON number, right-aligned in the table
};
using Row = std::vector<std::string>;

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), that is, code points: "é" is
// two bytes but width 1.
std::size_t width(const std::string& utf8) {
  std::size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// A field is quoted when it holds a comma, quote, CR or LF, or begins or ends with a blank; quotes
// inside are doubled, so a"b becomes "a""b".
std::string csvField(const std::string& v) {
  if (v.find_first_of(",\"\r\n") == std::string::npos && (v.empty() || (v.front() != ' ' && v.back() != ' ')))
    return v;
  std::string out = "\"";
  for (char c : v) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string jsonString(const std::string& v) {
  std::string out = "\"";
  for (char c : v) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", b);
      out += esc;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// CSV always has its header line, even with no rows; JSON prints nothing for no rows; only the
// table prints the none text.
void print(const std::vector<Column>& cols, const std::vector<Row>& rows, Format format, const char* none) {
  std::string out;
  if (format == Format::Csv) {
    for (std::size_t i = 0; i < cols.size(); ++i) out += (i ? "," : "") + std::string(cols[i].key);
    out += '\n';
    for (const Row& r : rows) {
      for (std::size_t i = 0; i < cols.size(); ++i) out += (i ? "," : "") + csvField(r[i]);
      out += '\n';
    }
  } else if (format == Format::Json) {
    for (const Row& r : rows) {
      out += '{';
      for (std::size_t i = 0; i < cols.size(); ++i) {
        out += (i ? "," : "") + jsonString(cols[i].key) + ":";
        // A number column is written without quotes, so its cell must already be valid JSON; here
        // only the record or entry index is marked as a number.
        out += cols[i].number ? r[i] : jsonString(r[i]);
      }
      out += "}\n";
    }
  } else if (rows.empty()) {
    out = std::string(none) + "\n";
  } else {
    // Each column is as wide as the widest of its title and its cells, in code points, so the fill
    // below never goes negative.
    std::vector<std::size_t> w(cols.size());
    for (std::size_t i = 0; i < cols.size(); ++i) {
      w[i] = width(cols[i].title);
      for (const Row& r : rows) w[i] = std::max(w[i], width(r[i]));
    }
    auto line = [&](auto cell) {
      std::string text;
      for (std::size_t i = 0; i < cols.size(); ++i) {
        const std::string v = cell(i);
        const std::string fill(w[i] - width(v), ' ');
        if (i) text += "  ";
        text += cols[i].number ? fill + v : v + fill;
      }
      while (!text.empty() && text.back() == ' ') text.pop_back();
      out += text + '\n';
    };
    line([&](std::size_t i) { return std::string(cols[i].title); });
    for (const Row& r : rows) line([&](std::size_t i) { return r[i]; });
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
}

// A stored field for output: trailing blanks dropped, as UTF-8.
std::string shown(std::string v) {
  while (!v.empty() && (v.back() == ' ' || v.back() == '\0')) v.pop_back();
  return utf8Text(v);
}

// The whole records of a file of \TARVIK; a missing file has none. false
// when the file is there but cannot be read, or \TARVIK is missing.
bool records(const char* name, std::size_t length, std::vector<std::string>& out) {
  if (!suiteExists()) {
    std::fprintf(stderr, "tarvik: there is no %s; 'tarvik init' makes one\n", suitePath("").c_str());
    return false;
  }
  std::string bytes;
  std::int16_t err = 0;
  if (!readSuiteFile(name, bytes, err)) {
    // Error 2 (file not found) counts as an empty file; error 3 and the rest are failures.
    if (err == 2) return true;
    std::fprintf(stderr, "tarvik: cannot read %s (DOS error %d)\n", suitePath(name).c_str(), err);
    return false;
  }
  for (std::size_t at = 0; at + length <= bytes.size(); at += length) out.push_back(bytes.substr(at, length));
  // Leftover bytes are reported on standard error, but the whole records before them are still
  // listed.
  if (const std::size_t rest = bytes.size() % length)
    std::fprintf(stderr, "tarvik: %s ends in %zu bytes that are no whole record; they are not listed\n",
                 suitePath(name).c_str(), rest);
  return true;
}

// The order must match userRow cell for cell; the password has no column.
const std::vector<Column> userColumns = {
    {"record", "Rec", true},          {"recordNumber", "No.", false},     {"name", "Name", false},
    {"department", "Department", false}, {"ownPassword", "Own", false},   {"lastChange", "Changed", false},
    {"userSince", "Since", false},    {"lastLogonTime", "Logon", false},  {"lastLogonDate", "Logon day", false},
    {"changeWeeks", "Weeks", false},  {"deleteOnExpire", "Expire", false}, {"securityLevel", "Level", false},
    {"logonsMonth", "Month", false},  {"logonsYear", "Year", false},
};

Row userRow(std::size_t record, const UserRecord& u) {
  return {std::to_string(record), shown(u.recordNumber), shown(u.name),          shown(u.department),
          shown(u.ownPassword),   shown(u.lastChange),   shown(u.userSince),     shown(u.lastLogonTime),
          shown(u.lastLogonDate), shown(u.changeWeeks),  shown(u.deleteOnExpire), shown(u.securityLevel),
          shown(u.logonsMonth),   shown(u.logonsYear)};
}

// The users of USER.ACT that are not deleted, with their places.
bool users(std::vector<std::pair<std::size_t, UserRecord>>& out) {
  std::vector<std::string> recs;
  if (!records("USER.ACT", static_cast<std::size_t>(userRecLen), recs)) return false;
  for (std::size_t i = 0; i < recs.size(); ++i) {
    UserRecord u;
    GETREC(recs[i], u);
    // The password is overwritten with blanks, then emptied, before the record is kept.
    u.password.assign(u.password.size(), ' ');  // never kept longer than needed
    u.password.clear();
    // i + 1 is the record's place in the file, counted from 1, so deleted records leave gaps in
    // the Rec column.
    if (!isDeletedUser(u)) out.emplace_back(i + 1, u);
  }
  return true;
}

}  // namespace

// err comes from FOPEN, or from the first read that fails. The file is read in 1 MiB chunks until
// a read returns nothing or a negative status; the bytes of that last read are still appended.
bool readSuiteFile(const std::string& name, std::string& bytes, std::int16_t& err) {
  std::int16_t handle = -1;
  FOPEN(suitePath(name), accessRead, shareDenyNone, handle, err);
  if (err != 0) return false;
  bytes.clear();
  std::string chunk(1 << 20, '\0');
  for (;;) {
    std::int32_t count = 0;
    std::int16_t status = 0;
    FREAD(handle, chunk, count, status);
    // A positive status is a DOS error: the read bytes are dropped, and the function returns false
    // with err set.
    if (status > 0) {
      err = status;
      FCLOSE(handle);
      return false;
    }
    bytes.append(chunk, 0, static_cast<std::size_t>(count));
    if (status != 0 || count == 0) break;
  }
  FCLOSE(handle);
  return true;
}

// Returns 2 when the users cannot be read, 0 otherwise, even when no users are listed.
int LISTUSER(Format format) {
  std::vector<std::pair<std::size_t, UserRecord>> list;
  if (!users(list)) return 2;
  std::vector<Row> rows;
  for (const auto& [record, u] : list) rows.push_back(userRow(record, u));
  print(userColumns, rows, format, "No users.");
  return 0;
}

int LISTDUE(Format format) {
  std::vector<std::pair<std::size_t, UserRecord>> list;
  if (!users(list)) return 2;
  std::int16_t month = 0, day = 0, year = 0;
  // Today's date, split into month, day and year, is what passwordDue compares against.
  PARSDATE(month, day, year, dateText());
  const std::vector<Column> cols = {{"record", "Rec", true},
                                    {"name", "Name", false},
                                    {"department", "Department", false},
                                    {"lastChange", "Changed", false},
                                    {"changeWeeks", "Weeks", false}};
  std::vector<Row> rows;
  for (const auto& [record, u] : list) {
    if (!passwordDue(u, month, day, year)) continue;
    rows.push_back({std::to_string(record), shown(u.name), shown(u.department), shown(u.lastChange),
                    shown(u.changeWeeks)});
  }
  print(cols, rows, format, "No password change is due.");
  // Status 1 means at least one change is due, as the help text says, so a script can test for it.
  return rows.empty() ? 0 : 1;
}

int LISTAUDT(Format format) {
  std::vector<std::string> recs;
  if (!records(auditFileName, static_cast<std::size_t>(auditRecLen), recs)) return 2;
  const std::vector<Column> cols = {
      {"entry", "Entry", true},         {"entryTag", "Tag", false}, {"subject", "Subject", false},
      {"activity", "Activity", false},  {"startTime", "Start", false}, {"endTime", "End", false},
      {"duration", "Took", false},      {"outcome", "Outcome", false}, {"object", "Object", false},
      {"date", "Date", false},
  };
  std::vector<Row> rows;
  for (std::size_t i = 0; i < recs.size(); ++i) {
    // The entry number is the record's place in AUDIT.ACT, counted from 1.
    const AuditRecord a = auditSplit(recs[i]);
    rows.push_back({std::to_string(i + 1), shown(a.entryTag), shown(a.subject), shown(a.activity),
                    shown(a.startTime), shown(a.endTime), shown(a.duration), shown(a.outcome), shown(a.object),
                    shown(a.date)});
  }
  print(cols, rows, format, "The audit log is empty.");
  return 0;
}
