// State and helpers shared by the parts of the DOS stand-in.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "platform/dos/dos.h"

namespace platform::dos {

// An owned host descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

struct Drive {
  bool mapped = false;
  std::string root;      // as configured
  std::string realRoot;  // with links resolved, when the directory exists
  std::vector<std::string> cwd;  // components below the root
};

struct State {
  bool started = false;
  std::array<Drive, 26> drives{};
  int current = 2;
};
State& state();
void ensureStarted();

// Where a DOS name leads: the directory that holds the entry and the entry's
// host name there. Symbolic links inside the drive have been followed (the
// last one only when asked), so dir is always a real directory of the drive.
struct Place {
  int drive = -1;
  Fd dir;
  std::string name;           // host name found, or the upper-case name a new entry gets
  bool exists = false;
  struct stat st {};          // of the entry itself (lstat) when it exists
  bool trailingSeparator = false;
  std::vector<std::string> parts;  // the DOS path from the root, "." and ".." worked out
  std::string hostPath;       // root + the host names walked
};
// 0, or the DOS error: 3 for a malformed name or a missing directory on the
// way, 15 for an unmapped drive, 21 for a drive that is not ready, 5 for a
// link that leads out of the drive. A missing last entry is not an error
// here: exists is false and the caller decides.
std::int16_t locate(const std::string& dosName, Place& place, bool followLast = true);

// The components of a host path, without empty ones and ".".
std::vector<std::string> hostParts(const std::string& path);

// Host path for /proc-based access to an O_PATH descriptor.
std::string procPath(int fd);

// Attributes of an open entry; fd may be an O_PATH descriptor.
std::int16_t readAttributes(int fd, bool pathOnly, const struct stat& st);
// Sets read-only (files only) and the user.DOSATTRIB bits; a file system
// without user attributes keeps only read-only.
std::int16_t writeAttributes(int fd, bool pathOnly, const struct stat& st, std::int16_t attr);

// The test seams of free space (spaceseam.cpp): whether the drive is
// simulated (space then filled in), whether its data is kept out of files,
// the hook, and clearing them all.
bool simulatedSpace(int drive, DiskSpace& space);
bool sparseDrive(int drive);
void spaceQueried(int drive);
void resetSpaceSeams();

}  // namespace platform::dos
