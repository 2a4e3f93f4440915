// The table of open handles and the operations on files by handle and by
// name.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/internal.h"

namespace platform::dos {
namespace {

constexpr std::int16_t firstHandle = 5;  // 0-4 belong to DOS's standard devices
constexpr std::size_t handleCount = 250;

struct Handle {
  int fd = -1;
  int access = 0;  // 0 read, 1 write, 2 both
  int share = 0;   // recorded, not enforced
  bool unnamed = false;  // a scratch file made with O_TMPFILE
  bool sparse = false;  // test seam: data not stored
};
std::array<Handle, handleCount> table;

struct PendingFault {
  bool armed = false;
  Fault which = Fault::Read;
  int hostErrno = 0;
  std::size_t after = 0;
} fault;

// Test seam: what the file system is taken to lack.
bool refuseUnnamed = false;
bool refuseLinks = false;

Handle* lookup(std::int16_t handle) {
  if (handle < firstHandle || handle >= firstHandle + static_cast<int>(handleCount)) return nullptr;
  Handle& h = table[static_cast<std::size_t>(handle - firstHandle)];
  return h.fd >= 0 ? &h : nullptr;
}

std::int16_t allocate(Fd& fd, int access, int share, std::int16_t& handle) {
  for (std::size_t i = 0; i < handleCount; ++i) {
    if (table[i].fd < 0) {
      table[i] = Handle{fd.release(), access, share};
      handle = static_cast<std::int16_t>(firstHandle + static_cast<int>(i));
      return 0;
    }
  }
  return 4;  // too many open files
}

bool readOnly(const struct stat& st) { return S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR); }

// Opens an existing entry of place as a regular file. Everything that is
// not one (a directory, a device, a pipe) is refused before it is opened,
// so that nothing blocks or acts on open. Read-only is enforced here, for
// root as for everyone else.
std::int16_t openExisting(const Place& place, int flags, bool writing, Fd& out) {
  if (!S_ISREG(place.st.st_mode)) return 5;
  if (writing && readOnly(place.st)) return 5;
  Fd fd(openat(place.dir.get(), place.name.c_str(), flags | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return dosError(errno, Op::Open);
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) return dosError(errno, Op::Open);
  if (!S_ISREG(st.st_mode) || (writing && readOnly(st))) return 5;
  fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  out = std::move(fd);
  return 0;
}

// A write on a simulated disk: the file grows by n bytes that are not stored.
ssize_t skipWrite(int fd, std::size_t n) {
  const off_t pos = lseek(fd, 0, SEEK_CUR);
  struct stat st {};
  const off_t end = pos + static_cast<off_t>(n);
  if (pos < 0 || fstat(fd, &st) != 0 || (end > st.st_size && ftruncate(fd, end) != 0) || lseek(fd, end, SEEK_SET) < 0)
    return -1;
  return static_cast<ssize_t>(n);
}

// How much of the next transfer may happen before an injected fault.
std::size_t faultLimit(Fault which, std::size_t n) {
  if (!fault.armed || fault.which != which) return n;
  return fault.after < n ? fault.after : n;
}

bool faultDue(Fault which, std::size_t moved) {
  if (!fault.armed || fault.which != which || moved < fault.after) return false;
  fault.armed = false;
  errno = fault.hostErrno;
  return true;
}

std::int16_t placeOf(const std::string& name, Place& place) {
  if (std::int16_t e = locate(name, place, false)) return e;
  if (place.trailingSeparator) return 3;
  return 0;
}

// The place of the new name of a move or link from `from`. Both names must
// be on one drive; the drive of the new name is checked before anything
// about it is looked up, as DOS does.
std::int16_t placeOfNew(const Place& from, const std::string& newName, Place& to) {
  DosName parsedNew;
  if (std::int16_t e = parseName(newName, parsedNew)) return e;
  if ((parsedNew.drive >= 0 ? parsedNew.drive : currentDrive()) != from.drive) return 17;
  return placeOf(newName, to);
}

// The places of an existing file and of its new name on the same drive.
std::int16_t placesOfFile(const std::string& oldName, const std::string& newName, Place& from, Place& to) {
  if (std::int16_t e = placeOf(oldName, from)) return e;
  if (!from.exists) return 2;
  if (!S_ISREG(from.st.st_mode)) return 5;
  return placeOfNew(from, newName, to);
}

}  // namespace

std::int16_t open(const std::string& name, int access, int share, std::int16_t& handle) {
  access &= 3;
  if (access == 3) return 12;  // invalid access code
  Place place;
  if (std::int16_t e = locate(name, place)) return e;
  if (place.trailingSeparator) return 3;
  if (!place.exists) return 2;
  const int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
  Fd fd;
  if (std::int16_t e = openExisting(place, flags, access != 0, fd)) return e;
  if (std::int16_t e = allocate(fd, access, share & 7, handle)) return e;
  table[static_cast<std::size_t>(handle - firstHandle)].sparse = sparseDrive(place.drive);
  return 0;
}

std::int16_t create(const std::string& name, int attr, bool exclusive, std::int16_t& handle) {
  if (attr & 0x18) return 5;  // neither a directory nor a volume label is made this way
  for (int attempt = 0; attempt < 3; ++attempt) {
    Place place;
    if (std::int16_t e = locate(name, place)) return e;
    if (place.trailingSeparator) return 3;
    Fd fd;
    if (place.exists) {
      if (exclusive) return 80;  // file exists
      if (std::int16_t e = openExisting(place, O_RDWR, true, fd)) return e;
      if (ftruncate(fd.get(), 0) != 0) return dosError(errno, Op::Open);
    } else {
      fd = Fd(openat(place.dir.get(), place.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
      if (!fd) {
        // Made by someone else meanwhile: FMKNEW loses, FCREATE tries again.
        if (errno == EEXIST && !exclusive) continue;
        return dosError(errno, Op::Open);
      }
    }
    // The new attributes; the handle stays open for writing even when they
    // make the file read-only, as on DOS.
    struct stat st {};
    if (fstat(fd.get(), &st) == 0) writeAttributes(fd.get(), false, st, static_cast<std::int16_t>(attr));
    if (std::int16_t e = allocate(fd, 2, 0, handle)) return e;
    table[static_cast<std::size_t>(handle - firstHandle)].sparse = sparseDrive(place.drive);
    return 0;
  }
  return 5;
}

std::int16_t close(std::int16_t handle) {
  Handle* h = lookup(handle);
  if (!h) return 6;
  const int rc = ::close(h->fd);
  *h = Handle{};
  return rc == 0 || errno == EINTR ? 0 : dosError(errno, Op::Write);
}

std::int16_t read(std::int16_t handle, char* buffer, std::size_t n, std::size_t& moved) {
  moved = 0;
  Handle* h = lookup(handle);
  if (!h) return 6;
  if (h->access == 1) return 5;
  while (moved < n) {
    if (faultDue(Fault::Read, moved)) return dosError(errno, Op::Read);
    const ssize_t r = ::read(h->fd, buffer + moved, faultLimit(Fault::Read, n) - moved);
    if (r < 0) {
      if (errno == EINTR) continue;
      return dosError(errno, Op::Read);
    }
    if (r == 0) break;  // end of file
    moved += static_cast<std::size_t>(r);
  }
  return 0;
}

std::int16_t write(std::int16_t handle, const char* buffer, std::size_t n, std::size_t& moved) {
  moved = 0;
  Handle* h = lookup(handle);
  if (!h) return 6;
  if (h->access == 0) return 5;
  if (n == 0) {
    // DOS's zero-byte write makes the current position the file's size.
    const off_t pos = lseek(h->fd, 0, SEEK_CUR);
    if (faultDue(Fault::Write, 0) || pos < 0 || ftruncate(h->fd, pos) != 0) return dosError(errno, Op::Truncate);
    return 0;
  }
  while (moved < n) {
    ssize_t w;
    if (faultDue(Fault::Write, moved)) {
      w = -1;
    } else {
      const std::size_t now = faultLimit(Fault::Write, n) - moved;
      w = h->sparse ? skipWrite(h->fd, now) : ::write(h->fd, buffer + moved, now);
    }
    if (w < 0) {
      if (errno == EINTR) continue;
      // A full disk is not an error on DOS: the count comes back short.
      if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) return 0;
      return dosError(errno, Op::Write);
    }
    if (w == 0) return 0;
    moved += static_cast<std::size_t>(w);
  }
  return 0;
}

std::int16_t seek(std::int16_t handle, std::int64_t offset, int whence, std::int64_t& position) {
  Handle* h = lookup(handle);
  if (!h) return 6;
  const int how = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END;
  const off_t r = lseek(h->fd, static_cast<off_t>(offset), how);
  if (r < 0) return dosError(errno, Op::Seek);
  position = r;
  return 0;
}

std::int16_t setAppend(std::int16_t handle) {
  Handle* h = lookup(handle);
  if (!h) return 6;
  const int flags = fcntl(h->fd, F_GETFL);
  if (flags < 0 || fcntl(h->fd, F_SETFL, flags | O_APPEND) != 0) return dosError(errno, Op::Write);
  return 0;
}

int shareMode(std::int16_t handle) {
  Handle* h = lookup(handle);
  return h ? h->share : -1;
}

std::int16_t lock(std::int16_t handle, bool wait) {
  Handle* h = lookup(handle);
  if (!h) return 6;
  // Open-file-description locks: owned by the handle, not the process, so a
  // second handle of the same program conflicts too, and they reach network
  // file systems that honour POSIX locks.
  struct flock fl {};
  fl.l_type = h->access == 0 ? F_RDLCK : F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // the whole file, however it grows
  while (fcntl(h->fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    return dosError(errno, Op::Info);
  }
  return 0;
}

std::int16_t unlock(std::int16_t handle) {
  Handle* h = lookup(handle);
  if (!h) return 6;
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  if (fcntl(h->fd, F_OFD_SETLK, &fl) != 0) return dosError(errno, Op::Info);
  return 0;
}

std::int16_t sync(std::int16_t handle) {
  Handle* h = lookup(handle);
  if (!h) return 6;
  while (fdatasync(h->fd) != 0) {
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == EROFS) return 0;  // nothing of it can be cached
    return dosError(errno, Op::Write);
  }
  return 0;
}

std::int16_t sameFile(std::int16_t handle, const std::string& name, bool& same) {
  same = false;
  Handle* h = lookup(handle);
  if (!h) return 6;
  struct stat mine {};
  if (fstat(h->fd, &mine) != 0) return dosError(errno, Op::Info);
  Place place;
  if (std::int16_t e = locate(name, place)) return e;
  if (place.trailingSeparator) return 3;
  if (!place.exists) return 0;
  same = place.st.st_dev == mine.st_dev && place.st.st_ino == mine.st_ino;
  return 0;
}

std::int16_t syncDir(const std::string& name) {
  Place place;
  if (std::int16_t e = locate(name, place, false)) return e;
  // The directory descriptor may be O_PATH; fsync wants a real one.
  Fd dir(openat(place.dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return dosError(errno, Op::Info);
  while (fsync(dir.get()) != 0) {
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == EROFS) return 0;
    return dosError(errno, Op::Write);
  }
  return 0;
}

bool fileExists(const std::string& name) {
  Place place;
  if (locate(name, place) != 0 || place.trailingSeparator || !place.exists) return false;
  Fd fd;
  return openExisting(place, O_RDONLY, false, fd) == 0;
}

std::int16_t remove(const std::string& name) {
  Place place;
  if (std::int16_t e = locate(name, place, false)) return e;
  if (place.trailingSeparator) return 3;
  if (!place.exists) return 2;
  if (S_ISDIR(place.st.st_mode) || readOnly(place.st)) return 5;
  if (unlinkat(place.dir.get(), place.name.c_str(), 0) != 0) return dosError(errno, Op::Delete);
  return 0;
}

std::int16_t rename(const std::string& oldName, const std::string& newName) {
  Place from;
  if (std::int16_t e = placeOf(oldName, from)) return e;
  if (!from.exists) return 2;
  if (from.name == ".") return 5;  // a drive's root
  Place to;
  if (std::int16_t e = placeOfNew(from, newName, to)) return e;
  // Never over an existing name: the compaction code relies on the refusal
  // to find a stale temporary file.
  if (to.exists) return 5;
  if (renameat2(from.dir.get(), from.name.c_str(), to.dir.get(), to.name.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return dosError(errno, Op::Rename);
  // A file system without RENAME_NOREPLACE: a hard link fails on an existing
  // name just the same.
  if (S_ISREG(from.st.st_mode)) {
    if (linkat(from.dir.get(), from.name.c_str(), to.dir.get(), to.name.c_str(), 0) == 0) {
      unlinkat(from.dir.get(), from.name.c_str(), 0);
      return 0;
    }
    // No hard links here either: only then a look before the plain rename.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return dosError(errno, Op::Rename);
  }
  struct stat st {};
  if (fstatat(to.dir.get(), to.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return 5;
  if (renameat(from.dir.get(), from.name.c_str(), to.dir.get(), to.name.c_str()) != 0) return dosError(errno, Op::Rename);
  return 0;
}

namespace {

std::string companionName(const std::string& host, Companion which) {
  return "." + host + (which == Companion::Old ? "~old" : "~new");
}

bool noHardLinks(int e) { return e == EPERM || e == EOPNOTSUPP || e == EMLINK || e == ENOSYS; }

}  // namespace

std::int16_t createScratch(const std::string& name, std::int16_t& handle) {
  Place place;
  if (std::int16_t e = placeOf(name, place)) return e;
  mode_t mode = 0666 & ~[] {
    const mode_t m = umask(0);
    umask(m);
    return m;
  }();
  if (place.exists) mode = place.st.st_mode & 07777;
  bool unnamed = true;
  Fd fd;
  errno = EOPNOTSUPP;
  if (!refuseUnnamed) fd = Fd(openat(place.dir.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode & 0777));
  if (!fd) {
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) return dosError(errno, Op::Open);
    // No unnamed files here: the New companion instead, made afresh.
    unnamed = false;
    const std::string scratch = companionName(place.name, Companion::New);
    unlinkat(place.dir.get(), scratch.c_str(), 0);
    fd = Fd(openat(place.dir.get(), scratch.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777));
    if (!fd) return dosError(errno, Op::Open);
  }
  // The permissions and owner of the file it will replace; best effort, as
  // only root may give a file away.
  fchmod(fd.get(), mode);
  if (place.exists && geteuid() == 0) {
    if (fchown(fd.get(), place.st.st_uid, place.st.st_gid) == 0) fchmod(fd.get(), mode);
  }
  if (std::int16_t e = allocate(fd, 2, 0, handle)) return e;
  table[static_cast<std::size_t>(handle - firstHandle)].unnamed = unnamed;
  return 0;
}

std::int16_t nameScratch(std::int16_t handle, const std::string& name) {
  Handle* h = lookup(handle);
  if (!h) return 6;
  Place place;
  if (std::int16_t e = placeOf(name, place)) return e;
  if (!h->unnamed) return 0;  // made under the companion already
  const std::string scratch = companionName(place.name, Companion::New);
  unlinkat(place.dir.get(), scratch.c_str(), 0);
  if (linkat(AT_FDCWD, procPath(h->fd).c_str(), place.dir.get(), scratch.c_str(), AT_SYMLINK_FOLLOW) != 0)
    return dosError(errno, Op::Rename);
  h->unnamed = false;
  return 0;
}

std::int16_t publish(const std::string& name) {
  Place place;
  if (std::int16_t e = placeOf(name, place)) return e;
  // Only a writable file may be replaced, as only such a one may be deleted.
  if (place.exists && (!S_ISREG(place.st.st_mode) || readOnly(place.st))) return 5;
  const std::string scratch = companionName(place.name, Companion::New);
  if (renameat(place.dir.get(), scratch.c_str(), place.dir.get(), place.name.c_str()) != 0)
    return dosError(errno, Op::Rename);
  return 0;
}

std::int16_t linkCompanion(const std::string& name, Companion which) {
  Place place;
  if (std::int16_t e = placeOf(name, place)) return e;
  if (!place.exists) return 2;
  if (!S_ISREG(place.st.st_mode)) return 5;
  const std::string companion = companionName(place.name, which);
  unlinkat(place.dir.get(), companion.c_str(), 0);
  if (refuseLinks) return 1;
  if (linkat(place.dir.get(), place.name.c_str(), place.dir.get(), companion.c_str(), 0) != 0)
    return noHardLinks(errno) ? 1 : dosError(errno, Op::Rename);
  return 0;
}

std::int16_t removeCompanion(const std::string& name, Companion which) {
  Place place;
  if (std::int16_t e = placeOf(name, place)) return e;
  const std::string companion = companionName(place.name, which);
  if (unlinkat(place.dir.get(), companion.c_str(), 0) != 0 && errno != ENOENT) return dosError(errno, Op::Delete);
  return 0;
}

std::int16_t findCompanion(const std::string& name, Companion which, const std::string& other, bool& exists,
                           bool& same) {
  exists = same = false;
  Place place;
  if (std::int16_t e = placeOf(name, place)) return e;
  struct stat st {};
  if (fstatat(place.dir.get(), companionName(place.name, which).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? 0 : dosError(errno, Op::Info);
  exists = true;
  Place that;
  if (std::int16_t e = placeOf(other, that)) return e;
  same = that.exists && that.st.st_dev == st.st_dev && that.st.st_ino == st.st_ino;
  return 0;
}

std::int16_t link(const std::string& oldName, const std::string& newName) {
  Place from, to;
  if (std::int16_t e = placesOfFile(oldName, newName, from, to)) return e;
  if (to.exists) return 80;
  if (refuseLinks) return 1;
  if (linkat(from.dir.get(), from.name.c_str(), to.dir.get(), to.name.c_str(), 0) == 0) return 0;
  if (errno == EEXIST) return 80;
  return noHardLinks(errno) ? 1 : dosError(errno, Op::Rename);
}

std::int16_t appendAll(std::int16_t handle, const char* buffer, std::size_t n, bool& full) {
  full = false;
  Handle* h = lookup(handle);
  if (!h) return 6;
  if (h->access == 0) return 5;
  const off_t end = lseek(h->fd, 0, SEEK_END);
  if (end < 0) return dosError(errno, Op::Seek);
  if (n == 0) return 0;
  // Room first: a file system that can say so refuses here, before a byte
  // is written.
  if (fallocate(h->fd, FALLOC_FL_KEEP_SIZE, end, static_cast<off_t>(n)) != 0 &&
      (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
    full = true;
    return 0;
  }
  std::size_t moved = 0;
  while (moved < n) {
    ssize_t w;
    if (faultDue(Fault::Write, moved)) {
      w = -1;
    } else {
      w = pwrite(h->fd, buffer + moved, faultLimit(Fault::Write, n) - moved, end + static_cast<off_t>(moved));
    }
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      const int e = w < 0 ? errno : ENOSPC;
      // Never a torn record: the file goes back to the length it had.
      while (ftruncate(h->fd, end) != 0 && errno == EINTR) {
      }
      if (e == ENOSPC || e == EDQUOT || e == EFBIG) {
        full = true;
        return 0;
      }
      return dosError(e, Op::Write);
    }
    moved += static_cast<std::size_t>(w);
  }
  lseek(h->fd, 0, SEEK_END);
  return 0;
}

void resetForTests() {
  for (Handle& h : table) {
    if (h.fd >= 0) ::close(h.fd);
    h = Handle{};
  }
  fault = PendingFault{};
  refuseUnnamed = refuseLinks = false;
  resetSpaceSeams();
  state() = State{};
}

void failNext(Fault which, int hostErrno, std::size_t after) { fault = PendingFault{true, which, hostErrno, after}; }

void limitFileSystem(bool unnamedFiles, bool hardLinks) {
  refuseUnnamed = !unnamedFiles;
  refuseLinks = !hardLinks;
}

}  // namespace platform::dos
