// Password proposals and the list of passwords due for change.
#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <vector>

#include "roster/pwdrule.h"
#include "roster/roster.h"
#include "support/clock.h"
#include "support/drives.h"
#include "support/files.h"
#include "support/screen.h"
#include "support/text.h"
#include "ui/ui.h"

namespace {

std::uint32_t random32() {
  std::uint32_t value = 0;
  for (;;) {
    const ssize_t n = getrandom(&value, sizeof value, 0);
    if (n == static_cast<ssize_t>(sizeof value)) return value;
    if (n < 0 && errno != EINTR) break;
  }
  // No getrandom (an old kernel): the library's own source of the kernel's.
  static std::random_device device;
  return device();
}

// Uniform on 0 .. n-1 (n > 0): draws above the last whole multiple of n are
// drawn again, so no value is likelier than another.
std::uint32_t uniform(std::uint32_t n) {
  const std::uint64_t range = std::uint64_t{1} << 32;
  const std::uint64_t limit = range - range % n;
  for (;;) {
    const std::uint32_t x = random32();
    if (x < limit) return x % n;
  }
}

constexpr std::int16_t wordLen = 4;
constexpr std::int64_t wordsUsed = 1000;

}  // namespace

void GENPWD(std::string& proposal) {
  proposal.clear();
  // Opened for reading only: the word list is the suite's, never ours to make.
  std::int16_t handle = 0, err = 0;
  FOPEN(tarvikPath("WORDS.DAT"), accessRead, shareDenyNone, handle, err);
  if (err == 0) {
    const std::int64_t words = std::min<std::int64_t>(FSIZE(handle) / wordLen, wordsUsed);
    if (words > 0) {
      for (int i = 0; i < 2; ++i) {
        const auto n = static_cast<std::int16_t>(1 + uniform(static_cast<std::uint32_t>(words)));
        std::string word(wordLen, ' ');
        std::int32_t count = 0;
        std::int16_t status = 0;
        FSEEKREC(handle, wordLen, n);
        FREAD(handle, word, count, status);
        proposal += word;
      }
    }
    FCLOSE(handle);
  }
  if (proposal.size() != 2 * wordLen) {
    proposal.clear();
    for (int i = 0; i < 2 * wordLen; ++i) proposal += static_cast<char>('A' + uniform(26));
  }
}

void PWDDUE() {
  SETDRIVE(homeDrive);
  std::int16_t err = 0;
  SETDIR("\\TARVIK", err);
  if (!FEXISTS("USER.ACT")) return;
  std::int16_t handle = 0;
  FOPEN("USER.ACT", accessRead, shareDenyNone, handle, err);
  if (err != 0) return;
  const std::int16_t count = USERCNT(handle);

  std::int16_t month = 0, day = 0, year = 0;
  PARSDATE(month, day, year, dateText());

  std::vector<std::string> due(1);
  // Whole records only, many at a time; a torn last record is no user.
  UserRecord rec;
  readInRuns(handle, count,
             [&](std::int32_t, std::int32_t want, const std::string& buffer, std::int32_t got, std::int16_t status) {
               const std::int32_t whole = status == 0 || status == -1 ? got / userRecLen : 0;
               for (std::int32_t i = 0; i < whole; ++i) {
                 GETREC(buffer.substr(static_cast<std::size_t>(i) * userRecLen, userRecLen), rec);
                 if (!passwordDue(rec, month, day, year)) continue;
                 std::string changed = rec.lastChange;
                 changed.resize(8, ' ');
                 due.push_back(rec.name + "  " + changed);
               }
               return whole >= want;
             });
  FCLOSE(handle);
  if (due.size() < 2) return;

  const std::int16_t fast = sysConfig.fastVideo;
  ScreenImage saved;
  SAVESCRN(saved, 0, fast);
  std::int16_t style = 1, explode = 300, shadow = -3;
  std::string title;
  WINDOW(6, 23, 6, 57, style, sysConfig.windowFg, sysConfig.windowBg, explode, shadow, 0, title, 0, fast);
  PRINTAT(due.size() == 2 ? "User password requiring change." : "User passwords requiring change.", 6, 25, textAttr,
          0, fast);
  std::string chosen;
  style = 1;
  explode = 300;
  shadow = -3;
  SCROLWIN(due, chosen, 12, 22, 18, style, windowAttr, textAttr, textAttr, 0, title, explode, shadow, 0, 0, fast);
  RESTSCRN(saved, 0, fast);
}
