#pragma once

#include <QVariant>
#include <QWidget>

// The editor widget that the list delegates open for a cell: it shows the
// cell's text and carries the cell's user data.
class OVListViewEditor : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void setText(const QString& text) = 0;
    virtual void setUserData(const QVariant& data) = 0;
    virtual QVariant userData() const = 0;
    virtual QString text() const = 0;

signals:
    void editfinished();
    void editTextChange(const QString& text);
};
