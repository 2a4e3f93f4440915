// The drive map and the start drive and directories.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/dos/internal.h"
#include "platform/settings.h"
#include "platform/startup.h"

namespace platform::dos {
namespace {

// Resolves links and the . and .. parts to an absolute path. Answers empty when the path cannot be
// resolved, for example when it does not exist.
std::string realPath(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// mkdir -p, private to the user as data directories should be.
void makeDirs(const std::string& path) {
  // Builds the path one component at a time from hostParts, and stops at the first mkdir failure
  // other than "already exists".
  std::string sofar;
  for (const std::string& part : hostParts(path)) {
    sofar += "/" + part;
    if (::mkdir(sofar.c_str(), 0700) != 0 && errno != EEXIST) return;
  }
}

// Entries are separated by ';', and empty ones are skipped, so "c=/data;;D=/mnt;" maps C and D.
// The loop runs while start <= size so that the entry after the last ';' is read. On failure,
// drives may be partly filled, and dosStart discards them.
bool parseDrives(const std::string& text, std::array<Drive, 26>& drives, std::string& problem) {
  std::size_t start = 0;
  bool any = false;
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    const std::string entry = text.substr(start, end - start);
    start = end + 1;
    if (entry.empty()) continue;
    const std::size_t eq = entry.find('=');
    if (eq == std::string::npos) {
      problem = "TARVIK_DRIVES: \"" + entry + "\" has no '=' (expected a letter, '=', an absolute path)";
      return false;
    }
    const std::string letter = entry.substr(0, eq);
    const std::string path = entry.substr(eq + 1);
    // A letter part longer than one character becomes '\0', which then fails the A to Z test.
    char c = letter.size() == 1 ? letter[0] : '\0';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') {
      problem = "TARVIK_DRIVES: \"" + letter + "\" in \"" + entry + "\" is not a drive letter A to Z";
      return false;
    }
    if (path.empty() || path[0] != '/') {
      problem = "TARVIK_DRIVES: the path of drive " + std::string(1, c) + " (\"" + path + "\") is not absolute";
      return false;
    }
    Drive& d = drives[static_cast<std::size_t>(c - 'A')];
    if (d.mapped) {
      problem = "TARVIK_DRIVES: drive " + std::string(1, c) + " is mapped twice";
      return false;
    }
    d.mapped = true;
    d.root = path;
    any = true;
  }
  // Reached when every entry was empty, as in ";;".
  if (!any) {
    problem = "TARVIK_DRIVES is set but maps no drive";
    return false;
  }
  return true;
}

// The base is an absolute XDG_DATA_HOME, else an absolute HOME plus /.local/share, else the passwd
// home directory. HOME=/home/u gives C at /home/u/.local/share/tarvik/C. A failure of makeDirs
// does not make this fail.
bool defaultDrive(std::array<Drive, 26>& drives, std::string& problem) {
  std::string base;
  const char* xdg = platform::setting("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = platform::setting("HOME");
    std::string homeDir = home && home[0] == '/' ? home : "";
    if (homeDir.empty()) {
      if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') homeDir = pw->pw_dir;
    }
    if (homeDir.empty()) {
      problem = "TARVIK_DRIVES is not set and there is no HOME to put drive C in";
      return false;
    }
    base = homeDir + "/.local/share";
  }
  // Index 2 is C, counting A as 0.
  Drive& c = drives[2];
  c.mapped = true;
  c.root = base + "/tarvik/C";
  makeDirs(c.root);
  return true;
}

// The host working directory, when it lies in a mapped drive, gives the
// start drive and its directory; otherwise the lowest letter, in \TARVIK
// when there is one.
void startPlace(State& s) {
  // Picks the mapped drive whose resolved root is the deepest whole-component prefix of the
  // resolved cwd. With roots C=/data and D=/data/games, cwd /data/games/x picks D. Only a strictly
  // deeper root replaces the best, so on equal depth the lowest letter wins.
  char buffer[PATH_MAX];
  const std::string cwd = ::getcwd(buffer, sizeof buffer) ? realPath(buffer) : "";
  const std::vector<std::string> cwdParts = hostParts(cwd);
  int best = -1;
  std::size_t bestDepth = 0;
  for (int i = 0; i < 26 && !cwd.empty(); ++i) {
    const Drive& d = s.drives[static_cast<std::size_t>(i)];
    // Drives whose root did not resolve can never hold the cwd.
    if (!d.mapped || d.realRoot.empty()) continue;
    const std::vector<std::string> rootParts = hostParts(d.realRoot);
    if (rootParts.size() > cwdParts.size()) continue;
    bool inside = true;
    for (std::size_t k = 0; k < rootParts.size() && inside; ++k) inside = rootParts[k] == cwdParts[k];
    if (inside && (best < 0 || rootParts.size() > bestDepth)) {
      best = i;
      bestDepth = rootParts.size();
    }
  }
  if (best >= 0) {
    s.current = best;
    // The drive's directory is the part of the cwd below its root, {"x"} in the example above.
    s.drives[static_cast<std::size_t>(best)].cwd.assign(cwdParts.begin() + static_cast<std::ptrdiff_t>(bestDepth),
                                                       cwdParts.end());
    return;
  }
  // Fallback: the lowest mapped letter, starting in its TARVIK directory only when locate finds
  // one there.
  for (int i = 0; i < 26; ++i) {
    if (!s.drives[static_cast<std::size_t>(i)].mapped) continue;
    s.current = i;
    Place place;
    const std::string tarvik = std::string(1, static_cast<char>('A' + i)) + ":\\TARVIK";
    if (locate(tarvik, place) == 0 && place.exists && S_ISDIR(place.st.st_mode)) {
      s.drives[static_cast<std::size_t>(i)].cwd = {place.name};
    }
    return;
  }
}

}  // namespace

// Created on the first call and shared by every caller.
State& state() {
  static State s;
  return s;
}

// dosStart sets started before any check, so this starts at most once, even when the map is bad.
// The problem text is dropped here.
void ensureStarted() {
  if (state().started) return;
  std::string problem;
  platform::dosStart(problem);
}

}  // namespace platform::dos

bool platform::dosStart(std::string& problem) {
  using namespace platform::dos;
  State& s = state();
  // Clears all earlier state, so a second call maps again from scratch. On any failure, s.drives
  // stays empty.
  s = State{};
  s.started = true;  // even a malformed map leaves a layer with no drives, not a loop
  std::array<Drive, 26> drives{};
  const char* setting = platform::setting("TARVIK_DRIVES");
  if (setting && !parseDrives(setting, drives, problem)) {
    problem = platform::settingSource("TARVIK_DRIVES") + problem;
    return false;
  }
  // A TARVIK_DRIVES that is set but empty goes to parseDrives and fails there. It never falls back
  // to drive C.
  if (!setting && !defaultDrive(drives, problem)) return false;
  for (Drive& d : drives) {
    // realRoot stays empty for a root that does not exist yet.
    if (d.mapped) d.realRoot = realPath(d.root);
  }
  s.drives = drives;
  startPlace(s);
  return true;
}
