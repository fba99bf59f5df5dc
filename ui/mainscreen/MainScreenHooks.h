#pragma once

// Hands the shell the main camera screen and its windows (the shell does not
// include the screens). Called once while the main library loads.
void registerMainScreenHooks();
