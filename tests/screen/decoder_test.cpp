// The terminal key decoder, from raw byte strings.
#include <gtest/gtest.h>

#include <vector>

#include "platform/pc/keydecode.h"
#include "platform/pc/keys.h"

namespace {

using platform::pc::InputEvent;
using platform::pc::KeyDecoder;
using platform::pc::makeKey;

// Builds the event expected for a keypress. The pair a, s goes through makeKey in the same way for
// every table row, and the three trailing fields stay zero.
InputEvent key(std::uint8_t a, std::uint8_t s) { return {InputEvent::Key, makeKey(a, s), 0, 0, 0}; }
// Builds an expected mouse event. The key value is 0, and r, c and b fill the last three fields in
// that order.
InputEvent mouse(InputEvent::Kind k, int r, int c, int b) { return {k, 0, r, c, b}; }

// Feeds the whole string at once and drains every ready event. If bytes are still held back
// afterwards, it fires one timeout and drains again, so a trailing lone escape byte still turns
// into a key.
std::vector<InputEvent> decode(const std::string& bytes, bool timeout = true) {
  KeyDecoder d;
  d.feed(bytes);
  std::vector<InputEvent> out;
  InputEvent ev;
  while (d.next(ev)) out.push_back(ev);
  // With timeout false, an unfinished prefix stays buffered and adds nothing to the result.
  if (timeout && d.pending()) {
    d.timeout();
    while (d.next(ev)) out.push_back(ev);
  }
  return out;
}

// Each row lists the complete event sequence its bytes must decode to. An empty list means the
// bytes must yield no event at all.
TEST(KeyDecoder, Table) {
  const struct {
    std::string bytes;
    std::vector<InputEvent> events;
  } cases[] = {
      {"aZ1 ~", {key('a', 0x1E), key('Z', 0x2C), key('1', 0x02), key(' ', 0x39), key('~', 0x29)}},
      {"\r", {key(13, 0x1C)}},
      {"\t", {key(9, 0x0F)}},
      {"\x1b[Z", {key(0, 0x0F)}},
      {"\x7f", {key(8, 0x0E)}},
      {"\x08", {key(8, 0x0E)}},
      {"\x03\x01\x1a", {key(3, 0x2E), key(1, 0x1E), key(26, 0x2C)}},
      {"\x1b", {key(27, 0x01)}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {key(0xE0, 72), key(0xE0, 80), key(0xE0, 77), key(0xE0, 75)}},
      {"\x1bOA\x1bOD", {key(0xE0, 72), key(0xE0, 75)}},
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH\x1bOF", {key(0xE0, 71), key(0xE0, 79), key(0xE0, 71), key(0xE0, 79), key(0xE0, 71), key(0xE0, 79)}},
      {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {key(0xE0, 73), key(0xE0, 81), key(0xE0, 82), key(0xE0, 83)}},
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {key(0, 59), key(0, 60), key(0, 61), key(0, 62)}},
      {"\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~", {key(0, 63), key(0, 64), key(0, 68), key(0, 0x85), key(0, 0x86)}},
      {"\x1b[[A\x1b[[E", {key(0, 59), key(0, 63)}},
      {"\x1b[1;5D\x1b[1;5C\x1b[1;5F\x1b[4;5~", {key(0xE0, 0x73), key(0xE0, 0x74), key(0xE0, 0x75), key(0xE0, 0x75)}},
      {"\x1b[1;2A", {key(0xE0, 72)}},
      {"\x1b[1;3A", {key(0, 0x98)}},
      {"\x1b[1;2P\x1b[15;5~", {key(0, 0x54), key(0, 0x62)}},
      {"\x1bx\x1b" "5", {key(0, 0x2D), key(0, 0x7C)}},
      {"\x1b\x1b", {key(27, 1), key(27, 1)}},
      {"\xc3\xa9\xe2\x96\x91\xce\xb1", {key(0x82, 0), key(0xB0, 0), key(0xE0, 0)}},
      {"\xe2\x82\xac" "a", {key('a', 0x1E)}},  // no euro sign in the code page
      {"\xff" "b", {key('b', 0x30)}},
      {"\x1b[<0;10;5M\x1b[<0;11;5m", {mouse(InputEvent::MousePress, 5, 10, 0), mouse(InputEvent::MouseRelease, 5, 11, 0)}},
      {"\x1b[<2;1;1M\x1b[<1;2;3M", {mouse(InputEvent::MousePress, 1, 1, 1), mouse(InputEvent::MousePress, 3, 2, 2)}},
      {"\x1b[<35;7;8M\x1b[<32;7;9M", {mouse(InputEvent::MouseMove, 8, 7, -1), mouse(InputEvent::MouseMove, 9, 7, 0)}},
      {"\x1b[<64;7;8M" "c", {key('c', 0x2E)}},  // wheel: nothing
      {"\x1b[M !!\x1b[M#\"\"", {mouse(InputEvent::MousePress, 1, 1, 0), mouse(InputEvent::MouseRelease, 2, 2, -1)}},
      {"\x1b[?1;2c" "d", {key('d', 0x20)}},  // a terminal report: ignored
      {"\x1b[200~", {}},
  };
  for (const auto& c : cases) {
    // PrintToString shows the input bytes in escaped form, so a failing row can be identified.
    EXPECT_EQ(decode(c.bytes), c.events) << testing::PrintToString(c.bytes);
  }
}

// The same decoder is reused across feeds. next must return false while a sequence or a multi-byte
// character is only partly fed, and succeed once the last byte arrives.
TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  KeyDecoder d;
  InputEvent ev;
  d.feed("\x1b[");
  EXPECT_FALSE(d.next(ev));
  d.feed("1;5");
  EXPECT_FALSE(d.next(ev));
  d.feed("C");
  ASSERT_TRUE(d.next(ev));
  EXPECT_EQ(ev, key(0xE0, 0x74));
  // A three-byte character split two-and-one gives nothing until its third byte arrives.
  d.feed("\xe2\x94");
  EXPECT_FALSE(d.next(ev));
  d.feed("\x80");
  ASSERT_TRUE(d.next(ev));
  EXPECT_EQ(ev, key(0xC4, 0));
  d.feed("\x1b");
  EXPECT_FALSE(d.next(ev));
  // A lone escape is never emitted on its own. Only timeout turns it into key(27, 1).
  d.timeout();
  ASSERT_TRUE(d.next(ev));
  EXPECT_EQ(ev, key(27, 1));
  // Once the timeout has flushed the buffer, nothing is left pending.
  EXPECT_FALSE(d.pending());
}

}  // namespace
