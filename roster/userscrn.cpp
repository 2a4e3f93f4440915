// The user information entry screen.
#include "roster/roster.h"

void USERSCRN() {}
