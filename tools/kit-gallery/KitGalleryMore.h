#pragma once

class QWidget;

// The second column of the gallery: edits, sliders, the volume popup, the
// tab bar, tables, the message box and the tool buttons.
QWidget* buildMoreKit(QWidget* parent);
