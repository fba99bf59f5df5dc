#pragma once

#include <QColor>
#include <QLineEdit>
#include <QPair>
#include <QPointer>

class OVLabel;
class QMenu;

// The application's single-line edit: draws its own frame, drops control
// characters from whatever is typed or pasted, and in hot-key mode turns a
// key press into a key combination instead of typing it.
class OVLineEdit : public QLineEdit {
    Q_OBJECT
public:
    enum eMouseKeyPress { LeftButton = 0, MiddleButton = 1, RightButton = 2 };

    explicit OVLineEdit(QWidget* parent = nullptr);
    ~OVLineEdit() override;

    void setStyleFrame(int radius);
    int frameKind() const { return m_frameKind; }
    void setBackgroundColor(const QColor& color);
    void setFocusBackgroundColor(const QColor& color) { m_focusBackground = color; }
    void setBorderLine(bool on) { m_borderLine = on; }
    void setElideText(bool on) { m_elide = on; }
    QString displayText() const { return m_displayText; }
    void setHotkeyMode(bool on);
    bool hotkeyMode() const { return m_hotkeyMode; }
    void setHotkeyModifiers(Qt::KeyboardModifiers modifiers);
    QPair<int, int> hotkey() const { return m_hotkey; }
    void setHotkey(const QPair<int, int>& pair) { m_hotkey = pair; }
    QString hotkeyText() const { return m_hotkeyText; }
    void setTipLabelVisible(bool on);
    OVLabel* tipLabel() const;
    int lastMouseButton() const { return m_lastButton; }
    // The context menu the edit would show now; null where it shows none.
    // The caller owns it.
    QMenu* createContextMenu();

signals:
    void rightBtnPress();
    void returnKeyPress();
    void backDelete();
    void mousePress(OVLineEdit::eMouseKeyPress button);
    void keyPressed(int key); // for the screens' use; the edit does not emit it
    void editText();
    // Every time the edit gains the keyboard focus, with how it came.
    void focusGained(Qt::FocusReason reason);
    // Every time the edit loses the keyboard focus, whether or not its text
    // changed; editingFinished(), when it comes too, comes first.
    void focusLost();

public slots:
    void showText();
    void setSelect();
    void changedText(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void captureKey(QKeyEvent* event);
    void paintFrame();
    void placeTipLabel();

    bool m_tipOn = false;
    QString m_displayText;
    int m_frameKind = 2;
    int m_radius = 2;
    bool m_elide = false;
    bool m_hotkeyMode = false;
    bool m_selectionAllowed = true;
    QString m_hotkeyText;
    QPair<int, int> m_hotkey {0, 0};
    int m_lastButton = 0;
    int m_fixedModifiers = 0;
    int m_fixedBits = 0;
    QColor m_background {255, 255, 255};
    QColor m_focusBackground {255, 255, 255};
    bool m_borderLine = true;
    QPointer<OVLabel> m_tipLabel; // a child of the parent, which may go first
    QString m_lastText;
};
