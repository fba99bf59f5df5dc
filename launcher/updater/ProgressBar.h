#pragma once

#include "launcher/updater/ProgressBarState.h"

#include <QWidget>

// The thin download bar: a white track with a blue two-band fill.
class ProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);
    ProgressBarState& state() { return state_; }
    // Refused (false) past the maximum or below 0.
    bool setPosition(int position);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ProgressBarState state_;
};
