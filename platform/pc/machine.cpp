/*
 * Models the PC that a program sees through the BIOS: video memory and BIOS data, the blink and
 * mode registers, a 15-key keyboard buffer, a mouse, the timer tick and clock, and the speaker,
 * all in one function-local static Machine. Each operation updates that state and, when a front
 * end is installed, calls it for display, input and waiting; without one, elapsed time stays 0 and
 * waits return at once. Times are nanoseconds on the front end's clock, converted to timer ticks
 * or retrace pulses with 128-bit products so they cannot overflow. powerOn resets the adapter,
 * BIOS data, keys, mouse, counters and snapshots, but keeps the front end and the clock.
 */
#include "platform/pc/machine.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

#include "platform/pc/keys.h"

namespace platform::pc {

namespace {

using u128 = unsigned __int128;

constexpr std::uint64_t nsPerSecond = 1000000000ull;
constexpr std::uint64_t pitHz = 1193182;         // the timer's input clock; a tick is 65536 counts
constexpr std::uint64_t ticksPerDay = 0x1800B0;  // where the BIOS counter wraps at midnight
constexpr std::uint64_t retraceHz = 31469;       // VGA horizontal rate

// Whole ticks since ns: one second gives 1193182 / 65536, which truncates to 18. ns * pitHz would
// pass 64 bits after about 4.3 hours of nanoseconds, hence u128.
std::uint64_t tickAt(std::uint64_t ns) { return static_cast<std::uint64_t>(u128(ns) * pitHz / (u128(65536) * nsPerSecond)); }
// The inverse, rounded up: the first nanosecond inside tick t, so tickAt(tickStart(t)) == t. Tick
// 1 begins about 54.9 ms in.
std::uint64_t tickStart(std::uint64_t tick) {
  const u128 num = u128(tick) * 65536 * nsPerSecond;
  return static_cast<std::uint64_t>((num + pitHz - 1) / pitHz);
}

// 32 KiB on the colour adapter and 4 KiB on the monochrome one, out of the 32 KiB array.
std::uint64_t memorySize() { return machine().colour ? 0x8000 : 0x1000; }

}  // namespace

Machine& machine() {
  static Machine m;
  return m;
}

void Mouse::clamp() {
  if (x < minX) x = minX;
  if (x > maxX) x = maxX;
  if (y < minY) y = minY;
  if (y > maxY) y = maxY;
}

// Each cell is 8 by 8 pixels: row 25, column 80 gives (632, 192), inside the default limits.
void Mouse::moveToCell(int row, int col) {
  x = static_cast<std::int16_t>((col - 1) * 8);
  y = static_cast<std::int16_t>((row - 1) * 8);
  clamp();
}

void Mouse::press(int button) {
  // Button 0 sets bit 1, button 1 sets bit 2 and any other button sets bit 4. presses is indexed
  // by button directly, so the button must be 0 to 2.
  buttons = static_cast<std::uint16_t>(buttons | (button == 0 ? 1 : button == 1 ? 2 : 4));
  ++presses[static_cast<std::size_t>(button)];
}

void Mouse::release(int button) {
  // Clears only the bit; press counts are kept for mousePresses.
  buttons = static_cast<std::uint16_t>(buttons & ~(button == 0 ? 1 : button == 1 ? 2 : 4));
}

void powerOn(bool colour) {
  Machine& m = machine();
  m.colour = colour;
  m.bios = BiosData{};
  m.bios.crtPort = colour ? 0x3D4 : 0x3B4;
  m.bios.egaInfo = colour ? 0x60 : 0x00;
  m.keys.clear();
  m.mouse = Mouse{};
  m.counters = Counters{};
  m.snaps.clear();
  // setVideoMode turns blinking on and sets the mode register to 29h, so the lines below must
  // follow it to undo that.
  setVideoMode(colour ? 3 : 7);
  // The programs choose bright backgrounds at once; start that way so a
  // screen never blinks before they do.
  m.vgaBlink = false;
  // 09h differs from setVideoMode's 29h only in bit 20h, the bit that blinking() reads on the
  // monochrome card.
  m.modeRegister = 0x09;
  m.bios.modeControl = 0x09;
}

// --- video ---------------------------------------------------------------

BiosData& bios() { return machine().bios; }
bool colourAdapter() { return machine().colour; }

// The span covers only the adapter's own memory size.
std::span<std::uint8_t> videoMemory() { return std::span<std::uint8_t>(machine().memory.data(), memorySize()); }

std::span<const std::uint8_t, 4000> visiblePage() {
  // Always the first 80 by 25 cells, each a character and attribute byte, taken from offset 0.
  return std::span<const std::uint8_t, 4000>(machine().memory.data(), 4000);
}

void setVideoMode(std::uint8_t mode) {
  Machine& m = machine();
  // Clears the whole 32 KiB array to spaces with attribute 07h on both adapters.
  for (std::size_t i = 0; i < m.memory.size(); i += 2) {
    m.memory[i] = 0x20;
    m.memory[i + 1] = 0x07;
  }
  m.bios.videoMode = mode;
  m.bios.columns = 80;
  m.bios.pageLength = 4096;
  m.bios.pageStart = 0;
  m.bios.cursorPos.fill(0);
  m.bios.cursorShape = mode == 7 ? 0x0B0C : 0x0607;
  m.bios.activePage = 0;
  m.bios.rowsLess1 = 24;
  m.bios.modeControl = 0x29;
  m.vgaBlink = true;
  m.modeRegister = 0x29;
}

// Does nothing on the monochrome card. Otherwise it gives 50 rows with a page of 80 × 50 × 2 =
// 8000 bytes.
void loadFont8x8() {
  if (!machine().colour) return;
  BiosData& b = machine().bios;
  b.rowsLess1 = 49;
  b.pageLength = 8000;
  b.cursorShape = 0x0607;
}

bool egaInformation(std::uint8_t& bl, std::uint8_t& bh, std::uint8_t& cl) {
  if (!machine().colour) return false;  // the monochrome card is an MDA
  bl = 3;                               // 256 KiB
  bh = 0;                               // colour
  cl = 9;                               // switch setting of a colour display
  return true;
}

void setBlinkBit(bool blink) {
  // Ignored on the monochrome card, whose blinking comes from the mode register instead.
  if (machine().colour) machine().vgaBlink = blink;
}

void writeModeControl(std::uint8_t value) { machine().modeRegister = value; }

bool blinking() {
  const Machine& m = machine();
  return m.colour ? m.vgaBlink : (m.modeRegister & 0x20) != 0;
}

void setCursorShape(std::uint16_t shape) { machine().bios.cursorShape = shape; }

void setCursorPos(std::uint8_t page, std::uint8_t row, std::uint8_t col) {
  // page & 7 folds the page into 0 to 7, so page 9 writes the entry of page 1.
  machine().bios.cursorPos[page & 7] = static_cast<std::uint16_t>(row << 8 | col);
}

void videoWritten() {
  if (machine().front) machine().front->videoWritten();
}

std::uint64_t elapsed() { return machine().front ? machine().front->elapsedNs() : 0; }

void waitRetrace(std::uint32_t count) {
  if (count == 0) return;
  Machine& m = machine();
  const std::uint64_t now = elapsed();
  // Index of the pulse now running. The target is the start of pulse pulse + count, rounded up: at
  // 1 ms the pulse is 31, so count 2 waits until about 1.049 ms.
  const std::uint64_t pulse = static_cast<std::uint64_t>(u128(now) * retraceHz / nsPerSecond);
  const u128 num = u128(pulse + count) * nsPerSecond;
  const std::uint64_t target = static_cast<std::uint64_t>((num + retraceHz - 1) / retraceHz);
  // Counted even without a front end.
  m.counters.retracePulses += count;
  if (m.front) m.front->waitUntil(target, true);
}

void cellSync() {
  Machine& m = machine();
  const std::uint64_t now = elapsed();
  const std::uint64_t pulse = static_cast<std::uint64_t>(u128(now) * retraceHz / nsPerSecond);
  const u128 num = u128(pulse + 1) * nsPerSecond;
  ++m.counters.retracePulses;
  // show is false, so the screen is not refreshed for a per-cell wait.
  if (m.front) m.front->waitUntil(static_cast<std::uint64_t>((num + retraceHz - 1) / retraceHz), false);
}

// --- keyboard ------------------------------------------------------------

bool pushKey(std::uint16_t key) {
  Machine& m = machine();
  // A full buffer refuses the key, and the Ins toggle below is then skipped as well.
  if (m.keys.size() >= 15) return false;
  // An Ins key, plain or grey, toggles bit 80h of keyFlags when it enters the buffer, not when it
  // is read.
  if (keyScan(key) == 0x52 && (keyAscii(key) == 0 || keyAscii(key) == 0xE0)) m.bios.keyFlags ^= 0x80;
  m.keys.push_back(key);
  return true;
}

namespace {
// Peeks without removing the key, though in non-enhanced mode keys with no old form ahead of it
// are discarded from the buffer.
bool firstKey(std::uint16_t& key, bool enhanced) {
  Machine& m = machine();
  while (!m.keys.empty()) {
    std::uint16_t k = m.keys.front();
    if (!enhanced) {
      // The old functions drop the keys only a 101-key keyboard has and
      // report the grey keys like the keypad ones.
      if (keyScan(k) >= 0x85 || (keyAscii(k) == 0 && keyScan(k) > 0x84)) {
        m.keys.pop_front();
        continue;
      }
      // Only the copy changes: the buffer keeps the E0h form for a later enhanced read.
      if (keyAscii(k) == 0xE0 && keyScan(k) != 0) k = makeKey(0, keyScan(k));
    }
    key = k;
    return true;
  }
  return false;
}
}  // namespace

bool keyCheck(std::uint16_t& key, bool enhanced, bool waiting) {
  Machine& m = machine();
  ++m.counters.polls;
  // The front end may add keys to the buffer before it is examined.
  if (m.front) m.front->poll(waiting);
  return firstKey(key, enhanced);
}

bool keyGlance(std::uint16_t& key, bool enhanced) {
  Machine& m = machine();
  ++m.counters.polls;
  if (m.front) m.front->glance();
  return firstKey(key, enhanced);
}

std::uint16_t keyRead(bool enhanced) {
  for (;;) {
    std::uint16_t key = 0;
    if (keyCheck(key, enhanced, true)) {
      // The front of the buffer is the key firstKey returned, since firstKey already removed any
      // dropped keys ahead of it.
      machine().keys.pop_front();
      return key;
    }
  }
}

// --- mouse ---------------------------------------------------------------

bool mousePresent() { return true; }
void mouseShow() {
  // Shows only raise the flag while it is negative, so n hides need n shows, and extra shows do
  // not carry over.
  if (machine().mouse.cursorFlag < 0) ++machine().mouse.cursorFlag;
}
void mouseHide() { --machine().mouse.cursorFlag; }
bool mouseVisible() { return machine().mouse.cursorFlag >= 0; }

void mouseGet(std::int16_t& x, std::int16_t& y, std::uint16_t& buttons) {
  const Mouse& mo = machine().mouse;
  x = mo.x;
  y = mo.y;
  buttons = mo.buttons;
}

void mouseSet(std::int16_t x, std::int16_t y) {
  Mouse& mo = machine().mouse;
  mo.x = x;
  mo.y = y;
  mo.clamp();
}

// Returns the count and resets it; a button outside 0 to 2 gives 0.
std::uint16_t mousePresses(int button) {
  if (button < 0 || button > 2) return 0;
  auto& count = machine().mouse.presses[static_cast<std::size_t>(button)];
  const std::uint16_t n = count;
  count = 0;
  return n;
}

void mouseLimitX(std::int16_t low, std::int16_t high) {
  Mouse& mo = machine().mouse;
  // Reversed limits are swapped, and the current position is clamped into the new range.
  if (low > high) std::swap(low, high);
  mo.minX = low;
  mo.maxX = high;
  mo.clamp();
}

void mouseLimitY(std::int16_t low, std::int16_t high) {
  Mouse& mo = machine().mouse;
  if (low > high) std::swap(low, high);
  mo.minY = low;
  mo.maxY = high;
  mo.clamp();
}

// --- clock ---------------------------------------------------------------

std::uint32_t ticks() {
  // Wraps at ticksPerDay. With startOfDayNs 0, one second in gives 18.
  const std::uint64_t t = tickAt(machine().clock.startOfDayNs + elapsed());
  return static_cast<std::uint32_t>(t % ticksPerDay);
}

std::uint64_t nextTickNs() {
  const std::uint64_t start = machine().clock.startOfDayNs;
  // The result is on the elapsedNs scale, so the start of day is subtracted again.
  return tickStart(tickAt(start + elapsed()) + 1) - start;
}

void waitTicks(std::uint32_t count) {
  if (count == 0) return;
  Machine& m = machine();
  const std::uint64_t start = m.clock.startOfDayNs;
  const std::uint64_t now = start + elapsed();
  // The target is the start of tick now + count, so a one-tick wait begun mid-tick lasts less than
  // a full tick.
  const std::uint64_t target = tickStart(tickAt(now) + count);
  m.counters.ticksWaited += count;
  if (m.front) m.front->waitUntil(target - start, true);
}

namespace {
std::tm hostNow() {
  const Machine& m = machine();
  std::int64_t secs = static_cast<std::int64_t>(::time(nullptr));
  // Headless runs add the virtual elapsed seconds, so the shown date and time move with the run's
  // clock.
  if (m.front && m.front->headless()) secs += static_cast<std::int64_t>(m.front->elapsedNs() / nsPerSecond);
  const time_t t = static_cast<time_t>(secs);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}
}  // namespace

std::string dateText() {
  const Clock& c = machine().clock;
  int mo = c.month, d = c.day, y = c.year;
  if (!c.fixedDate) {
    const std::tm tm = hostNow();
    mo = tm.tm_mon + 1, d = tm.tm_mday, y = tm.tm_year + 1900;
  }
  char buf[16];
  // y % 10000 keeps the year to four digits.
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", mo, d, y % 10000);
  return buf;
}

std::string timeText() {
  const Clock& c = machine().clock;
  int h = c.hour, mi = c.minute, s = c.second;
  if (!c.fixedTime) {
    const std::tm tm = hostNow();
    h = tm.tm_hour, mi = tm.tm_min, s = tm.tm_sec;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, mi, s);
  return buf;
}

namespace {
// Reads exactly n characters; a non-digit, including a terminator, fails.
bool digits(const char* s, int n, int& value) {
  value = 0;
  for (int i = 0; i < n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}
}  // namespace

bool setClock(const char* date, const char* time, std::string& problem) {
  // The new Clock is filled locally and stored only on success, so a bad setting leaves the
  // machine's clock unchanged. A null date or time leaves that part on the host clock.
  Clock c;
  if (date) {
    int mo = 0, d = 0, y = 0;
    // The length is checked first, so digits never reads past the end of the string.
    const bool shape = std::strlen(date) == 10 && date[2] == '-' && date[5] == '-' && digits(date, 2, mo) &&
                       digits(date + 3, 2, d) && digits(date + 6, 4, y);
    // The table allows February 29 and the leap test decides it: 1900 and 2100 are refused, 2000
    // is allowed.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (!shape || y < 1980 || mo < 1 || mo > 12 || d < 1 || d > days[mo - 1] || (mo == 2 && d == 29 && !leap)) {
      problem = std::string("TARVIK_DATE must be a date from 1980 on written MM-DD-YYYY, not \"") + date + "\"";
      return false;
    }
    c.fixedDate = true, c.month = mo, c.day = d, c.year = y;
  }
  if (time) {
    int h = 0, mi = 0, s = 0;
    const bool shape = std::strlen(time) == 8 && time[2] == ':' && time[5] == ':' && digits(time, 2, h) &&
                       digits(time + 3, 2, mi) && digits(time + 6, 2, s);
    if (!shape || h > 23 || mi > 59 || s > 59) {
      problem = std::string("TARVIK_TIME must be a time of day written HH:MM:SS, not \"") + time + "\"";
      return false;
    }
    c.fixedTime = true, c.hour = h, c.minute = mi, c.second = s;
    // "12:00:00" gives 43200 × 10^9 ns.
    c.startOfDayNs = (static_cast<std::uint64_t>(h) * 3600 + static_cast<std::uint64_t>(mi) * 60 +
                      static_cast<std::uint64_t>(s)) * nsPerSecond;
  } else {
    // Without a fixed time, the host's local time of day, including its nanoseconds, marks the
    // start.
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const time_t t = ts.tv_sec;
    std::tm tm{};
    localtime_r(&t, &tm);
    c.startOfDayNs = (static_cast<std::uint64_t>(tm.tm_hour) * 3600 + static_cast<std::uint64_t>(tm.tm_min) * 60 +
                      static_cast<std::uint64_t>(tm.tm_sec)) * nsPerSecond +
                     static_cast<std::uint64_t>(ts.tv_nsec);
  }
  c.hostStartSec = static_cast<std::int64_t>(::time(nullptr));
  machine().clock = c;
  return true;
}

// --- speaker -------------------------------------------------------------

void beep() {
  ++machine().counters.beeps;
  if (machine().front) machine().front->beep();
}

void releaseScreen() {
  if (machine().front) machine().front->release();
}

void reclaimScreen() {
  if (machine().front) machine().front->reclaim();
}

// --- end of a run --------------------------------------------------------

bool writeScreenFile(const std::string& file, std::string& problem) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  const auto page = visiblePage();
  out.write(reinterpret_cast<const char*>(page.data()), static_cast<std::streamsize>(page.size()));
  out.close();
  // Checked after close, so a failed open, write or flush all land here, with errno's text.
  if (!out) {
    problem = "cannot write the screen file " + file + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void snapshot() {
  Machine& m = machine();
  // Counted before naming the file, so snapshots are numbered from 1, as in name.1 and name.2. The
  // in-memory copy and the file are independent of each other.
  ++m.counters.snaps;
  if (m.keepSnapsInMemory) {
    std::array<std::uint8_t, 4000> copy{};
    const auto page = visiblePage();
    std::copy(page.begin(), page.end(), copy.begin());
    m.snaps.push_back(copy);
  }
  if (m.screenFile.empty()) return;
  std::string problem;
  if (!writeScreenFile(m.screenFile + "." + std::to_string(m.counters.snaps), problem))
    std::fprintf(stderr, "%s\n", problem.c_str());
}

void scriptUsedUp() {
  Machine& m = machine();
  // A hook that returns does not stop the message and exit status 3 that follow.
  if (m.usedUp) m.usedUp();
  std::fprintf(stderr, "The key script is used up while the program waits for a key.\n");
  std::fflush(stderr);
  std::exit(3);
}

}  // namespace platform::pc
