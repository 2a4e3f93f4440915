// From a DOS name to a directory descriptor and a host name in it, without
// ever letting the kernel follow a link or climb above a drive's root.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/dos/internal.h"

namespace platform::dos {
namespace {

constexpr int linkLimit = 40;  // as the kernel allows

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameCaseless(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}


// Looks name up in dir: the exact name first, then (caseless) every entry
// that matches regardless of case, the first in byte order when several do.
bool findEntry(int dir, const std::string& name, bool caseless, std::string& found, struct stat& st) {
  if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    found = name;
    return true;
  }
  if (!caseless) return false;
  int listFd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return false;
  DIR* list = fdopendir(listFd);
  if (!list) {
    ::close(listFd);
    return false;
  }
  std::string best;
  while (dirent* e = readdir(list)) {
    std::string entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    if (sameCaseless(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  closedir(list);
  if (best.empty() || fstatat(dir, best.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  found = best;
  return true;
}

struct Level {
  Fd fd;
  std::string name;
};

class Walker {
 public:
  explicit Walker(const Drive& drive) : drive_(drive) {}

  std::int16_t openRoot() {
    int fd = ::open(drive_.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return dosError(errno, Op::Drive);
    stack_.clear();
    stack_.push_back(Level{Fd(fd), ""});
    return 0;
  }

  int top() const { return stack_.back().fd.get(); }

  std::string hostDir() const {
    std::string path = drive_.root;
    for (std::size_t i = 1; i < stack_.size(); ++i) path += "/" + stack_[i].name;
    return path;
  }

  // Into the directory entry `name` of the top directory (a host name that
  // exists), following it when it is a link.
  std::int16_t enter(const std::string& name, const struct stat& st) {
    if (S_ISLNK(st.st_mode)) {
      std::string last;
      if (std::int16_t e = followLink(name, false, last)) return e;
      return 0;
    }
    if (!S_ISDIR(st.st_mode)) return dosError(ENOTDIR, Op::Path);
    int fd = openat(top(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return dosError(errno, Op::Path);
    stack_.push_back(Level{Fd(fd), name});
    return 0;
  }

  // The last entry: fills place.name, exists and st.
  std::int16_t last(const std::string& want, bool caseless, bool follow, Place& place) {
    std::string found;
    struct stat st {};
    if (!findEntry(top(), want, caseless, found, st)) {
      place.exists = false;
      place.name = want;
      if (caseless) {
        for (char& c : place.name) c = upper(c);
      }
      return 0;
    }
    if (S_ISLNK(st.st_mode)) {
      if (!follow) {
        // Acted on as the link itself, but only when it stays in the drive.
        if (std::int16_t e = checkLink(found)) return e;
      } else {
        std::string target;
        if (std::int16_t e = followLink(found, true, target)) return e;
        return last(target, false, true, place);
      }
    }
    place.exists = true;
    place.name = found;
    place.st = st;
    return 0;
  }

  // Works out the link `name` in the top directory. With lastOpen, the last
  // component of the target is left in lastName for the caller; otherwise
  // the target must be a directory and becomes the top.
  std::int16_t followLink(const std::string& name, bool lastOpen, std::string& lastName) {
    if (--budget_ < 0) return dosError(ELOOP, Op::Path);
    std::string target(4096, '\0');
    ssize_t n = readlinkat(top(), name.c_str(), target.data(), target.size());
    if (n < 0) return dosError(errno, Op::Path);
    target.resize(static_cast<std::size_t>(n));
    std::vector<std::string> parts = hostParts(target);
    if (!target.empty() && target[0] == '/') {
      std::size_t skip = 0;
      if (!underRoot(parts, drive_.root, skip) && !underRoot(parts, drive_.realRoot, skip)) {
        return outside;
      }
      parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(skip));
      stack_.resize(1);
    }
    // "a/b/" and "a/.." name directories: the last part is then "." for the caller.
    if (lastOpen && (parts.empty() || target.back() == '/' || parts.back() == "..")) parts.push_back(".");
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const std::string& part = parts[i];
      const bool isLast = i + 1 == parts.size();
      if (part == "..") {
        if (stack_.size() == 1) return outside;
        stack_.pop_back();
        continue;
      }
      if (isLast && lastOpen) {
        lastName = part;
        return 0;
      }
      if (part == ".") continue;
      std::string found;
      struct stat st {};
      if (!findEntry(top(), part, false, found, st)) return dosError(ENOENT, Op::Path);
      if (std::int16_t e = enter(found, st)) return e;
    }
    return 0;
  }

  // A link acted on itself must still point inside the drive.
  std::int16_t checkLink(const std::string& name) {
    Walker probe(drive_);
    for (const Level& level : stack_) {
      int fd = fcntl(level.fd.get(), F_DUPFD_CLOEXEC, 0);
      if (fd < 0) return dosError(errno, Op::Path);
      probe.stack_.push_back(Level{Fd(fd), level.name});
    }
    std::string current = name;
    for (;;) {
      std::string target;
      std::int16_t e = probe.followLink(current, true, target);
      if (e) return e == outside ? outside : 0;
      struct stat st {};
      if (fstatat(probe.top(), target.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) return 0;
      current = target;
    }
  }

  Fd takeTop() { return std::move(stack_.back().fd); }

  static constexpr std::int16_t outside = 5;

 private:
  // Whether host path parts start with the parts of root; skip := their count.
  static bool underRoot(const std::vector<std::string>& parts, const std::string& root, std::size_t& skip) {
    if (root.empty()) return false;
    std::vector<std::string> rootParts = hostParts(root);
    if (rootParts.size() > parts.size()) return false;
    for (std::size_t i = 0; i < rootParts.size(); ++i) {
      if (rootParts[i] != parts[i]) return false;
    }
    skip = rootParts.size();
    return true;
  }

  const Drive& drive_;
  std::vector<Level> stack_;
  int budget_ = linkLimit;
};

}  // namespace

std::vector<std::string> hostParts(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (!part.empty() && part != ".") parts.push_back(part);
      part.clear();
    } else {
      part += path[i];
    }
  }
  return parts;
}

std::int16_t locate(const std::string& dosName, Place& place, bool followLast) {
  ensureStarted();
  place = Place{};
  DosName parsed;
  if (std::int16_t e = parseName(dosName, parsed)) return e;
  State& s = state();
  const int letter = parsed.drive >= 0 ? parsed.drive : s.current;
  const Drive& drive = s.drives[static_cast<std::size_t>(letter)];
  if (!drive.mapped) return 15;  // invalid drive
  place.drive = letter;
  place.trailingSeparator = parsed.trailingSeparator;

  // "." and ".." are worked out on the DOS path first, as DOS does: ".."
  // at the root stays at the root.
  std::vector<std::string> parts = parsed.rooted ? std::vector<std::string>{} : drive.cwd;
  for (const std::string& p : parsed.parts) {
    if (p == ".") continue;
    if (p == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(p);
  }
  place.parts = parts;

  Walker walker(drive);
  if (std::int16_t e = walker.openRoot()) return e;
  if (parts.empty()) {
    // The root itself.
    place.exists = true;
    place.name = ".";
    if (fstat(walker.top(), &place.st) != 0) return dosError(errno, Op::Drive);
    place.hostPath = drive.root;
    place.dir = walker.takeTop();
    return 0;
  }
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string found;
    struct stat st {};
    if (!findEntry(walker.top(), parts[i], true, found, st)) return dosError(ENOENT, Op::Path);
    if (std::int16_t e = walker.enter(found, st)) return e;
  }
  if (std::int16_t e = walker.last(parts.back(), true, followLast, place)) return e;
  place.hostPath = walker.hostDir() + (place.name == "." ? "" : "/" + place.name);
  place.dir = walker.takeTop();
  return 0;
}

std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace platform::dos
