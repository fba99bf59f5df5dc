#pragma once

#include <memory>

class HalvaneMediaPanelEngine;
class QWidget;

// Joins the Media tab to the running application: its engine is the engine
// holder's media player and picture source, and what belongs to the main
// camera screen goes to the CameraMainUI that holds the page, looked up at
// each call (a page outside one plays nothing).
class MediaScreenBinding {
public:
    // Null while the engine holder has no media player.
    static std::unique_ptr<HalvaneMediaPanelEngine> applicationEngine(QWidget* page);
    static void bind(HalvaneMediaPanelEngine& engine, QWidget* page);
};
