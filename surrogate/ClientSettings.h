#pragma once
// The surrogate serves every client of the user alike, so what it hosts must
// not run with the settings of whichever client happened to start it: under
// Wine the process inherits that client's environment, while Windows starts
// a surrogate with the user's own. The simulator's folder variables are such
// settings (they apply to the process that sets them, in process only);
// without them, the simulator in the surrogate reads the user's own settings.
#include <windows.h>

// Removes the variables of a client's own settings from this process's
// environment. Called before any server is loaded.
void DropClientSettings();
