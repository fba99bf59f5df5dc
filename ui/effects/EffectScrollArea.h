#pragma once

#include <QScrollArea>

// A scroll area whose content is always 10 pixels narrower than the area,
// leaving room for the narrow scroll bar beside the grid.
class EffectScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit EffectScrollArea(QWidget* parent = nullptr);
    ~EffectScrollArea() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_rightMargin = 10;
};
