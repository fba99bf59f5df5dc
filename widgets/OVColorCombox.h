#pragma once

#include "widgets/OVComboBox.h"

#include <QColor>

// A combo box that shows a colour swatch over its body and reports changes.
class OVColorCombox : public OVComboBox {
    Q_OBJECT
public:
    explicit OVColorCombox(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const { return m_color; }

signals:
    void colorChange(QColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color = QColor(0, 0, 0);
};
