// Drive selection, current directories and free space.
#include <sys/statvfs.h>

#include <cerrno>

#include "platform/dos/internal.h"

namespace platform::dos {

int currentDrive() {
  ensureStarted();
  return state().current;
}

bool driveMapped(int drive) {
  ensureStarted();
  return drive >= 0 && drive < 26 && state().drives[static_cast<std::size_t>(drive)].mapped;
}

// A drive outside 0 to 25 or not mapped is passed by driveMapped as false, so the current drive
// stays as it was.
void selectDrive(int drive) {
  if (driveMapped(drive)) state().current = drive;
}

std::string driveRoot(int drive) { return driveMapped(drive) ? state().drives[static_cast<std::size_t>(drive)].root : ""; }

// The drive's remembered parts joined with backslashes: parts TARVIK and MAIL give "\TARVIK\MAIL",
// and no parts gives "\".
std::string currentDir(int drive) {
  if (!driveMapped(drive)) return "";
  std::string path;
  for (const std::string& part : state().drives[static_cast<std::size_t>(drive)].cwd) path += "\\" + part;
  return path.empty() ? "\\" : path;
}

// The current directory is set on the drive the path names, which need not be the selected one; a
// missing entry or a file gives 3.
std::int16_t changeDir(const std::string& path) {
  Place place;
  if (std::int16_t e = locate(path, place)) return e;
  if (!place.exists || !S_ISDIR(place.st.st_mode)) return 3;  // path not found
  state().drives[static_cast<std::size_t>(place.drive)].cwd = place.parts;
  return 0;
}

std::int16_t hostPath(const std::string& name, std::string& path) {
  Place place;
  if (std::int16_t e = locate(name, place)) return e;
  path = place.hostPath;
  return 0;
}

// The result is zeroed first, so an error leaves all fields 0; the hook runs before the simulated
// space is checked.
std::int16_t diskSpace(int drive, DiskSpace& space) {
  space = DiskSpace{};
  if (drive < 0) drive = currentDrive();
  if (!driveMapped(drive)) return 15;
  spaceQueried(drive);
  if (simulatedSpace(drive, space)) return 0;
  struct statvfs vfs {};
  if (statvfs(state().drives[static_cast<std::size_t>(drive)].root.c_str(), &vfs) != 0) {
    return dosError(errno, Op::Info);
  }
  // 512-byte sectors when the block size allows, so that clusters times
  // sectors times bytes gives exactly the free bytes.
  const std::int64_t block = vfs.f_frsize ? static_cast<std::int64_t>(vfs.f_frsize) : static_cast<std::int64_t>(vfs.f_bsize);
  // A 4096-byte block gives 8 sectors of 512; a 1000-byte block gives one sector of 1000 bytes.
  if (block >= 512 && block % 512 == 0) {
    space.bytesPerSector = 512;
    space.sectorsPerCluster = static_cast<std::int32_t>(block / 512);
  } else {
    space.bytesPerSector = static_cast<std::int32_t>(block);
    space.sectorsPerCluster = 1;
  }
  space.totalClusters = static_cast<std::int64_t>(vfs.f_blocks);
  // Blocks free to unprivileged users (f_bavail), not all free blocks.
  space.freeClusters = static_cast<std::int64_t>(vfs.f_bavail);
  space.freeBytes = space.freeClusters * block;
  return 0;
}

}  // namespace platform::dos
