// Files by handle and by name, on the DOS stand-in of the platform.
#include "support/files.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/dos/dos.h"

namespace dos = platform::dos;

void FCREATE(const std::string& name, std::int16_t attr, std::int16_t& handle, std::int16_t& err) {
  std::int16_t h = 0;
  // FMKNEW passes true here instead; under it an existing name fails with error 80, which OPENAPP
  // and FOPENLCK rely on.
  err = dos::create(name, attr, false, h);
  // handle is written only on success, as in FOPEN.
  if (err == 0) handle = h;
}

void FMKNEW(const std::string& name, std::int16_t attr, std::int16_t& handle, std::int16_t& err) {
  std::int16_t h = 0;
  err = dos::create(name, attr, true, h);
  if (err == 0) handle = h;
}

void FOPEN(const std::string& name, std::int16_t access, std::int16_t share, std::int16_t& handle,
           std::int16_t& err) {
  std::int16_t h = 0;
  // Only the low 2 bits of access and the low 3 bits of share reach the platform; higher bits are
  // dropped.
  err = dos::open(name, access & 3, share & 7, h);
  if (err == 0) handle = h;  // unchanged on failure
}

void FCLOSE(std::int16_t handle) { dos::close(handle); }

void FAPPEND(std::int16_t handle, std::int16_t& err) { err = dos::setAppend(handle); }

void FREAD(std::int16_t handle, std::string& buffer, std::int32_t& count, std::int16_t& status) {
  std::size_t moved = 0;
  // Reads straight into the caller's bytes, so a short read leaves the rest as it was.
  const std::int16_t e = dos::read(handle, buffer.data(), buffer.size(), moved);
  if (e) {
    status = e;
    // On an error, count is the whole buffer size, not what moved, so callers test status before
    // trusting count.
    count = static_cast<std::int32_t>(buffer.size());
    return;
  }
  count = static_cast<std::int32_t>(moved);
  // A short read gives -1: asking 1089 bytes with 500 left before the end gives count 500 and
  // status -1.
  status = moved == buffer.size() ? 0 : -1;
}

void FWRITE(std::int16_t handle, const std::string& buffer, std::int32_t& count, std::int16_t& status) {
  std::size_t moved = 0;
  const std::int16_t e = dos::write(handle, buffer.data(), buffer.size(), moved);
  if (e) {
    status = e;
    count = static_cast<std::int32_t>(buffer.size());
    return;
  }
  count = static_cast<std::int32_t>(moved);
  status = moved == buffer.size() ? 0 : -1;  // short: the disk is full
}

void FSEEKEND(std::int16_t handle) {
  std::int64_t pos = 0;
  dos::seek(handle, 0, 2, pos);
}

void FSEEKREL(std::int16_t handle, std::int64_t offset) {
  std::int64_t pos = 0;
  dos::seek(handle, offset, 1, pos);
}

void FSEEKTO(std::int16_t handle, std::int64_t pos) {
  if (pos < 1) return;  // before the first byte: the position stays
  std::int64_t now = 0;
  dos::seek(handle, pos - 1, 0, now);
}

void FSEEKREC(std::int16_t handle, std::int16_t reclen, std::int16_t recno) {
  // Both as unsigned 16-bit numbers, the product in 32 bits: record 61 of
  // 1089 bytes is at 65,340, not at a wrapped 16-bit offset.
  const std::uint32_t index = static_cast<std::uint16_t>(recno - 1);
  const std::uint32_t length = static_cast<std::uint16_t>(reclen);
  std::int64_t now = 0;
  dos::seek(handle, static_cast<std::int64_t>(index * length), 0, now);
}

void FPOS(std::int16_t handle, std::int64_t& pos) {
  std::int64_t now = 0;
  const std::int16_t e = dos::seek(handle, 0, 1, now);
  // Positions are reported from 1; on a seek error pos is the error code plus 1 instead.
  pos = e ? e + 1 : now + 1;
}

std::int64_t FPOS(std::int16_t handle) {
  std::int64_t pos = 0;
  FPOS(handle, pos);
  return pos;
}

void FSIZE(std::int16_t handle, std::int64_t& size) {
  std::int64_t here = 0, end = 0, back = 0;
  size = 0;
  // The size is the end offset, and the pointer goes back to where it was; if either seek fails
  // the size stays 0 and no restore is tried.
  if (dos::seek(handle, 0, 1, here) || dos::seek(handle, 0, 2, end)) return;
  size = end;
  dos::seek(handle, here, 0, back);
}

std::int64_t FSIZE(std::int16_t handle) {
  std::int64_t size = 0;
  FSIZE(handle, size);
  return size;
}

void FTRUNC(std::int16_t handle, std::int64_t length, std::int16_t& err) {
  std::int64_t now = 0;
  // A zero-byte write at the new length, which DOS takes as setting the file's end there.
  err = dos::seek(handle, length, 0, now);
  if (err) return;
  std::size_t moved = 0;
  err = dos::write(handle, "", 0, moved);
}

void FEXISTS(const std::string& name, std::int16_t& flag) { flag = dos::fileExists(name) ? -1 : 0; }

std::int16_t FEXISTS(const std::string& name) { return dos::fileExists(name) ? -1 : 0; }

void FDELETE(const std::string& name, std::int16_t& err) { err = dos::remove(name); }

void FRENAME(const std::string& oldName, const std::string& newName, std::int16_t& err) {
  err = dos::rename(oldName, newName);
}

namespace {
// The drive named by the first character (code AND 1Fh, so A and a are 1),
// 0 and an empty text meaning the current drive; -1 as platform index for it.
int driveIndex(const std::string& drive) {
  if (drive.empty()) return -1;
  const int code = static_cast<unsigned char>(drive[0]) & 0x1F;
  return code == 0 ? -1 : code - 1;
}
}  // namespace

void DISKFREE(const std::string& drive, std::int64_t& bytes) {
  dos::DiskSpace space;
  bytes = dos::diskSpace(driveIndex(drive), space) == 0 ? space.freeBytes : -1;
}

std::int64_t DISKFREE(const std::string& drive) {
  std::int64_t bytes = 0;
  DISKFREE(drive, bytes);
  return bytes;
}

void DISKINFO(const std::string& drive, std::int32_t& sectorsPerCluster, std::int64_t& totalClusters,
              std::int32_t& bytesPerSector) {
  dos::DiskSpace space;
  if (dos::diskSpace(driveIndex(drive), space) != 0) {
    // On failure bytesPerSector is left as the caller had it.
    sectorsPerCluster = -1;
    totalClusters = -1;
    return;
  }
  sectorsPerCluster = space.sectorsPerCluster;
  totalClusters = space.totalClusters;
  bytesPerSector = space.bytesPerSector;
}

void FLOCK(std::int16_t handle, std::int16_t wait, std::int16_t& err) { err = dos::lock(handle, wait != 0); }

void FUNLOCK(std::int16_t handle, std::int16_t& err) { err = dos::unlock(handle); }

void FSAME(std::int16_t handle, const std::string& name, std::int16_t& same) {
  bool result = false;
  // -1 only when the check succeeds and the handle and name are the same file; an error counts as
  // different.
  same = dos::sameFile(handle, name, result) == 0 && result ? -1 : 0;
}

void FOPENLCK(const std::string& name, std::int16_t access, std::int16_t create, std::int16_t wait,
              std::int16_t& handle, std::int16_t& err) {
  constexpr std::int16_t errFileExists = 80;
  // A rewrite that replaces the file between our open and our lock leaves us
  // holding the old one; a few rounds settle it unless rewrites never stop.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::int16_t h = 0;
    // Without create the create step is skipped by acting as if it found the file, so the open
    // below always runs.
    err = create ? dos::create(name, 0, true, h) : errFileExists;
    if (err == errFileExists) err = dos::open(name, access & 3, shareDenyNone, h);
    // Error 2 after a create attempt means the file vanished between the create and the open, and
    // the loop tries again.
    if (err == 2 && create) continue;  // deleted between the two tries
    if (err) return;
    // The lock is taken before the name is compared, so a replacement made before the lock is
    // caught by the check below.
    err = dos::lock(h, wait != 0);
    if (err) {
      dos::close(h);
      return;
    }
    bool same = false;
    err = dos::sameFile(h, name, same);
    if (err == 0 && same) {
      handle = h;
      return;
    }
    // Another file now has the name: drop this handle and its lock and start over on the new one.
    dos::close(h);
    if (err) return;
  }
  // Error 33 is also what FWAITLCK waits on, so an endless run of replacements is retried there
  // like a held lock.
  err = 33;
}

void FSYNC(std::int16_t handle, std::int16_t& err) { err = dos::sync(handle); }

void DIRSYNC(const std::string& name, std::int16_t& err) { err = dos::syncDir(name); }

void FWAITLCK(const std::string& name, std::int16_t access, std::int16_t create, std::int16_t seconds,
              std::int16_t& handle, std::int16_t& err) {
  // Polled rather than blocking, so that the wait has an end; the holders
  // of these locks keep them for moments, a rewrite for seconds at most.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds < 0 ? 0 : seconds);
  auto pause = std::chrono::milliseconds(2);
  for (;;) {
    // Each try passes wait 0, and only error 33 leads to another; any other result, success
    // included, returns at once.
    FOPENLCK(name, access, create, 0, handle, err);
    if (err != 33 || std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(pause);
    // The pause doubles from 2 ms up to a cap of 50: 2, 4, 8, 16, 32, 50, 50 and so on.
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

void FLINK(const std::string& oldName, const std::string& newName, std::int16_t& err) {
  err = dos::link(oldName, newName);
}

void FAPPALL(std::int16_t handle, const std::string& buffer, std::int16_t& err) {
  bool full = false;
  err = dos::appendAll(handle, buffer.data(), buffer.size(), full);
  // A full disk without a platform error is reported as -1, like FWRITE's short-write status.
  if (err == 0 && full) err = -1;
}

void FSCRATCH(const std::string& name, std::int16_t& handle, std::int16_t& err) {
  std::int16_t h = 0;
  err = dos::createScratch(name, h);
  if (err) return;
  // The scratch file is locked at once; if that fails it is closed and handle keeps its old value.
  err = dos::lock(h, false);
  if (err) {
    dos::close(h);
    return;
  }
  handle = h;
}

void FSTAGE(std::int16_t handle, const std::string& name, std::int16_t& err) { err = dos::nameScratch(handle, name); }

void FPUBSTG(const std::string& name, std::int16_t& err) { err = dos::publish(name); }

std::int16_t FSTAGED(const std::string& name) {
  bool exists = false, same = false;
  // Looks for a New companion of name; -1 only when the lookup succeeds and one exists.
  return dos::findCompanion(name, dos::Companion::New, name, exists, same) == 0 && exists ? -1 : 0;
}

void FMARK(const std::string& name, std::int16_t& err) { err = dos::linkCompanion(name, dos::Companion::Old); }

std::int16_t FMARKED(const std::string& name, const std::string& other) {
  bool exists = false, same = false;
  if (dos::findCompanion(name, dos::Companion::Old, other, exists, same) != 0 || !exists) return 0;
  // Three results: 0 when there is no Old companion or the lookup failed, -1 when it is the same
  // file as other, 1 when it exists but differs.
  return same ? -1 : 1;
}

void FUNMARK(const std::string& name) { dos::removeCompanion(name, dos::Companion::Old); }

void FUNSTAGE(const std::string& name) { dos::removeCompanion(name, dos::Companion::New); }
