#pragma once

#include <QMessageBox>
#include <QPolygon>

class TitleBar;

// The application's modal message box: frameless, with the kit's title bar,
// chamfered corners and Chinese texts on its standard buttons. Light look
// under this application's resource root, dark look under any other.
class OVMessageBox : public QMessageBox {
    Q_OBJECT
public:
    OVMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::NoButton, QWidget* parent = nullptr);
    ~OVMessageBox() override;

    // The button of a standard-button value with its text and role; null
    // for a value that is no standard button.
    static QAbstractButton* addStandardButton(QMessageBox* box, int standardButton);
    static int information(
        QWidget* parent, const QString& title, const QString& text, int buttons, int defaultButton = 0);
    static int warning(QWidget* parent, const QString& title, const QString& text, int buttons, int defaultButton = 0);

    // The text and role a standard-button value gets; false for other values.
    static bool standardButtonText(int standardButton, QString* text, QMessageBox::ButtonRole* role);
    static bool darkLook();
    TitleBar* titleBar() const { return m_titleBar; }
    // Client (1) over a child that takes the focus, else caption (2): where
    // a press drags the box.
    int hitTest(const QPoint& at) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    static int run(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text, int buttons,
        int defaultButton);

    TitleBar* m_titleBar = nullptr;
    QPolygon m_outer;
    QPolygon m_inner;
};
