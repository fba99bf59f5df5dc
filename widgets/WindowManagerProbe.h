#pragma once

// Whether a window manager runs on the display: without one (a bare X
// server) frameless windows must move, resize and maximise themselves.
bool kitHasWindowManager();
