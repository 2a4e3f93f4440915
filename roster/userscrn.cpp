// The user information entry screen.
#include "roster/roster.h"
#include "support/screen.h"
#include "ui/ui.h"

namespace {

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

DialField field(std::int16_t tab, std::int16_t row, std::int16_t left, std::int16_t right, const char* label,
                const std::string& value, std::int16_t upper, std::int16_t allowed) {
  DialField f;
  f.tabOrder = tab;
  f.top = f.bottom = row;
  f.left = left;
  f.right = right;
  f.frameStyle = 0;
  f.frameFg = sysConfig.textFg;
  f.frameBg = sysConfig.windowBg;
  f.labelAttr = windowAttr;
  f.fieldAttr = textAttr;
  f.upper = upper;
  f.allowed = allowed;
  f.label = label;
  f.value = value;
  return f;
}

// The controls and texts, from the record as it stands.
void buildControls(Dialog& d, const UserRecord& r) {
  constexpr std::int16_t anyChar = -1, letters = 1, digits = 2;
  // Name and department keep their full width after GETREC, so they are trimmed before showing;
  // tab orders 3 and 7 belong to the two check boxes.
  d.fields = {field(1, 9, 20, 45, "Name:", trimmed(r.name), -1, anyChar),
              field(2, 10, 26, 36, "Department:", trimmed(r.department), 0, anyChar),
              field(4, 12, 24, 32, "Password:", trimmed(r.password), -1, letters),
              field(5, 12, 60, 62, "Change Weeks:", r.changeWeeks, 0, digits),
              field(6, 13, 62, 63, "Security Level:", r.securityLevel, 0, digits)};
  // A check box starts on (-1) only when the stored flag is exactly Y; any other value, a blank
  // included, starts it off.
  d.checks = {
      {3, 11, 14, windowAttr, textAttr, static_cast<std::int16_t>(r.ownPassword == "Y" ? -1 : 0),
       "Designate Own Password?"},
      {7, 14, 46, windowAttr, textAttr, static_cast<std::int16_t>(r.deleteOnExpire == "Y" ? -1 : 0),
       "Delete on Xpire?"}};
  d.radios.clear();
  // The loop below treats result 2 as a request for help and 0 as acceptance, matching the values
  // given here to HELP and OK.
  d.buttons = {{8, 18, 20, windowAttr, 0, "OK"}, {9, 18, 35, textAttr, 1, "CANCEL"}, {10, 18, 53, textAttr, 2, "HELP"}};
  d.labels = {{7, 26, textAttr, "User Information Entry Screen"},
              {14, 14, textAttr, "Cumm Logons: Month  Year"},
              {15, 28, textAttr, r.logonsMonth},
              {9, 46, textAttr, "User Since: " + r.userSince},
              {10, 46, textAttr, "Last Logon:"},
              {11, 46, textAttr, r.lastLogonTime + " \xF0 " + r.lastLogonDate},
              {15, 46, textAttr, "Last Change: " + r.lastChange},
              {15, 34, textAttr, r.logonsYear}};
}

}  // namespace

void USERSCRN() {
  const std::int16_t fast = sysConfig.fastVideo;
  PAINTBG();
  // The window is set once: DIAL clears its shadow, so later showings (after
  // HELP) have none.
  Dialog d;
  d.mouse = 0;
  d.top = 7, d.left = 13, d.bottom = 18, d.right = 68;
  d.style = 1;
  d.fg = sysConfig.textFg, d.bg = sysConfig.windowBg;
  d.shadow = -3;
  d.titleColour = 0;
  d.page = 0;
  d.fast = fast;
  d.focusTextAttr = windowAttr;
  d.buttonHiAttr = windowAttr;
  d.buttonStyle = 0;
  // Never reset between showings: after HELP, Enter in a field asks for
  // help again and only OK accepts.
  std::int16_t result = 0;
  for (;;) {
    // Rebuilt each round from userRec, which changes only on OK, so after HELP the fields show the
    // record's values again, not what was typed.
    buildControls(d, userRec);
    PRINTAT("     Use the TAB key to move between fields and ENTER to accept the entry.      ", 25, 1, barAttr, 0,
            fast);
    ScreenImage saved;
    // Saved before DIAL and restored after it, so the help view and the caller see the painted
    // background rather than the dialog.
    SAVESCRN(saved, 0, fast);
    DIAL(d, result);
    RESTSCRN(saved, 0, fast);
    if (result == 2) {
      HELPVIEW("USERINFO");
      continue;
    }
    // Any result other than OK or HELP, CANCEL included, ends the whole run and nothing is saved.
    if (result != 0) ENDRUN();
    // Fields are copied back by index, so this order must follow buildControls: name, department,
    // password, change weeks, security level.
    userRec.name = d.fields[0].value;
    userRec.department = d.fields[1].value;
    userRec.password = d.fields[2].value;
    userRec.changeWeeks = d.fields[3].value;
    userRec.securityLevel = d.fields[4].value;
    // Check states map back to Y or N, so a record that held any other flag value is stored with Y
    // or N once it is saved.
    userRec.ownPassword = d.checks[0].state != 0 ? "Y" : "N";
    userRec.deleteOnExpire = d.checks[1].state != 0 ? "Y" : "N";
    return;
  }
}
