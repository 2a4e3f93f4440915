// Files by handle and by name, free space and restart.
// Every service reports DOS error codes (0 = success) and never prompts,
// retries or ends the program. Sizes and positions are 64-bit: a modern
// disk is larger than DOS ever imagined.
#pragma once
#include <fcntl.h>

#include <cstdint>
#include <string>

// <fcntl.h> names O_APPEND FAPPEND as a macro; it is a routine here. Included
// first so that no later inclusion brings the macro back.
#undef FAPPEND

// Access codes for FOPEN (low two bits).
constexpr std::int16_t accessRead = 0;
constexpr std::int16_t accessWrite = 1;
constexpr std::int16_t accessReadWrite = 2;
// Sharing codes for FOPEN (low three bits).
constexpr std::int16_t shareCompat = 0;
constexpr std::int16_t shareDenyAll = 1;
constexpr std::int16_t shareDenyWrite = 2;
constexpr std::int16_t shareDenyRead = 3;
constexpr std::int16_t shareDenyNone = 4;

void FCREATE(const std::string& name, std::int16_t attr, std::int16_t& handle, std::int16_t& err);
void FOPEN(const std::string& name, std::int16_t access, std::int16_t share, std::int16_t& handle,
           std::int16_t& err);
void FCLOSE(std::int16_t handle);
// Creates the file only when no file of that name exists (err 80 when one
// does), so that two programs creating the same file never empty each other's.
void FMKNEW(const std::string& name, std::int16_t attr, std::int16_t& handle, std::int16_t& err);
// Puts the handle in append mode: every later FWRITE goes to the end of the
// file in one indivisible step, whatever other processes append meanwhile.
void FAPPEND(std::int16_t handle, std::int16_t& err);

// Reads buffer.size() bytes into buffer in place. count := bytes moved;
// status := 0 when all were moved, -1 when fewer, else the error code
// (count := requested length then). Bytes past a short read keep their values.
void FREAD(std::int16_t handle, std::string& buffer, std::int32_t& count, std::int16_t& status);
// Writes all of buffer. A zero-length write sets the file size to the position.
void FWRITE(std::int16_t handle, const std::string& buffer, std::int32_t& count, std::int16_t& status);

void FSEEKEND(std::int16_t handle);
void FSEEKREL(std::int16_t handle, std::int64_t offset);
void FSEEKTO(std::int16_t handle, std::int64_t pos);  // 1-based position
// Offset (recno - 1) * reclen, both as unsigned 16-bit numbers, product 32 bits.
void FSEEKREC(std::int16_t handle, std::int16_t reclen, std::int16_t recno);
void FPOS(std::int16_t handle, std::int64_t& pos);  // 1-based
std::int64_t FPOS(std::int16_t handle);
void FSIZE(std::int16_t handle, std::int64_t& size);  // position kept; 0 on failure
std::int64_t FSIZE(std::int16_t handle);
void FTRUNC(std::int16_t handle, std::int64_t length, std::int16_t& err);

void FEXISTS(const std::string& name, std::int16_t& flag);  // -1 or 0
std::int16_t FEXISTS(const std::string& name);
void FDELETE(const std::string& name, std::int16_t& err);
void FRENAME(const std::string& oldName, const std::string& newName, std::int16_t& err);

// Files shared by several programs: the locking rule.
//
// USER.ACT, AUDIT.ACT, EMPLOYEE.DAT, ACCOUNT.DAT and the mail files are
// written by more than one program. Every writer follows one rule:
// - A rewrite (a compaction, the trim of the log) opens the file under its
//   usual (live) name with FOPENLCK, holding an exclusive lock on it for
//   its whole run. It writes the new file as an unnamed scratch file
//   (FSCRATCH, locked as well), flushes it (FSYNC), gives it the live name
//   in one step (FSTAGE, FPUBSTG), flushes the directory (DIRSYNC) and only then
//   lets the old file go. It closes the old file and the new one last, so
//   the locks go with the end of the run. The live name always names a
//   whole file.
// - An append or a write in place takes the same lock with FOPENLCK (or
//   FWAITLCK), which checks after locking that the name still leads to the
//   locked file and tries again when a rewrite put a new one there
//   meanwhile. It never writes into a file that a rewrite is replacing:
//   the rewrite holds the old file's lock until the new one has the name,
//   and the new one's until it is done. It closes the file (and so gives
//   the lock back) as soon as its write is done; it never holds the lock
//   while it waits for the operator.
// - Readers that need a stable view take a shared lock the same way with a
//   read-only handle.
// The locks are open-file-description locks: they belong to the handle and
// go with FCLOSE or the end of the process, also a killed one.
//
// wait 0: err 33 at once when another handle holds the lock; otherwise wait.
void FLOCK(std::int16_t handle, std::int16_t wait, std::int16_t& err);
void FUNLOCK(std::int16_t handle, std::int16_t& err);
// -1 when name still leads to the file open on handle, else 0. A locker
// checks this after FLOCK: a rewrite may have put a new file under the name.
void FSAME(std::int16_t handle, const std::string& name, std::int16_t& same);
// Opens name (access as FOPEN, deny none), locks it and makes sure the name
// still leads to the locked file, trying again when a rewrite replaced it
// meanwhile. create nonzero: a missing file is made (never emptied when
// another program makes it first). wait as FLOCK.
void FOPENLCK(const std::string& name, std::int16_t access, std::int16_t create, std::int16_t wait,
              std::int16_t& handle, std::int16_t& err);
// FOPENLCK that waits at most `seconds` for the lock (err 33 after that).
void FWAITLCK(const std::string& name, std::int16_t access, std::int16_t create, std::int16_t seconds,
              std::int16_t& handle, std::int16_t& err);
// The file's data reaches the device (fdatasync).
void FSYNC(std::int16_t handle, std::int16_t& err);
// The directory that holds name reaches the device, with its renames and
// new entries.
void DIRSYNC(const std::string& name, std::int16_t& err);
// newName becomes a second name of oldName's file (a hard link): err 80
// when newName exists, 1 when the file system has no such links.
void FLINK(const std::string& oldName, const std::string& newName, std::int16_t& err);
// Appends all of buffer at the end of the file or nothing at all: a write
// cut short is taken back. err 0, -1 when the disk is full (nothing
// written), else the error code.
void FAPPALL(std::int16_t handle, const std::string& buffer, std::int16_t& err);

// The steps of a rewrite that the programs share (see the rule above).
// FSCRATCH: a new, unnamed file in the directory of name, with its host
// permissions, open for reading and writing and locked. A scratch file
// that is closed before FSTAGE is gone.
void FSCRATCH(const std::string& name, std::int16_t& handle, std::int16_t& err);
// FSTAGE gives the flushed scratch file a hidden name beside name; FPUBSTG
// puts it under name in one step (err 5 when the file there is read-only).
// Two steps, so that a rewrite of several files can stage them all first.
void FSTAGE(std::int16_t handle, const std::string& name, std::int16_t& err);
void FPUBSTG(const std::string& name, std::int16_t& err);
// Whether a staged file of name is waiting (-1) or not (0).
std::int16_t FSTAGED(const std::string& name);
// A hidden second name of the file name leads to, made while a rewrite
// keeps the old file under a temporary name too, so that a later run can
// tell that temporary file for the rewrite's own: FMARKED answers -1 when
// other leads to the marked file, 1 when a mark exists for another file,
// 0 when there is no mark. FUNMARK and FUNSTAGE drop the hidden names
// (nothing else holds on to them).
void FMARK(const std::string& name, std::int16_t& err);
std::int16_t FMARKED(const std::string& name, const std::string& other);
void FUNMARK(const std::string& name);
void FUNSTAGE(const std::string& name);

// drive: first character names the drive; empty = current. -1 for an invalid drive.
void DISKFREE(const std::string& drive, std::int64_t& bytes);
std::int64_t DISKFREE(const std::string& drive);
void DISKINFO(const std::string& drive, std::int32_t& sectorsPerCluster, std::int64_t& totalClusters,
              std::int32_t& bytesPerSector);

// Warm restart. On this host: clears the screen, says so on standard error
// and ends the program with status 0. Never touches the host.
[[noreturn]] void REBOOT();

// Records of reclen bytes in a file of size bytes: size / reclen rounded to
// the nearest whole number, an exact half to the even neighbour.
std::int64_t recordCount(std::int64_t size, std::int64_t reclen);
