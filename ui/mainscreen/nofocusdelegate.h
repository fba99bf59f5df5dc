#pragma once

#include <QStyledItemDelegate>

// Paints items like the standard delegate but never draws a focus frame.
class nofocusdelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit nofocusdelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
