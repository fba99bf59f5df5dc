#pragma once

#include <QMenu>

class OvMenuStyle;

// The application's popup menu: frameless, translucent, drawn by
// OvMenuStyle with items of a fixed width.
class OVMenu : public QMenu {
    Q_OBJECT
public:
    OVMenu(QWidget* parent, int itemWidth);
    OVMenu(const QString& title, QWidget* parent, int itemWidth);
    ~OVMenu() override;

protected:
    bool event(QEvent* event) override;

private:
    void setUp(int itemWidth);

    OvMenuStyle* m_style = nullptr;
};
