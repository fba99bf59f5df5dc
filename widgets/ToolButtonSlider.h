#pragma once

#include "widgets/OVButton.h"

// A picture button that reports the pointer entering it while enabled; the
// volume popups open on that.
class ToolButtonSlider : public OVButton {
    Q_OBJECT
public:
    ToolButtonSlider(QWidget* parent, const QString& text);

signals:
    void mouseEnter();

protected:
    void enterEvent(QEnterEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
