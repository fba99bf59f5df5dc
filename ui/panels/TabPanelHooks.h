#pragma once

// Puts the tab panel into every main camera screen the shell makes: wraps the
// shell's main-screen maker, so it is registered after the main screen's own
// hooks.
void registerTabPanelHooks();
