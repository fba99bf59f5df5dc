#pragma once

#include "widgets/OVButton.h"

#include <QColor>

class QLabel;

// A tab of the tab bar: a text button with a normal and a selected text
// colour and a red-point badge for new content.
class MenuButton : public OVButton {
    Q_OBJECT
public:
    explicit MenuButton(QWidget* parent = nullptr);
    void setTextColors(const QColor& normal, const QColor& selected);
    void setSelected(bool selected);
    bool selected() const { return m_selected; }
    void showRedPoint(bool show);
    QLabel* redPoint() const { return m_badge; }
    // Gives the caption the colour (a fresh palette, all groups).
    void applyTextColor(const QColor& color);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor m_normal;
    QColor m_selectedColor;
    bool m_selected = false;
    QLabel* m_badge = nullptr;
};
