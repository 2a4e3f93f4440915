// Current drive and directory, file attributes.
#include "support/drives.h"

#include "platform/dos/dos.h"

namespace dos = platform::dos;

void GETDRIVE(std::string& text) {
  if (!text.empty()) text[0] = static_cast<char>('A' + dos::currentDrive());
}

void SETDRIVE(const std::string& path) {
  if (path.empty()) return;
  // (code AND 1Fh) - 1, so c and C both name drive C.
  dos::selectDrive((static_cast<unsigned char>(path[0]) & 0x1F) - 1);
}

void SETDIR(const std::string& path, std::int16_t& err) { err = dos::changeDir(path); }

void FGETATTR(const std::string& name, std::int16_t& attr) {
  std::int16_t a = 0;
  attr = dos::getAttributes(name, a) == 0 ? a : 0;
}

void FSETATTR(const std::string& name, std::int16_t attr) { dos::setAttributes(name, attr & 0x27); }
