#include <cstdio>

#include "roster/roster.h"

namespace {
// Operations 1, 2, 3 and 5 are not part of this build yet.
const Operation operations[] = {
    {1, "ADDUSER", "adding a user", nullptr},
    {2, "EDITUSER", "editing a user", nullptr},
    {3, "DELUSER", "deleting a user", nullptr},
    {4, "PACKUSER", "compacting the user file", PACKUSER},
    {5, "PWDDUE", "listing the passwords due for change", nullptr},
};
}  // namespace

const Operation& operationFor(std::int16_t code) { return operations[code - 1]; }

void RUNOP(std::int16_t code) {
  if (code < 1 || code > 5) return;
  const Operation& op = operationFor(code);
  if (op.run == nullptr) {
    std::fprintf(stderr, "ROSTER: %s (function %d) is not available in this version; nothing was done.\n",
                 op.purpose, code);
    return;
  }
  op.run();
}
