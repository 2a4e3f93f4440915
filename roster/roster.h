// ROSTER's module state and routines, shared by its operations.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "support/sysconfig.h"

// 1 to 5 once the menu started us; set for the whole run.
extern std::int16_t functionCode;
// Upper-case letter of the drive that was current at start.
extern std::string homeDrive;
extern SystemConfig sysConfig;
// Background characters, index 1 to 5 (element 0 unused).
extern std::array<std::string, 6> shading;

// Screen attributes derived from the configuration.
extern std::int16_t highlightAttr, helpTextAttr, helpFrameAttr, screenAttr, windowAttr, textAttr, barAttr;
extern std::int16_t blinkFlag;

void FILLSHAD();
// Reads TARVIK.V4 and derives the attributes. false, with the operator's
// reason in problem, when the file is missing or not as it should be.
bool READCFG(std::string& problem);

// The full DOS path of a file in \TARVIK on the home drive.
std::string tarvikPath(const std::string& name);

// The operations, by function code.
struct Operation {
  std::int16_t code;
  const char* name;
  const char* purpose;  // for the message when it is not available
  void (*run)();        // nullptr: not available in this build
};
const Operation& operationFor(std::int16_t code);
void RUNOP(std::int16_t code);

void PACKUSER();
