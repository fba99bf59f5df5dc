#pragma once

#include <QColor>
#include <QFont>
#include <QMap>
#include <QWidget>

class MenuButton;
class QLabel;
class QPropertyAnimation;

// The horizontal tab bar: text tabs sized to their captions with a hint
// picture under the selected tab that slides to a newly clicked one.
class OVMenuAnimation : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 300;

    explicit OVMenuAnimation(QWidget* parent = nullptr);
    ~OVMenuAnimation() override;

    void addButton(MenuButton* button, int key);
    void setHintPictures(const QString& hintPicture, const QString& stripPicture);
    void setTextStyle(const QColor& normal, const QColor& selected, const QFont& font);
    void initMenu();
    void clickButton(int key);
    void setRedPoint(int key, bool show);

    MenuButton* button(int key) const { return m_buttons.value(key); }
    int currentKey() const { return m_currentKey; }
    QLabel* hintLabel() const { return m_hint; }
    QLabel* stripLabel() const { return m_strip; }
    QWidget* hintArea() const { return m_hintArea; }
    QPropertyAnimation* hintAnimation() const { return m_animation; }

    int m_step = 0; // spacing unit in pixels
    int m_hintMode = 1; // 1: hint as wide as the tab + 20; 0: hint centred at its own width
    bool m_animated = true;

signals:
    void buttonClicked(MenuButton* button);

public slots:
    void moveHintTo();
    void sendClickedSignal();

private:
    void applyTextStyle();
    void layOut();
    void placeHint();
    void selectSender(MenuButton* sender);

    QPropertyAnimation* m_animation = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_strip = nullptr;
    QWidget* m_hintArea = nullptr;
    QMap<int, MenuButton*> m_buttons;
    int m_currentKey = 0;
    QColor m_normal;
    QColor m_selected;
    QFont m_font;
};
