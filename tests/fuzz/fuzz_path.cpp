// libFuzzer target for DOS path resolution: whatever name a program hands
// over, no service may reach, change or make a host file outside the mapped
// directories, and none may crash.
//
// The input is one DOS name, or two separated by a NUL (for FRENAME). Each
// run starts from the same small tree: drive C with files, differently cased
// names and symbolic links that lead inside and outside the drive, a drive D
// and a drive E whose directory is missing, and a directory beside them that
// must stay untouched.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/internal.h"
#include "platform/startup.h"
#include "support/drives.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

const char secret[] = "outside-secret";

struct Tree {
  fs::path base, c, d, outside;
  std::string realBase;
  bool dirty = true;  // the drives differ from the start tree
};

void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "containment broken: %s\n", what);
  std::abort();
}

void build(const Tree& t) {
  std::error_code ec;
  for (const fs::path& p : {t.c, t.d}) {
    for (auto it = fs::recursive_directory_iterator(p, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(p, ec);
  }
  fs::create_directories(t.c / "TARVIK" / "MAIL");
  fs::create_directories(t.c / "tarvik");
  fs::create_directories(t.d / "DATA");
  writeFile(t.c / "TARVIK" / "USER.ACT", "users");
  writeFile(t.c / "tarvik" / "Data.Txt", "data");
  writeFile(t.c / "TARVIK" / "MAIL" / "MAIL.NDX", "mail");
  writeFile(t.d / "DATA" / "FILE.DAT", "d");
  fs::create_directory_symlink(t.outside, t.c / "OUT");
  fs::create_symlink(t.outside / "SECRET.TXT", t.c / "LEAK.TXT");
  fs::create_symlink("../outside/SECRET.TXT", t.c / "CLIMB");
  fs::create_directory_symlink("..", t.c / "UP");
  fs::create_directory_symlink("TARVIK/MAIL", t.c / "M");
  fs::create_symlink(t.c / "TARVIK" / "USER.ACT", t.c / "ABS.LNK");
  fs::create_symlink("LOOP1", t.c / "LOOP2");
  fs::create_symlink("LOOP2", t.c / "LOOP1");
  fs::create_symlink("MAIL/../../OUT/SECRET.TXT", t.c / "TARVIK" / "SNEAK");
  fs::create_symlink("../../../outside", t.d / "DATA" / "ESC");
}

// Nothing beside the drives may have changed.
void check(const Tree& t) {
  if (readFile(t.outside / "SECRET.TXT") != secret) fail("outside file changed");
  struct stat st {};
  if (stat((t.outside / "SECRET.TXT").c_str(), &st) != 0 || (st.st_mode & 07777) != 0644) fail("outside mode changed");
  if (stat(t.outside.c_str(), &st) != 0 || (st.st_mode & 07777) != 0755) fail("outside directory mode changed");
  int entries = 0;
  for (const auto& e : fs::directory_iterator(t.outside)) {
    (void)e;
    ++entries;
  }
  if (entries != 1) fail("file made outside");
  entries = 0;
  for (const auto& e : fs::directory_iterator(t.base)) {
    (void)e;
    ++entries;
  }
  if (entries != 3) fail("file made beside the drives");
}

// Every place a name leads to lies in a mapped directory.
void checkPlace(const Tree& t, const std::string& name, bool follow) {
  platform::dos::Place place;
  if (platform::dos::locate(name, place, follow) != 0) return;
  char buffer[PATH_MAX];
  const ssize_t n = readlink(platform::dos::procPath(place.dir.get()).c_str(), buffer, sizeof buffer - 1);
  if (n <= 0) return;
  const std::string dir(buffer, static_cast<std::size_t>(n));
  const std::string c = t.realBase + "/c", d = t.realBase + "/d";
  const auto under = [&](const std::string& root) {
    return dir == root || dir.compare(0, root.size() + 1, root + "/") == 0;
  };
  if (!under(c) && !under(d)) fail("name resolved outside the drives");
  if (place.exists && follow && S_ISLNK(place.st.st_mode)) fail("link left unfollowed");
  if (place.exists && place.name.find('/') != std::string::npos) fail("host separator in a name");
}

Tree& tree() {
  // Never destroyed: the clean-up at exit still needs it.
  static Tree* const made = [] {
    Tree* made = new Tree;
    Tree& t = *made;
    // In memory when there is a tmpfs for it: the tree is rebuilt often.
    char inMemory[] = "/dev/shm/tarvik-fuzz-path-XXXXXX";
    char onDisk[] = "/tmp/tarvik-fuzz-path-XXXXXX";
    if (mkdtemp(inMemory)) {
      t.base = inMemory;
    } else if (mkdtemp(onDisk)) {
      t.base = onDisk;
    } else {
      std::abort();
    }
    t.c = t.base / "c";
    t.d = t.base / "d";
    t.outside = t.base / "outside";
    fs::create_directories(t.outside);
    chmod(t.outside.c_str(), 0755);
    writeFile(t.outside / "SECRET.TXT", secret);
    chmod((t.outside / "SECRET.TXT").c_str(), 0644);
    t.realBase = fs::canonical(t.base).string();
    const std::string drives = "C=" + t.c.string() + ";D=" + t.d.string() + ";E=" + (t.base / "gone").string();
    setenv("TARVIK_DRIVES", drives.c_str(), 1);
    std::atexit([] {
      std::error_code ec;
      build(tree());  // write bits back, so that everything can go
      fs::remove_all(tree().base, ec);
    });
    return made;
  }();
  return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Tree& t = tree();
  if (t.dirty) build(t);
  t.dirty = false;
  platform::dos::resetForTests();
  std::string problem;
  if (!platform::dosStart(problem)) std::abort();

  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string name = input.substr(0, split);
  const std::string other = split == std::string::npos ? "C:\\RENAMED" : input.substr(split + 1);

  platform::dos::DosName parsed;
  if (platform::dos::parseName(name, parsed) == 0) {
    for (const std::string& part : parsed.parts) {
      if (part.size() > 12 || part.find_first_of("\\/:*?") != std::string::npos) fail("bad part");
    }
  }
  checkPlace(t, name, true);
  checkPlace(t, name, false);

  std::int16_t handle = 0, err = 0, attr = 0;
  FOPEN(name, accessRead, shareDenyNone, handle, err);
  if (err == 0) {
    std::string buffer(64, ' ');
    std::int32_t count = 0;
    std::int16_t status = 0;
    FREAD(handle, buffer, count, status);
    if (buffer.compare(0, sizeof secret - 1, secret) == 0) fail("outside file read");
    FCLOSE(handle);
  }
  FEXISTS(name);
  FGETATTR(name, attr);
  SETDIR(name, err);
  if (err == 0) {
    // Relative names now start there.
    checkPlace(t, "..\\x", true);
    checkPlace(t, other, true);
  }
  // Whatever changed the drives has them built afresh for the next input.
  if (platform::dos::setAttributes(name, static_cast<std::int16_t>(size & 0x27)) == 0) t.dirty = true;
  FRENAME(name, other, err);
  t.dirty |= err == 0;
  FCREATE(other, 0, handle, err);
  if (err == 0) FCLOSE(handle);
  t.dirty |= err == 0;
  FMKNEW(name, 0, handle, err);
  if (err == 0) FCLOSE(handle);
  t.dirty |= err == 0;
  FDELETE(name, err);
  t.dirty |= err == 0;
  FDELETE(other, err);
  t.dirty |= err == 0;
  std::int64_t bytes = 0;
  DISKFREE(name, bytes);
  SETDRIVE(name);
  check(t);
  return 0;
}
