/*
 * Reads the site's settings file into a process-wide map of name to value and line, and answers
 * lookups from that map or from the environment. setting() loads lazily through ensureLoaded and
 * ignores any load problem, while settingsStart forgets earlier state and loads at once so the
 * caller gets the problem. In a secure-execution run the environment is bypassed for file settings
 * and for TARVIK_, HOME and XDG_DATA_HOME names. Each entry keeps its line number so that
 * settingSource and the duplicate message can point at it.
 */
#include "platform/settings.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

namespace platform {
namespace {

// What the settings file may hold.
constexpr std::array<const char*, 6> fileNames = {"TARVIK_DRIVES",  "DOSPATH",       "COMSPEC",
                                                  "TARVIK_PWKEY",   "TARVIK_PWMASK", "TARVIK_ADAPTER"};
// Checked twice: against the size fstat reports and again as bytes arrive, since the file may grow
// between the two.
constexpr std::size_t maxFileSize = 1 << 20;

bool fileSetting(const std::string& name) {
  for (const char* n : fileNames)
    if (name == n) return true;
  return false;
}

struct Entry {
  std::string value;
  // The 1-based line of the file that set the value.
  int line = 0;
};

struct Settings {
  // Set before the load is tried, so a failed load leaves an empty map that later calls do not
  // retry.
  bool loaded = false;
  std::string path;
  std::map<std::string, Entry> values;
};

Settings& settings() {
  static Settings s;
  return s;
}

std::string trimmed(const std::string& s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const std::size_t last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// Stops at the first bad line. Lines are split on LF, with one trailing CR dropped, and a final
// newline adds no empty line, so DOSPATH=x followed by a newline is one line. Blank lines and
// lines whose first non-blank character is # are skipped. A later # stays in the value, and an
// empty value is kept.
bool parse(const std::string& path, const std::string& text, std::map<std::string, Entry>& values,
           std::string& problem) {
  int number = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string where = path + ", line " + std::to_string(number) + ": ";
    if (line.find('\0') != std::string::npos) {
      problem = where + "holds a NUL byte";
      return false;
    }
    line = trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) {
      problem = where + "\"" + line + "\" is not NAME=VALUE";
      return false;
    }
    const std::string name = trimmed(line.substr(0, eq));
    if (!fileSetting(name)) {
      std::string known;
      for (const char* n : fileNames) known += std::string(known.empty() ? "" : ", ") + n;
      problem = where + "\"" + name + "\" is not a setting this file holds (" + known + ")";
      return false;
    }
    if (auto it = values.find(name); it != values.end()) {
      problem = where + name + " is already set on line " + std::to_string(it->second.line);
      return false;
    }
    values[name] = Entry{trimmed(line.substr(eq + 1)), number};
  }
  return true;
}

// Reads the file into values. A missing file is an empty one; one that is
// there but cannot be read is an error, since running on without the site's
// drives or password key would write the wrong files.
bool load(const std::string& path, std::map<std::string, Entry>& values, std::string& problem) {
  // O_NONBLOCK keeps a FIFO at the path from blocking the open; fstat then rejects anything that
  // is not a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return true;
    problem = "cannot read the settings file " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  std::string text;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) problem = "the settings file " + path + " is not a regular file";
  if (ok && static_cast<std::size_t>(st.st_size) > maxFileSize) {
    problem = "the settings file " + path + " is larger than 1 MiB";
    ok = false;
  }
  while (ok) {
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      problem = "cannot read the settings file " + path + ": " + std::strerror(errno);
      ok = false;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > maxFileSize) {
      problem = "the settings file " + path + " is larger than 1 MiB";
      ok = false;
    }
  }
  ::close(fd);
  return ok && parse(path, text, values, problem);
}

// Loads once; a later call after a failure finds no file settings.
bool ensureLoaded(std::string& problem) {
  Settings& s = settings();
  if (s.loaded) return true;
  s.loaded = true;
  s.path = settingsFile();
  std::map<std::string, Entry> values;
  if (!load(s.path, values, problem)) return false;
  s.values = std::move(values);
  return true;
}

}  // namespace

// AT_SECURE is nonzero when the kernel started the program with raised privileges, such as
// set-user-ID or set-group-ID.
bool secureRun() { return ::getauxval(AT_SECURE) != 0; }

std::string settingsFile() {
  if (!secureRun()) {
    // An empty TARVIK_CONF counts as unset.
    if (const char* conf = std::getenv("TARVIK_CONF"); conf && conf[0] != '\0') return conf;
  }
  return builtSettingsFile;
}

bool settingsStart(std::string& problem) {
  resetSettingsForTests();
  return ensureLoaded(problem);
}

const char* setting(const std::string& name) {
  const bool secure = secureRun();
  // For a file setting, an environment variable that is set, even to an empty string, wins outside
  // a secure run; otherwise the answer is the file's value or nullptr.
  if (fileSetting(name)) {
    if (!secure) {
      if (const char* v = std::getenv(name.c_str())) return v;
    }
    std::string ignored;
    ensureLoaded(ignored);
    const auto& values = settings().values;
    const auto it = values.find(name);
    return it == values.end() ? nullptr : it->second.value.c_str();
  }
  // A secure run takes no other setting of ours from its caller, nor the
  // places the caller's environment would put the default drive.
  if (secure && (name.rfind("TARVIK_", 0) == 0 || name == "HOME" || name == "XDG_DATA_HOME")) return nullptr;
  return std::getenv(name.c_str());
}

std::string settingSource(const std::string& name) {
  // Empty when the value would come from the environment, when the name is not a file setting, or
  // when the file does not set it. This does not load the file, so before a load it is always
  // empty.
  if (!fileSetting(name) || (!secureRun() && std::getenv(name.c_str()))) return "";
  const Settings& s = settings();
  const auto it = s.values.find(name);
  if (it == s.values.end()) return "";
  return s.path + ", line " + std::to_string(it->second.line) + ": ";
}

void resetSettingsForTests() { settings() = Settings{}; }

}  // namespace platform
