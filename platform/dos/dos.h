// The stand-in for DOS's file, drive and directory functions.
//
// Drives are host directories (TARVIK_DRIVES). A DOS name is resolved one
// component at a time with openat and O_NOFOLLOW from the drive's root, so
// no name reaches a host file outside the mapped directories: ".." stops at
// the root, and a symbolic link is followed by this layer itself, only while
// its target stays below the drive's root (otherwise error 5).
//
// Every function answers 0 or a DOS error code. Host errors become DOS
// codes in one place only (errors.cpp).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::dos {

// What a host error happened during; decides codes like EIO -> read or
// write fault and ENOENT -> file or path not found.
enum class Op {
  Path,      // walking the directories of a name
  Drive,     // opening a drive's root directory
  Open,      // opening or creating a file
  Read,
  Write,
  Seek,
  Truncate,  // a zero-byte write
  Delete,
  Rename,
  Attr,
  Info,      // free space and geometry
};

// The single host-errno -> DOS error code translation.
std::int16_t dosError(int hostErrno, Op op);

// Selected drive, 0 = A. Every drive has its own current directory.
int currentDrive();
bool driveMapped(int drive);
void selectDrive(int drive);  // an unmapped drive is ignored, as DOS does
std::int16_t changeDir(const std::string& path);
// The DOS form of a drive's current directory, "\" or "\TARVIK\MAIL".
std::string currentDir(int drive);
// Host directory a drive is mapped to ("" when unmapped).
std::string driveRoot(int drive);

// Handles from 5 up. Sharing modes are recorded only: the programs share
// files with deny-none and nothing else on the host honours DOS sharing.
std::int16_t create(const std::string& name, int attr, bool exclusive, std::int16_t& handle);
std::int16_t open(const std::string& name, int access, int share, std::int16_t& handle);
std::int16_t close(std::int16_t handle);
// Moves up to n bytes, looping over partial transfers. moved < n without an
// error means end of file (read) or a full disk (write).
std::int16_t read(std::int16_t handle, char* buffer, std::size_t n, std::size_t& moved);
std::int16_t write(std::int16_t handle, const char* buffer, std::size_t n, std::size_t& moved);
// whence: 0 from the start, 1 from the current position, 2 from the end.
std::int16_t seek(std::int16_t handle, std::int64_t offset, int whence, std::int64_t& position);
std::int16_t setAppend(std::int16_t handle);
// The sharing code a handle was opened with (-1 for no such handle).
int shareMode(std::int16_t handle);

// Durability and exclusion.
// An exclusive lock on the whole file (a shared one for a read-only handle),
// held by the handle until unlock or close; 33 when another handle holds one
// and wait is false.
std::int16_t lock(std::int16_t handle, bool wait);
std::int16_t unlock(std::int16_t handle);
// The file's data on the device (fdatasync).
std::int16_t sync(std::int16_t handle);
// Whether name still leads to the file the handle has open (false when the
// name leads nowhere).
std::int16_t sameFile(std::int16_t handle, const std::string& name, bool& same);
// Flushes the directory that holds name, so that a rename or a new entry
// survives a power loss.
std::int16_t syncDir(const std::string& name);

// Rewrites of shared files. A companion is a host name beside a file that
// no DOS name can reach (".USER.ACT~old", ".USER.ACT~new"), so it never
// meets a user's file; only a rewrite of that file, holding its lock, makes
// or removes one, and one found later is what a killed rewrite left.
enum class Companion { Old, New };
// A new empty file without a name (O_TMPFILE) in the directory of name,
// with the host permissions and owner of the file name leads to. Where the
// file system cannot make unnamed files it is made as the New companion.
std::int16_t createScratch(const std::string& name, std::int16_t& handle);
// The scratch file of handle becomes the New companion of name (whole and
// flushed first, by the caller); a leftover New companion is replaced.
std::int16_t nameScratch(std::int16_t handle, const std::string& name);
// The New companion of name takes name in one step, replacing the file
// there (a writable file only, 5 otherwise).
std::int16_t publish(const std::string& name);
// The companion becomes a second name of the file name leads to (a
// leftover companion is replaced); 1 when the file system has no hard links.
std::int16_t linkCompanion(const std::string& name, Companion which);
std::int16_t removeCompanion(const std::string& name, Companion which);  // 0 when there is none
// exists: the companion is there; same: it is the file other leads to.
std::int16_t findCompanion(const std::string& name, Companion which, const std::string& other, bool& exists,
                           bool& same);
// newName made as a second name of oldName's file: 80 when newName exists,
// 1 when the file system has no hard links.
std::int16_t link(const std::string& oldName, const std::string& newName);
// Appends all n bytes at the end of the file, or nothing: the room is
// taken first where the file system allows, and a short write is cut back.
// full: nothing was written because the disk is full.
std::int16_t appendAll(std::int16_t handle, const char* buffer, std::size_t n, bool& full);

std::int16_t remove(const std::string& name);
std::int16_t rename(const std::string& oldName, const std::string& newName);
std::int16_t getAttributes(const std::string& name, std::int16_t& attr);
std::int16_t setAttributes(const std::string& name, std::int16_t attr);
// True when name is a file that can be opened for reading.
bool fileExists(const std::string& name);
// The host path a DOS name leads to (links inside the drive followed), for
// handing to outside programs such as BLOCK; the entry need not exist.
// "." gives the current directory of the current drive.
std::int16_t hostPath(const std::string& name, std::string& path);

struct DiskSpace {
  std::int32_t sectorsPerCluster = 0;
  std::int32_t bytesPerSector = 0;
  std::int64_t totalClusters = 0;
  std::int64_t freeClusters = 0;
  std::int64_t freeBytes = 0;
};
// drive 0 = A; -1 = the current drive.
std::int16_t diskSpace(int drive, DiskSpace& space);

// DOS name handling, exposed for tests and the fuzz target.
// Splits a DOS name into drive (0 = A, -1 when no "X:" prefix), whether it
// starts at the root, and its components, each cut to 8.3; "." and ".." are
// kept as components. Answers 0 or a DOS error: 3 for an empty name or a
// malformed one (an empty part, a character DOS does not allow in names,
// a blank inside a part, a second dot, a part that is only an extension),
// 15 for a drive prefix that is not a letter. Blanks at the end of a part
// are dropped, as DOS drops them.
struct DosName {
  int drive = -1;
  bool rooted = false;
  bool trailingSeparator = false;
  std::vector<std::string> parts;
};
std::int16_t parseName(const std::string& name, DosName& out);
// One name part cut to the DOS 8.3 form, case kept.
std::string cut83(const std::string& part);

// Test seams. resetForTests closes every handle and forgets the drive map,
// so that the next call reads TARVIK_DRIVES afresh.
void resetForTests();
// The next read or write on any handle moves at most `after` bytes and then
// fails with hostErrno (ENOSPC on a write gives the short count of a full disk).
enum class Fault { Read, Write };
void failNext(Fault which, int hostErrno, std::size_t after = 0);
// Makes the layer act as on a file system without unnamed files (O_TMPFILE)
// or without hard links, as network and FAT file systems are.
void limitFileSystem(bool unnamedFiles, bool hardLinks);
// From this call on the drive reports freeBytes (in whole clusters of
// clusterBytes) less the clusters its files have grown by since, counted
// from the sizes of the files below its root. Data written through handles
// opened on it afterwards is not stored (the files grow sparse), so a test
// can fill a disk of any size at once.
void simulateSpace(int drive, std::int64_t freeBytes, std::int32_t clusterBytes);
// Called with the drive (0 = A) at the start of every free-space reading.
void onSpaceQuery(std::function<void(int)> hook);

}  // namespace platform::dos
