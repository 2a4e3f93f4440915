// Task 1 in this process, on drives whose free space is simulated in the
// clusters of the cases worked out for it, or on small tmpfs mounts: the
// screen and the scratch file are looked at on every free-space reading.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cmath>
#include <functional>
#include <cstdint>
#include <map>
#include <string>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/pc/testing.h"
#include "platform/startup.h"
#include "support/colour.h"
#include "support/drives.h"
#include "sweeper/sweeper.h"
#include "tests/common/harness.h"
#include "tests/sweeper/tmpfs.h"

// The lines task 1 would print on standard error.
std::vector<std::string> notes;
void NOTE(const std::string& text) { notes.push_back(text); }

namespace {

namespace fs = std::filesystem;
namespace dos = platform::dos;
namespace pct = platform::pctest;

constexpr std::int16_t windowFg = 15, windowBg = 1, textFg = 14;
const std::int16_t textAttr = MAKEATTR(textFg, windowBg);  // 1Eh
constexpr std::uint8_t windowAttr = 0x1F;
const std::string scale = "0%                     50%                    100%";

int driveIndex(char letter) { return letter - 'A'; }

// What a free-space reading found: the drive, the scratch file's size (-1
// when there is none) and the screen as it stood.
struct Probe {
  char drive = 0;
  std::int64_t size = -1;
  int bar = 0;
  std::string title;
};

// The scratch file under root, whatever the case of its name.
fs::path scratchFile(const fs::path& root) {
  for (const auto& e : fs::directory_iterator(root)) {
    std::string name = e.path().filename().string();
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (name == "SCRUBED") return e.path();
  }
  return root / "SCRUBED";
}

int barCells() {
  int n = 0;
  while (n < 50 && pct::ch(5, 15 + n) == 0xB1) ++n;
  return n;
}

std::string cells(int row, int col, std::size_t n) { return pct::rowText(row).substr(static_cast<std::size_t>(col - 1), n); }

using sweepertest::availableBytes;
using sweepertest::Tmpfs;

class Scrub : public ::testing::Test {
 public:
  void TearDown() override {
    dos::resetForTests();
    unsetenv("TARVIK_DRIVES");
    notes.clear();
  }

  // Maps the drives (C holds \TARVIK and is current there) and a fresh
  // headless machine with the key script.
  void start(const std::map<char, fs::path>& drives, const std::string& keys = "") {
    dos::resetForTests();
    notes.clear();
    std::string map;
    for (const auto& [letter, dir] : drives) {
      fs::create_directories(dir);
      map += (map.empty() ? "" : ";") + std::string(1, letter) + "=" + dir.string();
    }
    roots_ = drives;
    fs::create_directories(drives.at('C') / "TARVIK");
    setenv("TARVIK_DRIVES", map.c_str(), 1);
    std::string problem;
    ASSERT_TRUE(platform::dosStart(problem)) << problem;
    std::int16_t err = 0;
    SETDRIVE("C");
    SETDIR("\\TARVIK", err);
    ASSERT_EQ(err, 0);
    pct::reset(keys);
    probes.clear();
    dos::onSpaceQuery([this](int drive) {
      Probe p;
      p.drive = static_cast<char>('A' + drive);
      const auto it = roots_.find(p.drive);
      struct stat st {};
      if (it != roots_.end() && ::stat(scratchFile(it->second).c_str(), &st) == 0) p.size = st.st_size;
      p.bar = barCells();
      p.title = cells(3, 30, 19);
      probes.push_back(p);
      if (onProbe) onProbe(probes.back());
    });
  }

  void scrub() { SCRUB("C", windowFg, windowBg, textAttr, 1); }

  // The sizes the scratch file had at the readings of one drive.
  std::vector<std::int64_t> sizes(char drive) const {
    std::vector<std::int64_t> out;
    for (const Probe& p : probes)
      if (p.drive == drive) out.push_back(p.size);
    return out;
  }
  // The writes between the readings: the first reading gives the free space
  // at the start, the second comes before the first write.
  std::vector<std::int64_t> writes(char drive) const {
    const auto s = sizes(drive);
    std::vector<std::int64_t> out;
    for (std::size_t i = 2; i < s.size(); ++i) out.push_back(s[i] - s[i - 1]);
    return out;
  }

  void expectNoScratchFile() const {
    for (const auto& [letter, dir] : roots_) EXPECT_FALSE(fs::exists(scratchFile(dir))) << letter << ":";
  }

  void expectHomeInTarvik() const {
    std::string now = " ";
    GETDRIVE(now);
    EXPECT_EQ(now, "C");
    EXPECT_EQ(dos::currentDir(driveIndex('C')), "\\TARVIK");
  }

  harness::TempDir tmp;
  std::map<char, fs::path> roots_;
  std::vector<Probe> probes;
  std::function<void(const Probe&)> onProbe;
};

TEST_F(Scrub, DrivesCDAndFInOrderEachInAFreshWindow) {
  start({{'A', tmp / "a"}, {'B', tmp / "b"}, {'C', tmp / "c"}, {'D', tmp / "d"}, {'F', tmp / "f"}});
  for (char d : {'A', 'B', 'C', 'D', 'F'}) dos::simulateSpace(driveIndex(d), 200'000, 2048);
  std::int16_t err = 0;
  SETDIR("D:\\", err);
  scrub();

  std::string order;
  for (const Probe& p : probes) {
    if (order.empty() || order.back() != p.drive) {
      order += p.drive;
      // The window is drawn anew, with an empty bar, before the drive is read.
      EXPECT_EQ(p.title, std::string("Scrubbing ") + p.drive + ": drive.");
      EXPECT_EQ(p.bar, 0) << p.drive;
    }
  }
  EXPECT_EQ(order, "CDF");
  EXPECT_TRUE(notes.empty()) << notes.front();
  expectNoScratchFile();
  expectHomeInTarvik();
  EXPECT_EQ(dos::currentDir(driveIndex('D')), "\\");
  EXPECT_EQ(dos::currentDir(driveIndex('F')), "\\");

  // The last window, cell by cell.
  EXPECT_EQ(cells(2, 13, 54), "\xDA" + std::string(52, '\xC4') + "\xBF");
  for (int row = 3; row <= 5; ++row) {
    EXPECT_EQ(pct::ch(row, 13), 0xB3);
    EXPECT_EQ(pct::ch(row, 66), 0xB3);
  }
  EXPECT_EQ(cells(6, 13, 54), "\xC0" + std::string(52, '\xC4') + "\xD9");
  EXPECT_EQ(cells(3, 14, 52), std::string(16, ' ') + "Scrubbing F: drive." + std::string(17, ' '));
  EXPECT_EQ(cells(4, 14, 52), " " + scale + " ");
  EXPECT_EQ(cells(5, 14, 52), " " + std::string(50, '\xB1') + " ");
  for (int col = 13; col <= 66; ++col) {
    EXPECT_EQ(pct::attr(2, col), windowAttr);
    EXPECT_EQ(pct::attr(6, col), windowAttr);
  }
  EXPECT_EQ(pct::attr(3, 14), windowAttr);
  EXPECT_EQ(pct::attr(3, 30), textAttr);
  EXPECT_EQ(pct::attr(3, 48), textAttr);
  EXPECT_EQ(pct::attr(3, 49), windowAttr);
  EXPECT_EQ(pct::attr(4, 15), textAttr);
  EXPECT_EQ(pct::attr(5, 64), textAttr);
  EXPECT_EQ(pct::attr(5, 65), windowAttr);
  // The shadow: two columns to the right and a row below, recoloured.
  for (int row = 3; row <= 7; ++row) {
    EXPECT_EQ(pct::attr(row, 67), 0x08) << row;
    EXPECT_EQ(pct::attr(row, 68), 0x08) << row;
    EXPECT_EQ(pct::attr(row, 69), 0x07) << row;
  }
  for (int col = 15; col <= 68; ++col) EXPECT_EQ(pct::attr(7, col), 0x08) << col;
  EXPECT_EQ(pct::attr(7, 14), 0x07);
  EXPECT_EQ(pct::rowText(1), std::string(80, ' '));
}

// The free space in 2048-byte clusters of the worked cases.
TEST_F(Scrub, ClusterCases) {
  struct Case {
    std::int64_t free;
    std::vector<std::int64_t> writes;
    std::vector<int> bars;  // at each reading
    int finalBar;
  };
  std::vector<std::int64_t> full(32, 32767);
  // A reading shows the bar of the writes before the one just made.
  std::vector<int> fullBars = {0, 0, 0};
  for (int k = 1; k < 32; ++k) fullBars.push_back(static_cast<int>(std::nearbyint(k * 32767.0 / 1048576 * 50)));
  ASSERT_EQ(fullBars.back(), 48);
  const std::vector<Case> cases = {
      // 32 writes fill all 512 clusters; 49.998 shows as 50, no shorter last write.
      {1'048'576, full, fullBars, 50},
      // The second write is cut to 40,960 - 32,767 - 2.
      {40'960, {32767, 8191}, {0, 0, 0, 40}, 50},
      // Nothing free: created and deleted, no bar.
      {0, {}, {0, 0}, 0},
      // At most 25 bytes count as nothing.
      {25, {}, {0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.free);
    start({{'C', tmp / ("c" + std::to_string(c.free))}});
    dos::simulateSpace(driveIndex('C'), c.free, 2048);
    scrub();
    EXPECT_EQ(writes('C'), c.writes);
    std::vector<int> bars;
    for (const Probe& p : probes) bars.push_back(p.bar);
    EXPECT_EQ(bars, c.bars);
    EXPECT_EQ(sizes('C').at(1), 0);  // the file is there before the first write
    EXPECT_EQ(barCells(), c.finalBar);
    EXPECT_EQ(cells(5, 15 + c.finalBar, 50 - static_cast<std::size_t>(c.finalBar)),
              std::string(50 - static_cast<std::size_t>(c.finalBar), ' '));
    dos::DiskSpace space;
    ASSERT_EQ(dos::diskSpace(driveIndex('C'), space), 0);
    EXPECT_EQ(space.freeBytes, c.free / 2048 * 2048);  // as before
    EXPECT_TRUE(notes.empty()) << notes.front();
    expectNoScratchFile();
    expectHomeInTarvik();
  }
}

// 32767 bytes of 3,276,700 are half a cell: the halves go to the even neighbour.
TEST_F(Scrub, BarRoundsHalvesToEven) {
  start({{'C', tmp / "c"}});
  dos::simulateSpace(driveIndex('C'), 100 * 32767, 100);
  scrub();
  std::vector<int> bars;
  for (std::size_t i = 3; i < 9 && i < probes.size(); ++i) bars.push_back(probes[i].bar);
  // After 1 to 6 writes: 0.5, 1, 1.5, 2, 2.5, 3 cells.
  EXPECT_EQ(bars, (std::vector<int>{0, 1, 2, 2, 2, 3}));
  EXPECT_EQ(barCells(), 50);
}

TEST_F(Scrub, AScratchFileFoundIsEmptiedAndDeleted) {
  // A user's own file of that name, or one left by a run that was killed.
  start({{'C', tmp / "c"}});
  harness::writeFile(tmp / "c" / "scrubed", std::string(5000, 'S'));
  dos::simulateSpace(driveIndex('C'), 20'000, 2048);
  scrub();
  const auto s = sizes('C');
  ASSERT_GE(s.size(), 2u);
  EXPECT_EQ(s[0], 0);  // emptied when made
  // 9 clusters free, and the 3 the old contents took come free too.
  EXPECT_EQ(writes('C'), (std::vector<std::int64_t>{12 * 2048 - 2}));
  expectNoScratchFile();
}

// A symbolic link named SCRUBED leads nowhere: the link goes, the file it
// pointed at stays as it was.
TEST_F(Scrub, ALinkNamedLikeTheScratchFileIsNotFollowed) {
  start({{'C', tmp / "c"}});
  const std::string users(3 * 1089, 'U');
  harness::writeFile(tmp / "c" / "TARVIK" / "USER.ACT", users);
  fs::create_symlink("TARVIK/USER.ACT", tmp / "c" / "SCRUBED");
  dos::simulateSpace(driveIndex('C'), 20'000, 2048);
  scrub();
  EXPECT_EQ(harness::readFile(tmp / "c" / "TARVIK" / "USER.ACT"), users);
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "c" / "SCRUBED")));
  EXPECT_TRUE(notes.empty()) << notes.front();
}

// A read-only SCRUBED of the user's stays, and so does the drive's space.
TEST_F(Scrub, AReadOnlyScratchFileIsLeftAlone) {
  start({{'C', tmp / "c"}, {'D', tmp / "d"}});
  harness::writeFile(tmp / "c" / "SCRUBED", "mine");
  fs::permissions(tmp / "c" / "SCRUBED", fs::perms::owner_read);
  dos::simulateSpace(driveIndex('C'), 20'000, 2048);
  dos::simulateSpace(driveIndex('D'), 20'000, 2048);
  scrub();
  EXPECT_EQ(harness::readFile(tmp / "c" / "SCRUBED"), "mine");
  EXPECT_EQ(notes, (std::vector<std::string>{"C: not scrubbed, SCRUBED cannot be created (access denied)"}));
  EXPECT_EQ(writes('D'), (std::vector<std::int64_t>{9 * 2048 - 2}));
  fs::permissions(tmp / "c" / "SCRUBED", fs::perms::owner_all);
  fs::remove(tmp / "c" / "SCRUBED");
}

// Free space beyond what 32 bits hold: the counts and the bar stay right.
TEST_F(Scrub, MoreThanTwoGibibytesFree) {
  start({{'C', tmp / "c"}});
  const std::int64_t startFree = (3LL << 30) + 12288;  // 786,435 clusters of 4096
  dos::simulateSpace(driveIndex('C'), startFree + 100, 4096);
  scrub();
  const auto w = writes('C');
  ASSERT_EQ(w.size(), 98'308u);
  for (std::size_t i = 0; i + 1 < w.size(); ++i) ASSERT_EQ(w[i], 32767) << i;
  EXPECT_EQ(w.back(), startFree - 98'307LL * 32767 - 2);
  // The reading after the write that passes 2 GiB shows 2,147,516,413 bytes
  // of startFree: 33.33 cells.
  const auto s = sizes('C');
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1] == 65'539LL * 32767) {
      EXPECT_LE(s[i - 1] - (1LL << 31), 32767);
      EXPECT_GT(s[i - 1], (1LL << 31) - 1);
      EXPECT_EQ(probes[i].bar, 33);
    }
  }
  int last = 0;
  for (const Probe& p : probes) {
    EXPECT_GE(p.bar, last);
    last = p.bar;
  }
  EXPECT_EQ(barCells(), 50);
  expectNoScratchFile();
}

// A drive that cannot be filled to its end is left with one line that names
// it and says why; the task goes on with the next drive.
TEST_F(Scrub, FailuresEndTheDriveAndTheTaskGoesOn) {
  struct Case {
    const char* what;
    std::function<void(Scrub&, const Probe&)> fault;  // at each reading of D
    std::string says;
  };
  const std::vector<Case> cases = {
      {"write fault",
       [](Scrub&, const Probe& p) {
         if (p.size == 2 * 32767) dos::failNext(dos::Fault::Write, EIO);
       },
       "D: scrubbing stopped, writing SCRUBED failed (write fault)"},
      {"nothing written",
       [once = true](Scrub&, const Probe& p) mutable {
         if (p.size == 32767 && once) dos::failNext(dos::Fault::Write, ENOSPC);
         once = once && p.size != 32767;
       },
       "D: scrubbing stopped, nothing more could be written although 9965568 bytes are free (the disk is full)"},
      // A file system that keeps a few blocks back: full before the free
      // space reads as nothing, which is the end of the drive, not a fault.
      {"full with a little left",
       [once = true](Scrub&, const Probe& p) mutable {
         if (p.size > 9'000'000 && once) dos::failNext(dos::Fault::Write, ENOSPC, 100);
         once = once && p.size <= 9'000'000;
       },
       ""},
      {"drive gone",
       [](Scrub& t, const Probe& p) {
         if (p.size == 3 * 32767) fs::rename(t.tmp / "d", t.tmp / "d-unplugged");
       },
       "D: scrubbing stopped, the drive is not ready"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start({{'C', tmp / "c"}, {'D', tmp / "d"}, {'E', tmp / "e"}});
    for (char d : {'C', 'E'}) dos::simulateSpace(driveIndex(d), 1'000'000, 4096);
    dos::simulateSpace(driveIndex('D'), 10'000'000, 4096);
    onProbe = [&](const Probe& p) {
      if (p.drive == 'D') c.fault(*this, p);
    };
    scrub();
    onProbe = nullptr;
    if (c.says.empty()) {
      EXPECT_TRUE(notes.empty()) << notes.front();
      EXPECT_EQ(sizes('D').back(), 275 * 32767 + 100);
    } else {
      ASSERT_FALSE(notes.empty());
      EXPECT_EQ(notes[0], c.says);
    }
    EXPECT_EQ(sizes('E').size(), 2u + 31u) << "E: is scrubbed all the same";
    if (std::string(c.what) == "drive gone") {
      ASSERT_EQ(notes.size(), 2u);
      EXPECT_EQ(notes[1], "D:\\SCRUBED cannot be deleted (the drive is not ready); delete it by hand");
      fs::rename(tmp / "d-unplugged", tmp / "d");
      fs::remove(tmp / "d" / "SCRUBED");
    } else if (!c.says.empty()) {
      EXPECT_EQ(notes.size(), 1u);
    }
    expectNoScratchFile();
    expectHomeInTarvik();
    fs::remove_all(tmp / "c");
    fs::remove_all(tmp / "d");
    fs::remove_all(tmp / "e");
  }
}

TEST_F(Scrub, EscStopsTheTask) {
  // One look for a key before the first write of a drive and every 128
  // writes after: C's look and D's first find nothing, D's second Esc.
  start({{'C', tmp / "c"}, {'D', tmp / "d"}, {'E', tmp / "e"}}, "{Idle 2}{Esc}");
  dos::simulateSpace(driveIndex('C'), 1'000'000, 4096);
  dos::simulateSpace(driveIndex('D'), 100'000'000, 4096);
  dos::simulateSpace(driveIndex('E'), 1'000'000, 4096);
  scrub();
  EXPECT_EQ(sizes('D').back(), 128 * 32767);
  EXPECT_TRUE(sizes('E').empty());
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], "task 1 stopped by Esc while scrubbing D:; drives done: C:");
  EXPECT_EQ(cells(3, 30, 19), "Scrubbing D: drive.");
  expectNoScratchFile();
  expectHomeInTarvik();
}

TEST_F(Scrub, EscBeforeTheFirstWrite) {
  start({{'C', tmp / "c"}, {'D', tmp / "d"}}, "{Esc}");
  dos::simulateSpace(driveIndex('C'), 1'000'000, 4096);
  scrub();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], "task 1 stopped by Esc while scrubbing C:; no drive was done");
  EXPECT_TRUE(sizes('D').empty());
  expectNoScratchFile();
}

// An ending signal in the middle of a drive: the scratch file goes, and
// the signal still reaches whatever handled it before (the terminal's).
TEST(ScrubSignal, EndingSignalsDeleteTheScratchFile) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    harness::TempDir tmp;
    fs::create_directories(tmp / "c" / "TARVIK");
    const fs::path marker = tmp / "handled";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      static std::string mark;
      mark = marker.string();
      struct sigaction before {};
      before.sa_handler = [](int s) {
        const int fd = ::open(mark.c_str(), O_CREAT | O_WRONLY, 0600);
        if (fd >= 0) ::close(fd);
        signal(s, SIG_DFL);
        raise(s);
      };
      sigaction(sig, &before, nullptr);
      setenv("TARVIK_DRIVES", ("C=" + (tmp / "c").string()).c_str(), 1);
      dos::resetForTests();
      std::string problem;
      if (!platform::dosStart(problem)) _exit(10);
      pct::reset("");
      dos::simulateSpace(driveIndex('C'), 10'000'000, 4096);
      int readings = 0;
      dos::onSpaceQuery([&](int) {
        if (++readings == 5) raise(sig);
      });
      SCRUB("C", windowFg, windowBg, textAttr, 1);
      _exit(11);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_TRUE(fs::exists(marker));
    EXPECT_FALSE(fs::exists(tmp / "c" / "SCRUBED"));
  }
}

// On a real tmpfs: the file holds asterisks when the drive is full, and the
// free space afterwards is what it was.
TEST_F(Scrub, RealTmpfsIsFilledWithAsterisks) {
  harness::TempDir mounts;
  Tmpfs c(mounts / "c", "2m"), d(mounts / "d", "3m");
  if (!c.ok()) GTEST_SKIP() << c.why();
  start({{'C', c.path()}, {'D', d.path()}});
  const long long freeC = availableBytes(c.path()), freeD = availableBytes(d.path());
  int fullSeen = 0;
  onProbe = [&](const Probe& p) {
    const fs::path root = p.drive == 'C' ? c.path() : d.path();
    if (availableBytes(root) != 0) return;
    ++fullSeen;
    const std::string bytes = harness::readFile(root / "SCRUBED");
    EXPECT_GT(bytes.size(), 0u);
    EXPECT_EQ(bytes.find_first_not_of('*'), std::string::npos);
  };
  scrub();
  EXPECT_EQ(fullSeen, 2);
  EXPECT_TRUE(notes.empty()) << notes.front();
  EXPECT_EQ(availableBytes(c.path()), freeC);
  EXPECT_EQ(availableBytes(d.path()), freeD);
  EXPECT_EQ(barCells(), 50);
  expectNoScratchFile();
  expectHomeInTarvik();
}

// DUMMY writes its entry while the scrub holds the drive full: the entry is
// not lost (DUMMY tries its append again once there is room). DUMMY runs at
// the reading that finds the drive full; the scrub waits for it up to two
// seconds before it goes on to delete the scratch file.
TEST_F(Scrub, DummyDuringScrubKeepsItsEntry) {
  harness::TempDir mounts;
  Tmpfs c(mounts / "c", "2m");
  if (!c.ok()) GTEST_SKIP() << c.why();
  start({{'C', c.path()}});
  harness::writeFile(c.path() / "DUMMY.COM", "guard");
  harness::RunOptions o;
  o.keys = "x";
  o.env = {{"TARVIK_DRIVES", "C=" + c.path().string()},
           {"DOSPATH", "C:\\DOS;C:\\TARVIK"},
           {"COMSPEC", "C:\\DUMMY.COM"},
           {"TARVIK_DATE", "03-01-1994"},
           {"TARVIK_TIME", "10:59:59"}};
  o.cwd = c.path();
  std::atomic<bool> ended = false;
  std::thread dummy;
  harness::Run run;
  bool fullSeen = false;
  onProbe = [&](const Probe&) {
    if (fullSeen || availableBytes(c.path()) != 0) return;
    fullSeen = true;
    dummy = std::thread([&] {
      run = harness::runProgram("dummy", o);
      ended = true;
    });
    for (int i = 0; i < 200 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  scrub();
  ASSERT_TRUE(fullSeen);
  dummy.join();
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string log = harness::readFile(c.path() / "TARVIK" / "AUDIT.ACT");
  ASSERT_EQ(log.size(), 90u) << run.err;
  EXPECT_EQ(log.substr(0, 29), "    SYSTEM ERROR             ");
  expectNoScratchFile();
}

}  // namespace
