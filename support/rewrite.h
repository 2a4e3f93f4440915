// One rewrite of a shared data file under the locking rule of files.h:
// the old file stays whole under its usual name (and, for the run, under
// its temporary name too) until the new one, flushed, takes that name in
// one step. What a killed run leaves is found and tidied by the next one.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SharedFile {
  std::string live;                 // the usual name
  std::string temp;                 // where this program keeps the old file during the run ("" none)
  std::vector<std::string> others;  // the temporary names other programs use for it
};

class Rewrite {
 public:
  using Note = std::function<void(const std::string&)>;
  // stopped: the words that end a note when the rewrite stops ("task 3
  // stopped").
  Rewrite(SharedFile file, Note note, std::string stopped);
  ~Rewrite();
  Rewrite(const Rewrite&) = delete;
  Rewrite& operator=(const Rewrite&) = delete;

  enum Result { ok, missing, stopped };
  // Opens the live file and locks it, waiting a while for another run that
  // holds it (and saying so). create: a missing file is made empty.
  // missing: there is no file (nothing noted); stopped: noted why.
  Result LOCK(bool create = false);
  // Files left by a killed run: temporary names that are only second names
  // of the live file, or of the old file a finished run replaced, go; any
  // other stops the rewrite with a note naming the files and what to do.
  bool TIDY();
  // When only the temporary file is there (the live file is missing): it
  // takes the usual name again. True when it did (noted).
  bool RESTORE();
  // The old file under its temporary name, and the scratch file for the new
  // one. False when it stopped (noted, nothing changed).
  bool PREPARE();
  // The new file, flushed, takes the usual name; the directory is flushed;
  // the old file goes. False when it stopped (noted; the live file as it was).
  bool COMMIT();
  // Two steps of COMMIT for rewrites of more than one file: STAGE flushes
  // the new file and gives it its hidden name; PUBLISH puts it in place and
  // flushes the directory; FINISH lets the old file go.
  // keep: when the new file cannot take its name, it stays staged for the
  // next run to put in place (another file of the set already has its new
  // form).
  bool STAGE();
  bool PUBLISH(bool keep = false);
  void FINISH();
  // Drops the new file and the temporary name: the live file is as it was.
  void ABANDON();

  std::int16_t source() const { return source_; }  // the locked live file
  std::int16_t target() const { return target_; }  // the new file
  const SharedFile& file() const { return file_; }

 private:
  void CLOSEALL();
  // The temporary name and the mark go; the old file keeps its usual name.
  void DROPTEMP();
  SharedFile file_;
  Note note_;
  std::string stopped_;
  std::int16_t source_ = -1;
  std::int16_t target_ = -1;
  bool linked_ = false;  // the temporary name and the mark were made
};

// Words for a DOS error code in a note (-1: the disk is full).
std::string ERRWORDS(std::int16_t code);
