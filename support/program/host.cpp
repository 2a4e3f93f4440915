/*
 * Maps DOS names to host paths through platform::dos::hostPath, and builds directory making,
 * program lookup, child runs and UTF-8 text on top of it. A failed mapping becomes a DOS error
 * code, an empty string or -1 with a reason.
 */
#include "support/host.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos.h"
#include "platform/pc/child.h"
#include "platform/pc/cp437.h"

void MKDIR(const std::string& path, std::int16_t& err) {
  std::string host;
  err = platform::dos::hostPath(path, host);
  if (err != 0) return;
  // A host failure is reported as the DOS error code for an open.
  if (::mkdir(host.c_str(), 0777) != 0) err = platform::dos::dosError(errno, platform::dos::Op::Open);
}

std::string hostPlace(const std::string& dosName) {
  std::string host;
  return platform::dos::hostPath(dosName, host) == 0 ? host : std::string();
}

std::string programDir() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // When the /proc/self/exe link cannot be read, the answer is ".".
  if (n <= 0) return ".";
  std::string self(buffer, static_cast<std::size_t>(n));
  const std::size_t slash = self.rfind('/');
  // A program file in the root, such as "/tarvik", has its slash at 0 and gets "/" rather than an
  // empty string.
  return slash == 0 ? "/" : self.substr(0, slash);
}

int runProgram(const std::string& file, const std::vector<std::string>& args, const std::string& dosDir,
               const std::vector<std::string>& extraEnv, const std::string& errFile, std::string& problem) {
  std::string dir;
  if (platform::dos::hostPath(dosDir, dir) != 0) {
    problem = dosDir + " leads to no directory";
    return -1;
  }
  return platform::pc::runChild(file, args, dir, extraEnv, errFile, problem);
}

std::string utf8Text(const std::string& cp437) {
  std::string out;
  for (char c : cp437) {
    const auto b = static_cast<std::uint8_t>(c);
    // Printable ASCII 32..126 passes through unchanged; control bytes and bytes 127..255 become
    // the UTF-8 form of the screen glyph.
    if (b >= 32 && b < 127) out += c;
    else out += platform::pc::glyphUtf8(b);
  }
  return out;
}
