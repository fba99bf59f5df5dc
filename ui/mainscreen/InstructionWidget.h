#pragma once

#include "widgets/BasalWidget.h"

// A help picture under a title, sized to the picture. Closing only hides it,
// so its opener shows the same window again.
class InstructionWidget : public BasalWidget {
    Q_OBJECT
public:
    InstructionWidget(const QString& title, const QString& picturePath, QWidget* parent);
};
