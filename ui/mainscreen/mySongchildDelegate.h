#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

// Rows of three "_"-separated fields in fixed columns, with four row
// buttons and an underline on the hovered or selected row.
class mySongchildDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit mySongchildDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The four row buttons, each three frames side by side.
    QPixmap buttonPictures[4];
};
