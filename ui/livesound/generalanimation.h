#pragma once

#include <QWidget>

class QLabel;
class generalanimationPlay;

// One animation of the live-effect window: a 120 x 90 thumbnail with its
// quick-key badge; while the pointer rests on it a small window beside the
// pointer plays the animation's GIF.
class generalanimation : public QWidget {
    Q_OBJECT
public:
    explicit generalanimation(QWidget* parent = nullptr);
    ~generalanimation() override;

    void setKeyText(const QString& keyText, const QString& picturePath);
    void setAnimation(const QString& name, const QString& path);
    void setKeyEnabled(bool enabled);
    QString animationPath() const { return m_path; }
    QString animationName() const { return m_name; }
    QString gifPath() const { return m_gifPath; }
    QString keyText() const;
    bool keyShown() const;
    generalanimationPlay* previewWindow() const { return m_preview; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QLabel* keylabel = nullptr;
    QLabel* imagelabel = nullptr;
    QLabel* lbKeyBg = nullptr;
    QString m_name;
    QString m_path;
    generalanimationPlay* m_preview = nullptr;
    QString m_gifPath;
};
