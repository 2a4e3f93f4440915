// DOS attributes on host files: read-only is the owner write bit; hidden,
// system and archive live in user.DOSATTRIB as "0x" and hex, the text Samba
// also reads and writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos/internal.h"

namespace platform::dos {
namespace {

constexpr char xattrName[] = "user.DOSATTRIB";
constexpr std::int16_t keptInXattr = 0x26;  // hidden, system, archive

// "0x22", "0X22", "0x22\0" and Samba's longer binary form, which starts
// with the same text and a zero byte. Anything else reads as no bits.
int parseDosAttrib(const char* text, std::size_t size) {
  if (size < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return 0;
  int value = 0;
  std::size_t digits = 0;
  for (std::size_t i = 2; i < size && digits < 8; ++i, ++digits) {
    const char c = text[i];
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      break;
    }
    value = (value << 4) | d;
  }
  return digits == 0 ? 0 : value;
}

// xattr calls on the descriptor itself, or through /proc for an O_PATH one.
ssize_t getXattr(int fd, bool pathOnly, char* buffer, std::size_t size) {
  if (!pathOnly) return fgetxattr(fd, xattrName, buffer, size);
  return getxattr(procPath(fd).c_str(), xattrName, buffer, size);
}

int setXattr(int fd, bool pathOnly, const std::string& value) {
  if (!pathOnly) return fsetxattr(fd, xattrName, value.data(), value.size(), 0);
  return setxattr(procPath(fd).c_str(), xattrName, value.data(), value.size(), 0);
}

}  // namespace

std::int16_t readAttributes(int fd, bool pathOnly, const struct stat& st) {
  std::int16_t attr = 0;
  if (S_ISDIR(st.st_mode)) attr |= 0x10;
  if (!(st.st_mode & S_IWUSR)) attr |= 0x01;
  if (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)) {
    char buffer[256];
    const ssize_t n = getXattr(fd, pathOnly, buffer, sizeof buffer);
    if (n > 0) attr |= static_cast<std::int16_t>(parseDosAttrib(buffer, static_cast<std::size_t>(n)) & keptInXattr);
  }
  return attr;
}

std::int16_t writeAttributes(int fd, bool pathOnly, const struct stat& st, std::int16_t attr) {
  attr &= 0x27;
  if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return 0;
  const auto setMode = [&](mode_t mode) {
    return pathOnly ? chmod(procPath(fd).c_str(), mode) : fchmod(fd, mode);
  };
  const mode_t oldMode = st.st_mode & 07777;
  // Read-only only for files: a directory without its write bit would stop
  // files being made in it, which DOS's read-only directories never did.
  mode_t newMode = oldMode;
  if (S_ISREG(st.st_mode)) newMode = (attr & 0x01) ? (oldMode & ~static_cast<mode_t>(0222)) : (oldMode | S_IWUSR);

  // Only write the attribute when there is something to say or something to
  // clear, so plain files stay plain.
  char old[256];
  const bool had = getXattr(fd, pathOnly, old, sizeof old) >= 0 || errno == ERANGE;
  mode_t nowMode = oldMode;
  if (had || (attr & keptInXattr) != 0) {
    // Users other than root may set user attributes on writable files only:
    // the write bit goes on for the moment when it is off.
    if (S_ISREG(st.st_mode) && !(oldMode & S_IWUSR) && setMode(oldMode | S_IWUSR) == 0) nowMode |= S_IWUSR;
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(attr | (S_ISDIR(st.st_mode) ? 0x10 : 0)));
    // A file system without user attributes silently keeps read-only only.
    (void)setXattr(fd, pathOnly, text);
  }
  if (newMode != nowMode && setMode(newMode) != 0) return dosError(errno, Op::Attr);
  return 0;
}

namespace {

// Opens the entry of place for attribute work: read-only when allowed (so
// that plain descriptor calls work even without /proc), else as O_PATH.
// Never through a link.
std::int16_t openEntry(const Place& place, Fd& fd, bool& pathOnly, struct stat& st) {
  pathOnly = false;
  if (S_ISREG(place.st.st_mode) || S_ISDIR(place.st.st_mode)) {
    fd = Fd(openat(place.dir.get(), place.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  }
  if (!fd) {
    pathOnly = true;
    fd = Fd(openat(place.dir.get(), place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  }
  if (!fd) return dosError(errno, Op::Attr);
  if (fstat(fd.get(), &st) != 0) return dosError(errno, Op::Attr);
  if (S_ISLNK(st.st_mode)) return 5;  // replaced by a link since the lookup
  return 0;
}

}  // namespace

namespace {
// Opens the entry a DOS name leads to, for reading or changing its attributes.
std::int16_t openNamed(const std::string& name, Fd& fd, bool& pathOnly, struct stat& st) {
  Place place;
  if (std::int16_t e = locate(name, place)) return e;
  if (!place.exists) return place.trailingSeparator ? 3 : 2;
  return openEntry(place, fd, pathOnly, st);
}
}  // namespace

std::int16_t getAttributes(const std::string& name, std::int16_t& attr) {
  attr = 0;
  Fd fd;
  bool pathOnly = false;
  struct stat st {};
  if (std::int16_t e = openNamed(name, fd, pathOnly, st)) return e;
  attr = readAttributes(fd.get(), pathOnly, st);
  return 0;
}

std::int16_t setAttributes(const std::string& name, std::int16_t attr) {
  Fd fd;
  bool pathOnly = false;
  struct stat st {};
  if (std::int16_t e = openNamed(name, fd, pathOnly, st)) return e;
  return writeAttributes(fd.get(), pathOnly, st, attr);
}

}  // namespace platform::dos
