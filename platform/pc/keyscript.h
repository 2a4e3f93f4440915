// The key script of a headless run (TARVIK_KEYS): keys, mouse actions,
// idle polls and snapshots, parsed up front.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform::pc {

struct ScriptEvent {
  enum Kind { Key, Click, RClick, Move, Press, Release, Idle, Snap };
  Kind kind = Key;
  std::uint16_t key = 0;  // Key: scan * 256 + character
  int row = 0, col = 0;   // mouse actions with a position, 1-based cells
  std::uint32_t count = 0;  // Idle
  bool operator==(const ScriptEvent&) const = default;
};

// The most polls one {Idle N} may let pass: each stands for a poll of a few
// milliseconds, so this is a quarter of an hour of the run's clock, and a
// larger N only burns CPU time.
constexpr std::uint32_t maxIdlePolls = 100000;

// Parses a script. On a fault returns false with problem saying where.
bool parseKeyScript(const std::string& script, std::vector<ScriptEvent>& events, std::string& problem);

}  // namespace platform::pc
