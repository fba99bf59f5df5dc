#pragma once

#include "widgets/OVButton.h"

// A message-box button that remembers the standard button it stands for.
class OVMessageBoxButton : public OVButton {
    Q_OBJECT
public:
    OVMessageBoxButton(const QString& text, int standardButton, QWidget* parent = nullptr);
    int standardButton() const { return m_standardButton; }

private:
    int m_standardButton = 0;
};
