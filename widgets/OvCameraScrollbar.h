#pragma once

#include <QScrollBar>

// A 10-pixel scroll bar styled only by its style sheet: a rounded grey
// handle on a transparent track.
class OvCameraScrollbar : public QScrollBar {
    Q_OBJECT
public:
    explicit OvCameraScrollbar(QWidget* parent = nullptr);
};
