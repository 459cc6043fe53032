#pragma once

// Settings that choose the database take effect only at the next start. A
// window asks for a restart; the program then ends as after closing the main
// window (with its closing backup) and main() starts it again with the same
// arguments once the data folder is let go.

// Closes every window; afterwards ProgramRestartRequested() is true.
void RequestProgramRestart();
bool ProgramRestartRequested();

// Starts a new copy of the program with this one's arguments; false when the
// system refuses. Called by main() after the data folder's lock is released.
bool StartProgramAgain();
