// Task 1 on a 256 MiB file system against dd filling the same file system
// with zeros in 1 MiB writes (as many as fit) and one fdatasync, both
// including the deletion of what they wrote, in the same run, printed as
// a ratio (goal: at most 1.25). First on a tmpfs, then on an ext4 image on
// disk mounted through a loop device (TMPDIR says where the image goes),
// made without a reserve for root, so that dd run as root fills no more.
// Needs root for the mounts; says so and skips a file system it cannot mount.
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "tests/sweeper/fixture.h"
#include "tests/sweeper/tmpfs.h"

namespace {

using namespace sweepertest;
using Clock = std::chrono::steady_clock;

// Runs a program to its end; its exit status.
int runWait(std::vector<std::string> args, std::vector<std::string> env, const std::string& cwd, bool quiet) {
  return harness::runWait({.argv = args, .env = env, .cwd = cwd, .err = quiet ? "/dev/null" : ""});
}

using harness::median;

double timed(const std::function<void()>& f) {
  sync();
  const auto start = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The two fills in turn, `runs` times, on the file system mounted at root.
void compare(const char* what, const fs::path& root, int runs) {
  Drive d(root);
  const long long free = availableBytes(root);
  const std::vector<std::string> env = {"TARVIK_KEYS=", "TARVIK_DRIVES=C=" + root.string(),
                                        "TARVIK_SCREEN=/dev/null", "PATH=/usr/bin:/bin"};
  const fs::path fill = root / "FILL";
  std::vector<double> scrub, dd;
  for (int i = 0; i < runs; ++i) {
    dd.push_back(timed([&] {
      // Whole megabytes up to the full disk: dd that ran into it would
      // stop with an error and skip its fdatasync.
      const std::string count = "count=" + std::to_string(free >> 20);
      if (runWait({"dd", "if=/dev/zero", "of=" + fill.string(), "bs=1M", count, "conv=fdatasync"}, env, "", true) != 0)
        throw std::runtime_error("dd failed");
      fs::remove(fill);
    }));
    scrub.push_back(timed([&] {
      if (runWait({harness::binary("sweeper").string(), "*1"}, env, d.dir().string(), false) != 0)
        throw std::runtime_error("sweeper failed");
    }));
    if (availableBytes(root) != free || fs::exists(root / "SCRUBED"))
      throw std::runtime_error("the scrub did not give the space back");
  }
  const double s = median(scrub), z = median(dd);
  std::printf("%-40s scrub %8.1f ms  dd %8.1f ms  ratio %5.2f (goal <= 1.25)\n", what, s, z, s / z);
  std::fflush(stdout);
}

// An ext4 image on disk, mounted through a loop device.
class DiskImage {
 public:
  explicit DiskImage(const fs::path& dir) : image_(dir / "disk.img"), mountPoint_(dir / "disk") {
    fs::create_directories(mountPoint_);
    const std::vector<std::string> env = {"PATH=/usr/sbin:/sbin:/usr/bin:/bin"};
    if (runWait({"truncate", "-s", "256M", image_.string()}, env, "", true) != 0) return;
    if (runWait({"mkfs.ext4", "-q", "-F", "-m", "0", image_.string()}, env, "", true) != 0) return;
    mounted_ = runWait({"mount", "-o", "loop", image_.string(), mountPoint_.string()}, env, "", true) == 0;
  }
  ~DiskImage() {
    if (mounted_) runWait({"umount", mountPoint_.string()}, {"PATH=/usr/sbin:/sbin:/usr/bin:/bin"}, "", true);
  }
  bool ok() const { return mounted_; }
  const fs::path& path() const { return mountPoint_; }

 private:
  fs::path image_, mountPoint_;
  bool mounted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  // Cut off by a closed pipe, it would leave its mounts behind.
  signal(SIGPIPE, SIG_IGN);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  try {
    harness::TempDir tmp;
    {
      Tmpfs t(tmp / "tmpfs", "256m");
      if (t.ok()) compare("task 1, 256 MiB tmpfs", t.path(), runs);
      else std::printf("task 1, 256 MiB tmpfs: skipped, %s\n", t.why().c_str());
    }
    {
      DiskImage disk(tmp.path());
      if (disk.ok()) compare("task 1, 256 MiB ext4 image on disk", disk.path(), runs);
      else std::printf("task 1, 256 MiB ext4 on disk: skipped, no loop mount here\n");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
