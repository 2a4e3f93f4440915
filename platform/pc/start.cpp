// Start-up of the PC: the adapter, the clock, where keys come from and
// where the screen goes, and what happens at the end of the run.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/pc/machine.h"
#include "platform/settings.h"
#include "platform/startup.h"

namespace {

void endOfRun() {
  auto& m = platform::pc::machine();
  if (m.front) m.front->finish();
}

// A program started by the menu finds the menu's screen in video memory,
// as the PC's shared video memory kept it. Anything but a whole screen
// image is ignored.
void takeOverScreen(const char* file) {
  if (!file || !*file) return;
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() != 4000) return;
  std::copy(bytes.begin(), bytes.end(), platform::pc::videoMemory().begin());
}

// Neither a terminal nor a key script: no key can ever come.
bool unattendedRun = false;

std::string lower(const char* s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

bool platform::pcStart(std::string& problem) {
  using namespace platform::pc;
  Machine& m = machine();
  if (m.front) return true;

  int adapter = -1;  // -1 by the terminal, 0 mono, 1 colour
  if (const char* a = platform::setting("TARVIK_ADAPTER")) {
    const std::string v = lower(a);
    if (v == "color" || v == "colour") adapter = 1;
    else if (v == "mono") adapter = 0;
    else {
      problem = platform::settingSource("TARVIK_ADAPTER") + "TARVIK_ADAPTER must be color or mono, not \"" + a + "\"";
      return false;
    }
  }
  if (!setClock(platform::setting("TARVIK_DATE"), platform::setting("TARVIK_TIME"), problem)) return false;

  std::vector<ScriptEvent> events;
  const char* keys = platform::setting("TARVIK_KEYS");
  if (keys && !parseKeyScript(keys, events, problem)) return false;

  std::unique_ptr<FrontEnd> front;
  int colours = 0;
  if (!keys) {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      front = makeTerminal(fd, colours);
      if (!front) ::close(fd);
    }
  }
  bool colour = adapter == 1;
  if (adapter < 0) colour = front ? (colours >= 8 && !std::getenv("NO_COLOR")) : true;
  unattendedRun = !keys && !front;
  if (!front) front = makeHeadless(std::move(events));

  powerOn(colour);
  takeOverScreen(platform::setting("TARVIK_VIDEO"));
  if (const char* screen = platform::setting("TARVIK_SCREEN")) m.screenFile = screen;
  m.front = std::move(front);
  std::atexit(endOfRun);
  return true;
}

bool platform::unattended() { return unattendedRun; }
