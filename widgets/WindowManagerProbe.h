#pragma once

// Whether a window manager runs on the display: without one (a bare X
// server) frameless windows must move, resize and maximise themselves.
bool kitHasWindowManager();

// Whether the left mouse button is down now, as the display has it, not as
// the events read so far say: a click's release may still be on its way
// when its press is handled. True where the display cannot say.
bool kitLeftButtonHeld();
