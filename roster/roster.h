// ROSTER's module state and routines, shared by its operations.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "roster/userrec.h"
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

// Today as the user file stores dates: mm-dd-yy.
std::string storedToday();

// The operations, by function code.
struct Operation {
  std::int16_t code;
  const char* name;
  const char* purpose;  // what it does, in words
  void (*run)();
};
const Operation& operationFor(std::int16_t code);
void RUNOP(std::int16_t code);

void PACKUSER();

// The end sequence: home drive and \TARVIK current, exit status 0.
[[noreturn]] void ENDRUN();

// Covers the screen with the background pattern and sets bright backgrounds.
void PAINTBG();
// Says message on screen, waits for C and ends the run.
[[noreturn]] void FILEERR(const std::string& message);
// Says what went wrong with the user file on screen (until a key) and, with
// detail, on standard error; the run goes on. text fits a message box.
void USERMSG(const std::string& text, const std::string& detail);
// Runs BLOCK with the words of the command line after its first word as
// arguments, the terminal handed over; returns when BLOCK has ended.
void RUNBLOCK(const std::string& commandLine);

// Shows a topic of TARVIK.HLP over the screen, which comes back as it was.
void HELPVIEW(const std::string& topic);

// A password proposal of 8 characters.
void GENPWD(std::string& proposal);
void PWDDUE();

// The record the running operation works on.
extern UserRecord userRec;
// USER.ACT as PICKUSER left it open (0 when not open), the chosen record's
// number, its text form, its list entry and the record as it was read.
extern std::int16_t userHandle;
extern std::int16_t chosenRecord;
extern std::string chosenText, chosenEntry, chosenBuffer;

// The user list. False when nothing was chosen.
bool PICKUSER();
// The entry screen; returns only when the operator accepted it.
void USERSCRN();
void ADDUSER();
void EDITUSER();
void DELUSER();
