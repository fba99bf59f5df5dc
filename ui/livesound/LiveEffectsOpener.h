#pragma once

class QObject;
class specialeffects;

// What the main camera screen calls the first time its live-effects button
// is turned on: the window bound to the running engine's media player and
// pipeline, without a parent, not shown. The owner connects to the window's
// closeClicked().
class LiveEffectsOpener {
public:
    static specialeffects* create(QObject* owner);
};
