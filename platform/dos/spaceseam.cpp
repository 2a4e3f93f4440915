// Test seams of free space: a disk of any size simulated on a small
// directory, and a look at every free-space reading.
#include <array>
#include <filesystem>
#include <system_error>

#include "platform/dos/internal.h"

namespace platform::dos {
namespace {

struct Simulated {
  bool on = false;
  std::int64_t clusterBytes = 0;
  std::int64_t freeClusters = 0;  // when it began
  std::int64_t usedAtStart = 0;
};
std::array<Simulated, 26> simulated;
std::function<void(int)> queryHook;

// Clusters the regular files below root take, by their sizes.
std::int64_t clustersUsed(const std::string& root, std::int64_t clusterBytes) {
  namespace fs = std::filesystem;
  std::int64_t clusters = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    const auto size = static_cast<std::int64_t>(it->file_size(ec));
    if (!ec) clusters += (size + clusterBytes - 1) / clusterBytes;
    ec.clear();
  }
  return clusters;
}

}  // namespace

void simulateSpace(int drive, std::int64_t freeBytes, std::int32_t clusterBytes) {
  if (!driveMapped(drive) || clusterBytes <= 0) return;
  Simulated& s = simulated[static_cast<std::size_t>(drive)];
  s.on = true;
  s.clusterBytes = clusterBytes;
  s.freeClusters = freeBytes / clusterBytes;
  s.usedAtStart = clustersUsed(driveRoot(drive), clusterBytes);
}

void onSpaceQuery(std::function<void(int)> hook) { queryHook = std::move(hook); }

bool simulatedSpace(int drive, DiskSpace& space) {
  const Simulated& s = simulated[static_cast<std::size_t>(drive)];
  // A drive whose directory went away answers as the host says.
  std::error_code ec;
  if (!s.on || !std::filesystem::is_directory(driveRoot(drive), ec)) return false;
  std::int64_t free = s.freeClusters - (clustersUsed(driveRoot(drive), s.clusterBytes) - s.usedAtStart);
  if (free < 0) free = 0;
  if (s.clusterBytes % 512 == 0) {
    space.bytesPerSector = 512;
    space.sectorsPerCluster = static_cast<std::int32_t>(s.clusterBytes / 512);
  } else {
    space.bytesPerSector = static_cast<std::int32_t>(s.clusterBytes);
    space.sectorsPerCluster = 1;
  }
  space.totalClusters = s.freeClusters + s.usedAtStart;
  space.freeClusters = free;
  space.freeBytes = free * s.clusterBytes;
  return true;
}

bool sparseDrive(int drive) { return drive >= 0 && drive < 26 && simulated[static_cast<std::size_t>(drive)].on; }

void spaceQueried(int drive) {
  if (queryHook) queryHook(drive);
}

void resetSpaceSeams() {
  simulated = {};
  queryHook = nullptr;
}

}  // namespace platform::dos
