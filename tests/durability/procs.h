// Programs started in the background (also under strace), the suite's
// files as the tests build them, and the jobs that rewrite them.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/sweeper/fixture.h"

namespace durable {

namespace fs = std::filesystem;
using sweepertest::Drive;

// The full count of a loop when TARVIK_STRESS is set, a small sample otherwise.
inline int rounds(int sample, int full) { return std::getenv("TARVIK_STRESS") ? full : sample; }

inline bool haveStrace() { return std::system("strace -V >/dev/null 2>&1") == 0; }

// A program running in the background with a clean environment; its
// standard error goes to a file.
class Child {
 public:
  Child(std::vector<std::string> argv, const std::map<std::string, std::string>& extraEnv, const fs::path& cwd) {
    std::map<std::string, std::string> env;
    for (const char* keep : {"HOME", "PATH", "LANG", "TMPDIR"}) {
      if (const char* v = std::getenv(keep)) env[keep] = v;
    }
    env["TARVIK_KEYS"] = "";
    for (const auto& [k, v] : extraEnv) env[k] = v;
    // The leak checker of a sanitizer build refuses to run under a tracer.
    if (argv[0] == "strace") env["ASAN_OPTIONS"] = "detect_leaks=0";
    harness::Spawn s;
    s.argv = std::move(argv);
    s.env = harness::envList(env);
    s.cwd = cwd;
    s.in = s.out = "/dev/null";
    s.err = errFile();
    s.newSession = true;
    pid_ = harness::spawn(s);
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      wait();
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Exit status, or 128 + signal.
  int wait() {
    if (pid_ > 0) {
      status_ = harness::waitFor(pid_);
      pid_ = -1;
    }
    return status_;
  }
  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    status_ = harness::exitStatus(status);
    pid_ = -1;
    return false;
  }
  std::string err() const { return harness::readFile(errFile()); }

 private:
  fs::path errFile() const { return scratch_ / "stderr"; }
  harness::TempDir scratch_;
  pid_t pid_ = -1;
  int status_ = -1;
};

inline std::map<std::string, std::string> suiteEnv(const Drive& d) {
  return {{"TARVIK_DRIVES", "C=" + d.root().string()},
          {"DOSPATH", "C:\\DOS;C:\\TARVIK"},
          {"COMSPEC", "C:\\DUMMY.COM"},
          {"TARVIK_DATE", "03-01-1994"},
          {"TARVIK_TIME", "10:59:59"},
          {"TARVIK_KEYS", "x"}};
}

// argv of a program of the suite, optionally after a prefix (strace ...).
inline std::vector<std::string> command(const std::string& program, const std::string& tail,
                                        std::vector<std::string> prefix = {}) {
  prefix.push_back(harness::binary(program).string());
  if (!tail.empty()) prefix.push_back(tail);
  return prefix;
}

// Every entry of \TARVIK and \TARVIK\MAIL, hidden ones included, sorted.
inline std::vector<std::string> entries(const Drive& d) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(d.dir())) {
    out.push_back(fs::relative(e.path(), d.dir()).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Contents, modes and attributes of the data files (TARVIK.V4, whose
// attributes every program sets, left out).
inline std::map<std::string, std::string> dataFiles(const Drive& d) {
  auto all = d.snapshot();
  all.erase("TARVIK/TARVIK.V4");
  return all;
}

// The entry DUMMY writes at 10:59:59 on 1 March 1994.
inline const std::string dummyEntry =
    "    SYSTEM ERROR             Shell Access   10:5910:5900:00Attempted DOS Shell 03-01-94   ";

// A compaction job: the files it starts from, the states a kill may leave
// under the usual names, and what the next run must end with.
struct Job {
  std::string name;
  std::string program, tail;
  std::map<std::string, std::string> before;                    // relative to \TARVIK
  std::vector<std::map<std::string, std::string>> whole;        // acceptable contents after a kill
  std::map<std::string, std::string> after;                     // after the recovering run
  std::string temp;  // the temporary name that appears once the job holds its lock
  std::function<std::string(const std::string&)> normal = [](const std::string& s) { return s; };
};

// User records, every third deleted.
inline std::string users(int count) {
  std::string file;
  for (int k = 1; k <= count; ++k) {
    file += sweepertest::userRecord(k % 3 == 0 ? "DELETED" : "USER " + std::to_string(k), "SALES", k);
  }
  return file;
}

// What ROSTER's compaction makes of a user file: deleted records go, every
// kept record carries its old position.
inline std::string rosterPacked(const std::string& file) {
  std::string out;
  for (std::size_t at = 0, pos = 1; at + 1089 <= file.size(); at += 1089, ++pos) {
    std::string r = file.substr(at, 1089);
    if (r.compare(0, 25, harness::pad("DELETED", 25)) == 0) continue;
    r.replace(1085, 4, harness::pad(std::to_string(pos), 4));
    out += r;
  }
  return out;
}
// What SWEEPER's task 3 makes of it: deleted and nameless records go, the
// rest unchanged.
inline std::string sweeperPacked(const std::string& file) {
  std::string out;
  for (std::size_t at = 0; at + 1089 <= file.size(); at += 1089) {
    const std::string r = file.substr(at, 1089);
    if (r.compare(0, 7, "DELETED") == 0 || r.compare(0, 25, std::string(25, ' ')) == 0) continue;
    out += r;
  }
  return out;
}
inline std::string withoutNumbers(std::string file) {
  for (std::size_t at = 1085; at + 4 <= file.size(); at += 1089) file.replace(at, 4, "    ");
  return file;
}

inline std::vector<Job> jobs() {
  std::vector<Job> out;
  const std::string u = users(6000);
  {
    Job j{"roster *4", "roster", "*4", {{"USER.ACT", u}}, {{{"USER.ACT", u}}, {{"USER.ACT", rosterPacked(u)}}},
          {{"USER.ACT", rosterPacked(u)}}, "USER.BAK"};
    // A run that finished before the kill leaves the next one to renumber.
    j.normal = withoutNumbers;
    out.push_back(j);
  }
  out.push_back(Job{"sweeper *3", "sweeper", "*3", {{"USER.ACT", u}},
                    {{{"USER.ACT", u}}, {{"USER.ACT", sweeperPacked(u)}}}, {{"USER.ACT", sweeperPacked(u)}},
                    "USER.$$$"});
  {
    std::string log;
    for (int k = 1; k <= 20000; ++k) log += sweepertest::auditEntry(k);
    const std::string trimmed = log.substr(log.size() - 4001 * 90);
    out.push_back(Job{"sweeper *6", "sweeper", "*6", {{"AUDIT.ACT", log}},
                      {{{"AUDIT.ACT", log}}, {{"AUDIT.ACT", trimmed}}}, {{"AUDIT.ACT", trimmed}}, "AUDIT.$$$"});
  }
  {
    std::string ndx, dat, newNdx, newDat;
    int kept = 0;
    for (int k = 1; k <= 3000; ++k) {
      const bool gone = k % 4 == 0;
      ndx += sweepertest::indexEntry("E" + std::to_string(k), gone ? 'X' : ' ', std::to_string(k));
      dat += sweepertest::mailText(k);
      if (!gone) {
        newNdx += sweepertest::indexEntry("E" + std::to_string(k), ' ', std::to_string(++kept));
        newDat += sweepertest::mailText(k);
      }
    }
    // A kill between the two renames leaves the new index with the old
    // texts; the next run must finish it.
    out.push_back(Job{"sweeper *2", "sweeper", "*2", {{"MAIL/MAIL.NDX", ndx}, {"MAIL/MAIL.DAT", dat}},
                      {{{"MAIL/MAIL.NDX", ndx}, {"MAIL/MAIL.DAT", dat}},
                       {{"MAIL/MAIL.NDX", newNdx}, {"MAIL/MAIL.DAT", dat}},
                       {{"MAIL/MAIL.NDX", newNdx}, {"MAIL/MAIL.DAT", newDat}}},
                      {{"MAIL/MAIL.NDX", newNdx}, {"MAIL/MAIL.DAT", newDat}}, "MAIL/MAIL.$$$"});
  }
  return out;
}

inline void setUp(const Drive& d, const Job& job) {
  for (const auto& [name, bytes] : job.before) d.write(name, bytes);
}

// The names a clean end leaves: the data files, TARVIK.V4 and the mail directory.
inline std::vector<std::string> cleanEntries(const Job& job) {
  std::vector<std::string> out{"MAIL", "TARVIK.V4"};
  for (const auto& [name, bytes] : job.after) out.push_back(name);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace durable
