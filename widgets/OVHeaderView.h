#pragma once

#include <QHeaderView>

// A header whose horizontal sections are drawn with a soft light gradient,
// a separator line and black text, without a sort indicator.
class OVHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit OVHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};
