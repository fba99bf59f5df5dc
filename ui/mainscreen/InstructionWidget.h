#pragma once

#include "widgets/BasalWidget.h"

class QLabel;

// A help picture under a title, sized to the picture, with the help's steps
// written in its light body (the lower three fifths of the picture).
// Closing only hides it, so its opener shows the same window again.
class InstructionWidget : public BasalWidget {
    Q_OBJECT
public:
    InstructionWidget(const QString& title, const QString& picturePath, QWidget* parent, const QString& steps = {});

    QLabel* stepsLabel() const { return m_steps; }

    void onEscapeKey() override;

private:
    QLabel* m_steps = nullptr;
};
