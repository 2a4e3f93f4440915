/*
 * Runs another program of the suite. The screen is written to a private temporary file, and the
 * child's environment is the host's with overrides. The child starts through posix_spawn and is
 * waited for while SIGINT and SIGQUIT are ignored here. Afterwards the signal handlers and the
 * screen come back and the temporary file is removed. started numbers the children across the
 * whole run, for the headless key and screen names.
 */
#include "platform/pc/child.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/pc/machine.h"

extern char** environ;

namespace platform::pc {

namespace {

// Counts every call, including calls whose start fails, because n is taken before the video file
// is written.
int started = 0;

// Answers the whole entry when it holds no '='.
std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The screen goes to a private temporary file that the child reads at start.
bool writeVideoFile(std::string& file, std::string& problem) {
  // mkstemp creates a unique file that only the user can read. It is closed at once and filled by
  // name, and it is unlinked if filling fails.
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/tarvik-video-XXXXXX";
  const int fd = ::mkstemp(templ.data());
  if (fd < 0) {
    problem = "cannot make a temporary file for the screen: " + std::string(std::strerror(errno));
    return false;
  }
  ::close(fd);
  file = templ;
  if (!writeScreenFile(file, problem)) {
    ::unlink(file.c_str());
    return false;
  }
  return true;
}

}  // namespace

int runChild(const std::string& file, const std::vector<std::string>& args, const std::string& dir,
             const std::vector<std::string>& extraEnv, const std::string& errFile, std::string& problem) {
  Machine& m = machine();
  const bool headless = !m.front || m.front->headless();
  const int n = ++started;

  std::string video;
  if (!writeVideoFile(video, problem)) return -1;

  std::vector<std::string> set = extraEnv;
  set.push_back("TARVIK_VIDEO=" + video);
  if (headless) {
    const char* keys = std::getenv(("TARVIK_KEYS_" + std::to_string(n)).c_str());
    set.push_back(std::string("TARVIK_KEYS=") + (keys ? keys : ""));
    if (!m.screenFile.empty()) set.push_back("TARVIK_SCREEN=" + m.screenFile + "-" + std::to_string(n));
  }
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = nameOf(entry);
    // In a headless run the parent's TARVIK_SCREEN is always dropped. The child gets one only when
    // screenFile is set: n = 2 with /tmp/s gives TARVIK_SCREEN=/tmp/s-2.
    bool replaced = headless ? name == "TARVIK_SCREEN" : false;
    for (const std::string& s : set) replaced = replaced || nameOf(s) == name;
    if (!replaced) env.push_back(entry);
  }
  // Overrides go at the end, after the host entries they replaced were left out.
  env.insert(env.end(), set.begin(), set.end());

  // These pointers point into env, argv0 and argStrings, which are mutable copies and must stay
  // alive until posix_spawn returns.
  std::vector<char*> envp, argv;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string argv0 = file;
  std::vector<std::string> argStrings = args;
  argv.push_back(argv0.data());
  for (std::string& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  if (!errFile.empty()) posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The parent ignores these signals around the spawn, and an ignored disposition would carry into
  // the child, so the child gets the default ones back.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  // While the child has the terminal, a Ctrl-C typed in a cooked moment is
  // the child's business, as with system(3).
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  releaseScreen();
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, file.c_str(), &actions, &attr, argv.data(), envp.data());
  int status = -1;
  if (rc != 0) {
    problem = "cannot start " + file + ": " + std::strerror(rc);
  } else {
    int w = 0;
    while (::waitpid(pid, &w, 0) < 0 && errno == EINTR) {
    }
    // An exit with code 3 gives 3, and a child ended by signal 15 gives 143.
    status = WIFEXITED(w) ? WEXITSTATUS(w) : 128 + WTERMSIG(w);
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  // Called only after the wait, so the child keeps the terminal for as long as it runs.
  reclaimScreen();
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::unlink(video.c_str());
  return status;
}

}  // namespace platform::pc
