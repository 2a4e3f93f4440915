// tarvik init: a new \TARVIK with the starter files. Nothing that exists is
// ever overwritten; the run says what it made and what it left alone.
#include <cstdio>
#include <string>

#include "support/drives.h"
#include "support/files.h"
#include "support/host.h"
#include "tarvik/starter.h"
#include "tarvik/tarvik.h"

namespace {

bool isDirectory(const std::string& path) {
  std::int16_t attr = 0;
  FGETATTR(path, attr);
  return (attr & 0x10) != 0;
}

void say(const char* what, const std::string& path) { std::printf("%s %s\n", what, path.c_str()); }

// false when the directory is not there afterwards.
bool makeDir(const std::string& path) {
  if (isDirectory(path)) {
    say("Left alone (it exists):", path);
    return true;
  }
  std::int16_t err = 0;
  MKDIR(path, err);
  if (err != 0) {
    std::fprintf(stderr, "tarvik: cannot make %s (DOS error %d)\n", path.c_str(), err);
    return false;
  }
  say("Made", path);
  return true;
}

// false when the file could not be written.
bool makeFile(const std::string& path, const std::string& bytes) {
  std::int16_t handle = -1, err = 0;
  FMKNEW(path, 0, handle, err);
  if (err == 80) {
    say("Left alone (it exists):", path);
    return true;
  }
  if (err != 0) {
    std::fprintf(stderr, "tarvik: cannot make %s (DOS error %d)\n", path.c_str(), err);
    return false;
  }
  std::int32_t count = 0;
  std::int16_t status = 0;
  FWRITE(handle, bytes, count, status);
  FCLOSE(handle);
  if (status != 0 || count != static_cast<std::int32_t>(bytes.size())) {
    // A half-written starter file would only hide the fault from the next run.
    FDELETE(path, err);
    std::fprintf(stderr, "tarvik: cannot write %s (%s)\n", path.c_str(),
                 status == -1 ? "the disk is full" : ("DOS error " + std::to_string(status)).c_str());
    return false;
  }
  say("Made", path);
  return true;
}

}  // namespace

bool suiteExists() { return isDirectory(suitePath("")); }

int INITSUIT() {
  const std::string root = hostPlace(homeLetter() + ":\\");
  if (!root.empty()) std::printf("Drive %s: is %s\n", homeLetter().c_str(), root.c_str());
  bool ok = makeDir(suitePath("")) && makeDir(suitePath("MAIL"));
  if (ok) {
    for (const StarterFile& f : starterFiles()) ok = makeFile(suitePath(f.name), f.bytes) && ok;
  }
  return ok ? 0 : 1;
}
