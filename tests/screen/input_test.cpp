// Keyboard, mouse and clock services on a scripted machine.
#include <gtest/gtest.h>

#include "platform/pc/pc.h"
#include "platform/pc/testing.h"
#include "support/clock.h"
#include "support/input.h"

namespace {

namespace pc = platform::pc;
namespace pt = platform::pctest;

// Every field starts at -1, so a field the service leaves unwritten shows as -1 and cannot pass a
// check for 0.
struct Key {
  std::int16_t ascii = -1, scan = -1, left = -1, right = -1;
};
// A nonzero mouse argument lets a click end the wait as well as a key. On the scripted machine, a
// used-up script throws ScriptEnded rather than blocking.
Key getKey(std::int16_t mouse) {
  Key k;
  GETKEY(mouse, k.ascii, k.scan, k.left, k.right);
  return k;
}
// Unlike getKey, this returns at once, with all four fields 0 when no key or click is waiting.
Key pollKey(std::int16_t mouse) {
  Key k;
  POLLKEY(mouse, k.ascii, k.scan, k.left, k.right);
  return k;
}

TEST(Keys, CodesOfNamedAndTypedKeys) {
  pt::reset("a{Right}{Enter}{Key 224,0}{F1}{Ctrl-C}{Shift-Tab}\xc3\xa9{Ctrl-Left}");
  const struct {
    std::int16_t ascii, scan;
  } expected[] = {{'a', 0x1E}, {0, 77}, {13, 0x1C}, {224, 0}, {0, 59}, {3, 0x2E}, {0, 15}, {0x82, 0}, {0, 115}};
  for (const auto& e : expected) {
    const Key k = getKey(0);
    EXPECT_EQ(k.ascii, e.ascii);
    EXPECT_EQ(k.scan, e.scan);
    EXPECT_EQ(k.left, 0);
  }
  // All nine keys have been read, so a tenth read finds the script used up.
  EXPECT_THROW(getKey(0), pt::ScriptEnded);
}

TEST(Keys, PollWithoutKeyAndUsedUpScript) {
  // {Idle 2} makes exactly two polls find nothing before 'x' arrives.
  pt::reset("{Idle 2}x");
  for (int i = 0; i < 2; ++i) {
    const Key k = pollKey(0);
    EXPECT_EQ(k.ascii, 0);
    EXPECT_EQ(k.scan, 0);
    EXPECT_EQ(k.left, 0);
    EXPECT_EQ(k.right, 0);
  }
  EXPECT_EQ(pollKey(0).ascii, 'x');
  // Polling past the end throws too, so a poll loop cannot spin on an empty script.
  EXPECT_THROW(pollKey(0), pt::ScriptEnded);
}

TEST(Keys, ClickEndsGetKeyWithMouseAndRidesWithTheNextKey) {
  pt::reset("{Click 5,10}{Click 6,11}ab");
  // With mouse 1, the first click ends the wait with ascii and scan 0 and left 1, and MOUSEPOS
  // then reports where it landed.
  Key k = getKey(1);
  EXPECT_EQ(k.ascii, 0);
  EXPECT_EQ(k.scan, 0);
  EXPECT_EQ(k.left, 1);
  std::int16_t row = 0, col = 0;
  MOUSEPOS(row, col);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(col, 10);
  EXPECT_EQ(getKey(0).ascii, 'a');  // mouse 0: the second click waits in the driver
  // Once the mouse is allowed again, the click that waited during the 'a' read is delivered with
  // 'b', as left 1 alongside the key.
  k = getKey(1);
  EXPECT_EQ(k.ascii, 'b');
  EXPECT_EQ(k.left, 1);
}

TEST(Keys, PickListSeesPressHeldThenReleased) {
  pt::reset("{Click 3,4}{RClick 2,2}");
  std::int16_t l = 0, r = 0;
  Key k = pollKey(1);
  EXPECT_EQ(k.left, 1);
  // MOUSEBTN reports a held button as -1. The left button is still down right after the poll that
  // delivered its click.
  MOUSEBTN(l, r);
  EXPECT_EQ(l, -1);
  EXPECT_EQ(r, 0);
  k = pollKey(1);  // the release gets a pass of its own
  EXPECT_EQ(k.left, 0);
  MOUSEBTN(l, r);
  EXPECT_EQ(l, 0);
  k = pollKey(1);
  EXPECT_EQ(k.right, 1);
  MOUSEBTN(l, r);
  EXPECT_EQ(r, -1);
  // This poll takes the right button's release, which leaves nothing in the script.
  pollKey(1);
  EXPECT_THROW(pollKey(1), pt::ScriptEnded);
}

TEST(Keys, HeldButtonCannotPollForever) {
  // {Press} holds the button with no release, yet the script still ends after a bounded number of
  // polls: more than 100 and fewer than 5000.
  pt::reset("{Press 3,4}");
  int polls = 0;
  EXPECT_THROW(
      for (;;) {
        pollKey(1);
        ++polls;
      },
      pt::ScriptEnded);
  EXPECT_GT(polls, 100);
  EXPECT_LT(polls, 5000);
}

TEST(Keys, KeyInSet) {
  pt::reset("{F1}xy");
  std::string answer = "?";
  // 'y' matches the set and answer becomes "Y". The earlier {F1} and 'x' are not in the set and do
  // not become the answer.
  KEYINSET("YN", answer);
  EXPECT_EQ(answer, "Y");
  pt::reset("q");
  std::string empty;
  KEYINSET("Q", empty);  // reads nothing
  EXPECT_EQ(getKey(0).ascii, 'q');
  pt::reset("{Up}");
  answer = "ab";
  // An empty set never matches, so {Up} is read and the script ends. The answer keeps its old
  // value because none was found.
  EXPECT_THROW(KEYINSET("", answer), pt::ScriptEnded);
  EXPECT_EQ(answer, "ab");
}

TEST(Keys, LocksAndShiftAndInsertKey) {
  pt::reset("{Ins}");
  pc::bios().keyFlags = 0x93;  // Insert, Scroll Lock, both shifts
  // With insert and scroll cleared and caps and num set, 0x93 loses 0x80 and 0x10 and gains 0x40
  // and 0x20, giving 0x63. The shift bits 0x03 are untouched.
  SETLOCKS(0, -1, -1, 0);
  EXPECT_EQ(pc::bios().keyFlags, 0x63);
  std::int16_t ins = 0, caps = 0, num = 0, scroll = 0, ls = 0, rs = 0, ctrl = 0, alt = 0;
  GETSHIFT(ls, rs, ctrl, alt);
  EXPECT_EQ(ls, -1);
  EXPECT_EQ(rs, -1);
  EXPECT_EQ(ctrl, 0);
  getKey(0);  // the BIOS toggles Insert as the key comes in
  // SETLOCKS had cleared Insert, so -1 here comes only from the {Ins} keystroke.
  GETLOCKS(ins, caps, num, scroll);
  EXPECT_EQ(ins, -1);
  EXPECT_EQ(caps, -1);
  EXPECT_EQ(scroll, 0);
}

TEST(Mouse, SetPositionAndWindow) {
  pt::reset("");
  MOUSESET(1, 1);
  std::int16_t x = 0, y = 0;
  std::uint16_t buttons = 0;
  pc::mouseGet(x, y, buttons);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 3);
  std::int16_t row = 0, col = 0;
  MOUSEPOS(row, col);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, 1);
  MOUSEWIN(5, 10, 20, 70);
  MOUSEPOS(row, col);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(col, 10);
  MOUSESET(25, 80);
  MOUSEPOS(row, col);
  EXPECT_EQ(row, 20);
  EXPECT_EQ(col, 70);
}

TEST(Clock, TickWaitOnTheVirtualClock) {
  pt::Options o;
  o.time = "10:00:00";
  o.date = "02-29-2024";
  pt::reset(o);
  // One timer tick is 65536 cycles at 1193182 Hz, about 54.9 ms.
  constexpr double tickNs = 65536e9 / 1193182;
  const auto t0 = pt::counters().virtualNs;
  const auto ticks0 = tickCount();
  // A wait of zero ticks returns without advancing virtual time.
  TICKWAIT(0);
  EXPECT_EQ(pt::counters().virtualNs, t0);
  TICKWAIT(2);
  const double waited = static_cast<double>(pt::counters().virtualNs - t0);
  // The wait starts part-way into a tick, so two ticks take more than one full tick and at most
  // two.
  EXPECT_GT(waited, tickNs);
  EXPECT_LE(waited, 2 * tickNs);
  EXPECT_EQ(tickCount(), ticks0 + 2);
  EXPECT_EQ(timeText(), "10:00:00");  // a fixed time stands still
  EXPECT_EQ(dateText(), "02-29-2024");
  TICKWAIT(-1);  // unsigned: 65535 ticks, an hour of virtual time
  EXPECT_EQ(tickCount(), ticks0 + 2 + 65535);
  // RETRACE counts exactly the number of pulses asked for.
  RETRACE(31469);
  EXPECT_EQ(pt::counters().retracePulses, 31469u);
}

TEST(Clock, SettingsAreChecked) {
  // Each date is refused with invalid_argument: a one-digit month, February 29 outside a leap
  // year, month 13, the year 1970, and slashes.
  for (const char* bad : {"2-29-2023", "02-29-2023", "13-01-2000", "01-01-1970", "01/01/2000"}) {
    pt::Options o;
    o.date = bad;
    EXPECT_THROW(pt::reset(o), std::invalid_argument) << bad;
  }
  // The times are refused for hour 24, a one-digit hour, minute 60 and dashes as separators.
  for (const char* bad : {"24:00:00", "1:00:00", "10:60:00", "10-00-00"}) {
    pt::Options o;
    o.time = bad;
    EXPECT_THROW(pt::reset(o), std::invalid_argument) << bad;
  }
}

TEST(Snap, SavesTheScreenAsItStandsAtThatPoll) {
  // {Snap} is taken when a poll reaches it: after 'a' has been read and during the read that
  // returns 'b'.
  pt::reset("a{Snap}b");
  getKey(0);
  // This change made between the two reads shows in the snap, which proves the image is taken at
  // the poll and not when the script is loaded.
  pc::videoMemory()[0] = 'S';
  getKey(0);
  ASSERT_EQ(pt::snaps().size(), 1u);
  EXPECT_EQ(pt::snaps()[0][0], 'S');
}

}  // namespace
