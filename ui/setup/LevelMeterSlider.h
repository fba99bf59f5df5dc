#pragma once

#include "widgets/OVSlider.h"

// A volume slider that also shows a level: a bar in its groove over the
// level's percentage of the way to the handle, so that the meter reads
// relative to the volume chosen.
class LevelMeterSlider : public OVSlider {
    Q_OBJECT
public:
    using OVSlider::OVSlider;

    // The bar's rectangle as painted now; empty at level 0.
    QRect levelRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
