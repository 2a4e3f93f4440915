// The key-script parser.
#include <gtest/gtest.h>

#include "platform/pc/keys.h"
#include "platform/pc/keyscript.h"

namespace {

using platform::pc::makeKey;
using platform::pc::ScriptEvent;

// makeKey combines the ascii and scan bytes into the event's one code field; position and count
// stay 0.
ScriptEvent key(std::uint8_t a, std::uint8_t s) { return {ScriptEvent::Key, makeKey(a, s), 0, 0, 0}; }
// Builds a mouse event that carries only a row and a column.
ScriptEvent at(ScriptEvent::Kind k, int r, int c) { return {k, 0, r, c, 0}; }
// Builds an event with only a count, used for Idle; Snap and Release use the count's default of 0.
ScriptEvent bare(ScriptEvent::Kind k, std::uint32_t n = 0) { return {k, 0, 0, 0, n}; }

// Names are matched case-insensitively. Cursor and editing keys carry 0xE0 as their ascii byte,
// F11 and F12 use scans 0x85 and 0x86, and {Key} accepts decimal or hex with an optional space.
// Each multi-byte character is one key with scan 0, and raw CR, tab and ESC map to Enter, Tab and
// Esc.
TEST(KeyScript, Parses) {
  const struct {
    std::string script;
    std::vector<ScriptEvent> events;
  } cases[] = {
      {"", {}},
      {"Ab1 ", {key('A', 0x1E), key('b', 0x30), key('1', 0x02), key(' ', 0x39)}},
      {"{{}", {key('{', 0x1A), key('}', 0x1B)}},
      {"{enter}{ESC}{Tab}{Shift-Tab}{Backspace}", {key(13, 0x1C), key(27, 1), key(9, 15), key(0, 15), key(8, 14)}},
      {"{Up}{Down}{Left}{Right}", {key(0xE0, 72), key(0xE0, 80), key(0xE0, 75), key(0xE0, 77)}},
      {"{Home}{End}{PgUp}{PgDn}{Ins}{Del}",
       {key(0xE0, 71), key(0xE0, 79), key(0xE0, 73), key(0xE0, 81), key(0xE0, 82), key(0xE0, 83)}},
      {"{F1}{F10}{F11}{F12}", {key(0, 59), key(0, 68), key(0, 0x85), key(0, 0x86)}},
      {"{Ctrl-A}{ctrl-z}{Ctrl-C}", {key(1, 0x1E), key(26, 0x2C), key(3, 0x2E)}},
      {"{Ctrl-Left}{Ctrl-Right}{Ctrl-End}", {key(0xE0, 0x73), key(0xE0, 0x74), key(0xE0, 0x75)}},
      {"{Key 0,59}{Key 224, 0}{key 0x41,0x1e}", {key(0, 59), key(224, 0), key('A', 0x1E)}},
      {"{Click 5,10}{RClick 25,80}{Move 1,1}{Press 2, 3}{Release}",
       {at(ScriptEvent::Click, 5, 10), at(ScriptEvent::RClick, 25, 80), at(ScriptEvent::Move, 1, 1),
        at(ScriptEvent::Press, 2, 3), bare(ScriptEvent::Release)}},
      {"{Idle 3}{Snap}{idle 0}{Idle 100000}",
       {bare(ScriptEvent::Idle, 3), bare(ScriptEvent::Snap), bare(ScriptEvent::Idle, 0),
        bare(ScriptEvent::Idle, 100000)}},
      {"\xc3\xa9\xe2\x94\x80\xce\xb1", {key(0x82, 0), key(0xC4, 0), key(0xE0, 0)}},
      {"\r\t\x1b", {key(13, 0x1C), key(9, 15), key(27, 1)}},
  };
  for (const auto& c : cases) {
    std::vector<ScriptEvent> events;
    std::string problem;
    // The parser returns false and fills problem on failure. Every case here must succeed and
    // produce exactly the listed events.
    ASSERT_TRUE(platform::pc::parseKeyScript(c.script, events, problem)) << c.script << ": " << problem;
    EXPECT_EQ(events, c.events) << c.script;
  }
}

TEST(KeyScript, RefusesWhatItCannotRead) {
  // The refusals cover an unclosed brace, unknown names, function keys outside 1 to 12, and clicks
  // outside rows 1 to 25 or columns 1 to 80. They also cover missing arguments, codes over 255,
  // Idle counts that are negative or above 100000, arguments on Release or Snap, unmapped or
  // broken byte sequences, and Ctrl with a digit.
  for (const std::string bad : {"{Enter", "{Bogus}", "{F13}", "{F0}", "{Click 0,5}", "{Click 26,1}", "{Click 5,81}",
                                "{Click 5}", "{Key 256,0}", "{Key 1}", "{Idle}", "{Idle -1}", "{Idle 100001}",
                                "{Idle 1000000000}", "{Idle 99999999999999999999}", "{Release 3}",
                                "{Snap now}", "\xff", "\xc3", "\xe2\x82\xac" /* euro sign */, "{Ctrl-1}"}) {
    std::vector<ScriptEvent> events;
    std::string problem;
    EXPECT_FALSE(platform::pc::parseKeyScript(bad, events, problem)) << bad;
    // Each refusal's message mentions TARVIK_KEYS.
    EXPECT_NE(problem.find("TARVIK_KEYS"), std::string::npos) << problem;
  }
}

}  // namespace
