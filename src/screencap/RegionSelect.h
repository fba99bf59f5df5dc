#pragma once

#include "src/base/HalvaneExport.h"
#include "src/screencap/RegionSelection.h"

#include <QDialog>
#include <QPixmap>

class QLabel;

// The region picker: a frozen picture of the desktop on which the user drags
// the rectangle to capture. Esc or a right click cancels it.
class HALVANE_API RegionSelect : public QDialog {
    Q_OBJECT
public:
    explicit RegionSelect(QWidget* parent = nullptr);

    // The picked rectangle, at least 80 × 60.
    QRect selectedRect() const { return selection_.selectedRect(); }
    const RegionSelection& selection() const { return selection_; }
    QLabel* hint() const { return hint_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    RegionSelection selection_;
    QPixmap snapshot_;
    QLabel* hint_ = nullptr;
};
