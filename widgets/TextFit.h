#pragma once

#include <QString>
#include <Qt>

class QAbstractButton;
class QComboBox;
class QLabel;
class QWidget;

// Fits a text that a catalogue may make longer than the design's to its
// place on a fixed layout: the widget grows into the room it may take beside
// it, keeping where its text is aligned (a right-aligned text keeps its right
// edge, a centred one its centre, others their left edge as far as the room
// allows), and only when that room is not enough does its font shrink. A
// text that fits changes nothing.
class TextFit {
public:
    // `left` and `right` bound the span the widget may take, in its parent's
    // coordinates (right is the first pixel it must not cover).
    static void label(QLabel* label, int left, int right);
    // A button's text keeps `padding` pixels of the button free.
    static void button(QAbstractButton* button, int left, int right, int padding = 8);
    // The widest item with room for the arrow.
    static void comboBox(QComboBox* box, int left, int right);

    // Smallest pixel size a fitted text is shrunk to.
    static constexpr int kSmallestPixelSize = 9;

private:
    static void fit(QWidget* widget, const QString& text, int padding, Qt::Alignment alignment, int left, int right);
};
