/*
 * Looks up roster operations by function code, which is the table position plus one.
 */
#include "roster/roster.h"

namespace {
const Operation operations[] = {
    {1, "ADDUSER", "adding a user", ADDUSER},
    {2, "EDITUSER", "editing a user", EDITUSER},
    {3, "DELUSER", "deleting a user", DELUSER},
    {4, "PACKUSER", "compacting the user file", PACKUSER},
    {5, "PWDDUE", "listing the passwords due for change", PWDDUE},
};
}  // namespace

// There is no bounds check, so code must be 1..5, as RUNOP ensures.
const Operation& operationFor(std::int16_t code) { return operations[code - 1]; }

void RUNOP(std::int16_t code) {
  if (code < 1 || code > 5) return;
  operationFor(code).run();
}
