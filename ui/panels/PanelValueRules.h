#pragma once

// Stored values the panels take back at start. The files are the user's to
// edit, so what reaches the capture source and the pipeline is kept to the
// ranges those understand.
class PanelValueRules {
public:
    // Capture kinds 0 display, 1 window, 2 area; anything else is the default 2.
    static int captureKind(int stored);
    // Caption scroll modes 0 static, 1 right, 2 left; anything else is 1, the default.
    static int captionMode(int stored);
    // Caption speed in pixels per frame, 0 to 16.
    static int captionSpeed(int stored);
};
