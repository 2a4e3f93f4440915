#include "tests/common/harness.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace harness {

TempDir::TempDir() {
  std::string templ = (fs::temp_directory_path() / "tarvik-test-XXXXXX").string();
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string Screen::row(int r) const {
  std::string s;
  for (int c = 1; c <= 80; ++c) s += static_cast<char>(ch(r, c));
  return s;
}

std::string Screen::rowText(int r) const {
  std::string s = row(r);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::optional<Screen> readScreen(const fs::path& file) {
  std::string bytes = readFile(file);
  if (bytes.size() != 4000) return std::nullopt;
  Screen s;
  std::copy(bytes.begin(), bytes.end(), s.bytes.begin());
  return s;
}

fs::path binary(const std::string& name) { return fs::path(TARVIK_BIN_DIR) / name; }


Run runProgram(const std::string& name, const RunOptions& opts) {
  Run run;
  TempDir scratch;
  run.screenFile = opts.screenFile.empty() ? scratch / "screen" : opts.screenFile;

  std::map<std::string, std::string> env;
  for (const char* keep : {"HOME", "PATH", "LANG", "TMPDIR"}) {
    if (const char* v = std::getenv(keep)) env[keep] = v;
  }
  env["TARVIK_KEYS"] = opts.keys.value_or("");
  env["TARVIK_SCREEN"] = run.screenFile.string();
  // No settings file unless a test gives one: the machine's own stays out.
  env["TARVIK_CONF"] = (scratch / "no-settings-file").string();
  for (const auto& [k, v] : opts.env) env[k] = v;
  std::vector<std::string> envStrings;
  for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::string path = binary(name).string();
  std::vector<std::string> argStrings{path};
  argStrings.insert(argStrings.end(), opts.args.begin(), opts.args.end());
  std::vector<char*> argv;
  for (auto& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

  // Output goes to files so that neither pipe can fill up and stall the child.
  fs::path outFile = scratch / "stdout", errFile = scratch / "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!opts.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, opts.cwd.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // No controlling terminal for the child: a headless run must never need one.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) throw std::runtime_error("cannot start " + path);

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(opts.timeoutSeconds);
  int wstatus = 0;
  for (;;) {
    pid_t w = waitpid(pid, &wstatus, WNOHANG);
    if (w == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      break;
    }
    usleep(2000);
  }
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  run.out = readFile(outFile);
  run.err = readFile(errFile);
  run.screen = readScreen(run.screenFile);
  return run;
}

}  // namespace harness
