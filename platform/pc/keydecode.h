// Terminal input bytes to BIOS keys and mouse reports. Fed from a string,
// so it can be tested without a terminal.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::pc {

struct InputEvent {
  enum Kind { Key, MousePress, MouseRelease, MouseMove };
  Kind kind = Key;
  std::uint16_t key = 0;  // Key: scan * 256 + character
  int row = 0, col = 0;   // mouse: 1-based cell
  int button = 0;         // 0 left, 1 right, 2 middle (the driver's numbering); -1 all
  bool operator==(const InputEvent&) const = default;
};

class KeyDecoder {
 public:
  void feed(std::string_view bytes) { buf_.append(bytes); }
  // The next complete event. A lone Esc or an unfinished sequence waits for
  // more bytes until timeout() says none are coming.
  bool next(InputEvent& ev);
  bool pending() const { return !buf_.empty(); }
  // No more bytes came: take what is pending as it stands (a lone Esc is
  // the Esc key).
  void timeout() { flush_ = true; }

 private:
  enum class Result { Event, Skip, NeedMore };
  Result escape(InputEvent& ev, std::size_t& used);
  Result csi(InputEvent& ev, std::size_t& used);
  Result utf8(InputEvent& ev, std::size_t& used);
  std::string buf_;
  bool flush_ = false;
};

}  // namespace platform::pc
