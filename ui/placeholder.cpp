// Placeholder until the window routines land.
