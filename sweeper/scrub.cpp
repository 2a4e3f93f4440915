// Task 1: the free space of every drive from C: to Z: overwritten with
// asterisks, one drive after the other behind a progress bar.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <string>

#include "support/console.h"
#include "support/drives.h"
#include "support/files.h"
#include "support/input.h"
#include "support/scratch.h"
#include "support/screen.h"
#include "sweeper/sweeper.h"
#include "ui/ui.h"

namespace {

const std::string scratchName = "SCRUBED";
const std::string scale = "0%                     50%                    100%";
constexpr char barCell = '\xB1';
constexpr std::int16_t firstChunk = 32767;
// Esc is looked for before every this-many writes: often enough to stop
// within a moment, rarely enough to cost nothing.
constexpr std::int64_t writesPerLook = 128;
constexpr std::int16_t escKey = 27;

// How the filling of one drive ended.
enum class Fill { Done, Failed, Stopped };

// The drives C to Z that exist: each is made current and read back.
std::string DRIVELST() {
  std::string home = " ";
  GETDRIVE(home);
  std::string list;
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    SETDRIVE(std::string(1, letter));
    std::string now = " ";
    GETDRIVE(now);
    if (now[0] == letter) list += letter;
  }
  SETDRIVE(home);
  return list;
}

// A line on standard error, said outside the full-screen display so that
// it stays readable in the terminal after the run.
void SAY(const std::string& text) {
  conRelease();
  NOTE(text);
  conReclaim();
}

std::string reason(std::int16_t code) {
  switch (code) {
    case -1: return "the disk is full";
    case 2: return "file not found";
    case 3: return "path not found";
    case 5: return "access denied";
    case 19: return "the disk is write-protected";
    case 21: return "the drive is not ready";
    case 80: return "a file of that name is in the way";
    case 29:
    case 10: return "write fault";
    default: return "DOS error " + std::to_string(code);
  }
}

// Cells of the bar: written / startFree * 100 / 2, to the nearest whole
// number, an exact half to the even neighbour.
std::int16_t barLength(std::int64_t written, std::int64_t startFree) {
  std::fesetround(FE_TONEAREST);
  const double cells =
      std::nearbyint(static_cast<double>(written) / static_cast<double>(startFree) * 100.0 / 2.0);
  if (!(cells > 0)) return 0;
  return cells > 50 ? 50 : static_cast<std::int16_t>(cells);
}

// What a drive may still report free when it refuses more data and counts
// as full: 1 MiB, or a thousandth of what was free at the start.
std::int64_t nearlyFull(std::int64_t startFree) {
  const std::int64_t part = startFree / 1000;
  return part > (1 << 20) ? part : (1 << 20);
}

struct Screen {
  std::int16_t windowFg, windowBg, textAttr, fastVideo;
};

void drawWindow(char letter, const Screen& s) {
  // WINDOW writes some of its arguments back: all of them are set anew.
  std::int16_t style = 1, explode = 400, shadow = -3;
  std::string title;
  WINDOW(3, 14, 5, 65, style, s.windowFg, s.windowBg, explode, shadow, 0, title, 0, s.fastVideo);
  PRINTAT(std::string("Scrubbing ") + letter + ": drive.", 3, 30, s.textAttr, 0, s.fastVideo);
  PRINTAT(scale, 4, 15, s.textAttr, 0, s.fastVideo);
}

// The bar grows only, so printing it again when it is unchanged would show nothing new.
void showBar(std::int16_t n, std::int16_t& shown, const Screen& s) {
  if (n != shown) PRINTAT(std::string(static_cast<std::size_t>(n), barCell), 5, 15, s.textAttr, 0, s.fastVideo);
  shown = n;
}

// Fills the scratch file until the drive reports no free space. A write
// that fails or moves nothing, and a drive that stops answering, end it too.
Fill FILLDRV(const std::string& drive, std::int16_t handle, const Screen& s, std::string& problem) {
  std::int64_t chunk = firstChunk;
  std::int64_t written = 0;
  const std::int64_t startFree = DISKFREE(drive);
  std::string stars(static_cast<std::size_t>(chunk), '*');
  std::int16_t shown = 0;
  for (std::int64_t writes = 0;; ++writes) {
    const std::int64_t free = DISKFREE(drive);
    if (written != 0) {
      showBar(barLength(written, startFree), shown, s);
    }
    if (free <= 25) {
      if (free < 0 && written != 0) {
        problem = "scrubbing stopped, " + reason(21);
        return Fill::Failed;
      }
      return Fill::Done;
    }
    if (chunk + written >= startFree) chunk = startFree - written - 2;
    if (chunk <= 0) {
      // All that was free at the start is written, yet the drive still
      // reports free space: a file system that compresses, or space freed
      // meanwhile. Writing on would write nothing.
      problem = "the free space did not go down as " + scratchName + " grew; it may not all be overwritten";
      return Fill::Failed;
    }
    if (writes % writesPerLook == 0) {
      std::int16_t ascii = 0, scan = 0;
      BUSYKEY(ascii, scan);
      if (ascii == escKey) return Fill::Stopped;
    }
    if (static_cast<std::int64_t>(stars.size()) != chunk) stars.resize(static_cast<std::size_t>(chunk), '*');
    std::int32_t count = 0;
    std::int16_t status = 0;
    FWRITE(handle, stars, count, status);
    if (status > 0) {
      problem = "scrubbing stopped, writing " + scratchName + " failed (" + reason(status) + ")";
      return Fill::Failed;
    }
    written += count;
    if (status == -1) {
      // A full disk before the free space reads as nothing: a file system
      // keeps a few blocks back for its own records (ext4 does), and then
      // the drive is as full as data can make it. Much space left means a
      // limit on the file instead (a quota, the largest file size).
      const std::int64_t left = DISKFREE(drive);
      if (left < 0) {
        problem = "scrubbing stopped, " + reason(21);
        return Fill::Failed;
      }
      if (left <= nearlyFull(startFree)) {
        showBar(barLength(written, startFree), shown, s);
        return Fill::Done;
      }
      if (count == 0) {
        problem = "scrubbing stopped, nothing more could be written although " + std::to_string(left) +
                  " bytes are free (" + reason(-1) + ")";
        return Fill::Failed;
      }
    }
  }
}

// One drive: the window, the scratch file filled, flushed and deleted.
Fill SCRUBDRV(char letter, const Screen& s) {
  const std::string drive(1, letter);
  const std::string where = drive + ":";
  const std::string name = where + "\\" + scratchName;
  drawWindow(letter, s);
  std::int16_t err = 0;
  SETDRIVE(drive);
  SETDIR("\\", err);

  // A file found under the name goes first and the scratch file is made
  // anew, never through whatever the name leads to: emptying it in place
  // would follow a symbolic link planted there onto another file. Marked
  // before it exists, so that no moment is left in which a signal would
  // leave it behind.
  std::int16_t found = 0;
  FDELETE(name, found);
  FSCRMARK(name, err);
  std::int16_t handle = 0;
  if (err == 0) FMKNEW(name, 0, handle, err);
  // Still there: why the old one could not go says more.
  if (err == 80 && found != 0 && found != 2) err = found;
  if (err != 0) {
    FSCRDONE();
    SAY(where + " not scrubbed, " + scratchName + " cannot be created (" + reason(err) + ")");
    return Fill::Failed;
  }
  std::string problem;
  const Fill fill = FILLDRV(drive, handle, s, problem);
  if (fill != Fill::Stopped) {
    // The asterisks reach the disk before the file goes; otherwise the
    // deletion would drop them from the cache unwritten.
    FSYNC(handle, err);
    if (err != 0 && problem.empty()) problem = "the asterisks may not have reached the disk (" + reason(err) + ")";
  }
  FCLOSE(handle);
  FDELETE(name, err);
  FSCRDONE();
  if (!problem.empty()) SAY(where + " " + problem);
  if (err != 0) SAY(name + " cannot be deleted (" + reason(err) + "); delete it by hand");
  return problem.empty() ? fill : Fill::Failed;
}

}  // namespace

void SCRUB(const std::string& homeDrive, std::int16_t windowFg, std::int16_t windowBg, std::int16_t textAttr,
           std::int16_t fastVideo) {
  const Screen s{windowFg, windowBg, textAttr, fastVideo};
  const std::string drives = DRIVELST();
  std::string done;
  for (const char letter : drives) {
    if (SCRUBDRV(letter, s) == Fill::Stopped) {
      SAY(std::string("task 1 stopped by Esc while scrubbing ") + letter + ":; " +
           (done.empty() ? "no drive was done" : "drives done: " + done));
      break;
    }
    done += (done.empty() ? "" : " ") + std::string(1, letter) + ":";
  }
  std::int16_t err = 0;
  SETDRIVE(homeDrive);
  SETDIR("\\TARVIK", err);
}
