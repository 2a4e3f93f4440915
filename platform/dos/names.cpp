// DOS names: separators, the drive prefix and the 8.3 cut.
#include <cstring>

#include "platform/dos/dos.h"

namespace platform::dos {
namespace {

constexpr std::size_t nameLimit = 79;  // DOS's buffer holds 79 characters and a zero
constexpr std::int16_t badName = 3;    // a malformed name is a path that cannot be found

bool allowedChar(unsigned char c) {
  if (c >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

// One part between separators: trailing blanks dropped (fixed-width fields
// hand names over padded), then checked and cut to 8.3.
std::int16_t checkPart(std::string part, std::string& out) {
  while (!part.empty() && part.back() == ' ') part.pop_back();
  if (part.empty()) return badName;
  if (part == "." || part == "..") {
    out = part;
    return 0;
  }
  const std::size_t dot = part.find('.');
  const std::string base = part.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : part.substr(dot + 1);
  if (base.empty()) return badName;
  // A second dot would make DOS drop the rest silently; "USER.ACT.OLD" must
  // not turn into USER.ACT, so it is refused.
  if (ext.find('.') != std::string::npos) return badName;
  for (unsigned char c : base + ext) {
    if (!allowedChar(c)) return badName;
  }
  out = cut83(part);
  return 0;
}

}  // namespace

std::string cut83(const std::string& part) {
  if (part == "." || part == "..") return part;
  const std::size_t dot = part.find('.');
  std::string base = part.substr(0, dot);
  if (base.size() > 8) base.resize(8);
  if (dot == std::string::npos) return base;
  std::string ext = part.substr(dot + 1);
  if (ext.size() > 3) ext.resize(3);
  return ext.empty() ? base : base + "." + ext;
}

std::int16_t parseName(const std::string& name, DosName& out) {
  out = DosName{};
  std::string s = name.substr(0, nameLimit);
  if (s.empty()) return badName;
  std::size_t i = 0;
  if (s.size() >= 2 && s[1] == ':') {
    const unsigned char letter = static_cast<unsigned char>(s[0]);
    if (letter >= 'a' && letter <= 'z') {
      out.drive = letter - 'a';
    } else if (letter >= 'A' && letter <= 'Z') {
      out.drive = letter - 'A';
    } else {
      return 15;  // invalid drive
    }
    i = 2;
  }
  if (i < s.size() && (s[i] == '\\' || s[i] == '/')) {
    out.rooted = true;
    ++i;
  }
  std::string part;
  for (; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '\\' || s[i] == '/') {
      if (i == s.size() && part.empty()) {
        // "X:", "\" or a name ending in a separator.
        out.trailingSeparator = !out.parts.empty();
        break;
      }
      std::string cut;
      if (std::int16_t e = checkPart(part, cut)) return e;
      out.parts.push_back(cut);
      part.clear();
    } else {
      part += s[i];
    }
  }
  return 0;
}

}  // namespace platform::dos
