// The hand-off to the suite's outside program BLOCK.
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "roster/roster.h"
#include "support/console.h"

extern char** environ;

namespace {

bool executableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// An executable named BLOCK in any case in the host directory dir.
std::string blockIn(const std::string& dir) {
  if (executableFile(dir + "/BLOCK")) return dir + "/BLOCK";
  std::string found;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d)) {
      if (strcasecmp(e->d_name, "BLOCK") == 0 && executableFile(dir + "/" + e->d_name)) {
        found = dir + "/" + e->d_name;
        break;
      }
    }
    closedir(d);
  }
  return found;
}

// The current DOS directory first, then the host PATH. Only absolute PATH
// entries count: an empty or relative one would make BLOCK whatever lies in
// the directory the program happens to run in.
std::string findBlock() {
  std::string dir;
  if (platform::dos::hostPath(".", dir) == 0) {
    const std::string here = blockIn(dir);
    if (!here.empty()) return here;
  }
  const char* path = std::getenv("PATH");
  std::stringstream entries(path ? path : "");
  while (std::getline(entries, dir, ':')) {
    if (dir.empty() || dir[0] != '/') continue;
    const std::string there = blockIn(dir);
    if (!there.empty()) return there;
  }
  return "";
}

}  // namespace

void RUNBLOCK(const std::string& commandLine) {
  std::vector<std::string> words;
  std::stringstream in(commandLine);
  for (std::string w; in >> w;) words.push_back(w);
  if (words.empty()) return;
  const std::string program = findBlock();
  if (program.empty()) return;

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (std::size_t i = 1; i < words.size(); ++i) argv.push_back(words[i].data());
  argv.push_back(nullptr);

  // BLOCK starts with the signals as a shell would give them; while it runs
  // the keyboard's interrupt and quit are its, not ours (as system() does).
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  conRelease();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), environ) == 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  conReclaim();

  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  posix_spawnattr_destroy(&attr);
}
