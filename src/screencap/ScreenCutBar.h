#pragma once

#include "src/base/HalvaneExport.h"

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <atomic>
#include <memory>

class OVButton;
class OVCheckBox;
class OVComboBox;
class QButtonGroup;
class QLabel;
class QTableWidget;
namespace x11capture {
class EscapeWatcher;
}

// The white bar with a 1-pixel border that the toolbar and its cursor panel
// are drawn on.
class OVFillToolBar : public QWidget {
public:
    explicit OVFillToolBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class OVFillWidget : public QWidget {
public:
    explicit OVFillWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One cell of the highlight colour table.
class ColorBlockWidget : public QWidget {
public:
    explicit ColorBlockWidget(QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

// The toolbar every screen capture shows beside its overlay: follow-mouse,
// cursor settings, fixed sizes, the cast button and close. It only emits
// signals and answers the cursor questions; the capture does the work. The
// grab threads read the cursor settings through the thread-safe getters.
class HALVANE_API ScreenCutBar : public QWidget {
    Q_OBJECT
public:
    explicit ScreenCutBar(QWidget* parent = nullptr);
    ~ScreenCutBar() override;

    void showRegionControls(bool show);
    void clickCastButton();
    // The capture stopped without the cast button: forget the rebroadcast
    // and stop listening for Esc, without a signal.
    void resetRebroadcast();
    bool highlightOn() const { return highlightOn_; }
    int sizeChoice() const { return sizeChoice_; }
    QColor highlightColor() const { return QColor::fromRgb(color_); }
    bool rebroadcasting() const { return rebroadcasting_; }

    // For the capture objects and tests: the parts they place or press.
    QWidget* bar() const;
    QWidget* panel() const;
    OVButton* castButton() const { return cast_; }
    OVButton* cursorSettingsButton() const { return cursorSettings_; }
    OVCheckBox* followBox() const { return follow_; }
    OVCheckBox* highlightBox() const { return highlight_; }
    OVComboBox* sizeList() const { return sizes_; }
    OVButton* sizeButton(int index) const { return sizeButtons_[index]; }
    QTableWidget* colorTable() const { return colors_; }
    QLabel* colorPreview() const { return preview_; }

    static QPixmap swatch(const QColor& color);

signals:
    void sglRebroad(bool on);
    void sglRecord(bool on);
    void slgStopRecord();
    void exitCapture();
    void mouseFollow(bool on);
    void fixedSizeSelect(const QSize& size);
    void posChanged(QPoint pos);

public slots:
    void colorSelected(int row, int column);
    void setMouseFollow(int state);
    void fixedSizeChanged(int index);
    void rebroadcast();
    void exitRecord();
    void showCursorSetting();
    void setCursorHighLight(int state);
    // What Esc does while a rebroadcast runs.
    void escapePressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBar(const QString& languageFolder);
    void buildPanel();
    void layoutPanel();
    void installEscapeWatch();
    void removeEscapeWatch();
    void updateSizeChoice();

    OVFillToolBar* bar_ = nullptr;
    OVCheckBox* follow_ = nullptr;
    QLabel* separators_[2] = {};
    OVButton* cursorSettings_ = nullptr;
    OVComboBox* sizes_ = nullptr;
    OVButton* cast_ = nullptr;
    OVButton* close_ = nullptr;
    OVFillWidget* panel_ = nullptr;
    OVCheckBox* highlight_ = nullptr;
    OVButton* sizeButtons_[3] = {};
    QButtonGroup* sizeGroup_ = nullptr;
    QLabel* preview_ = nullptr;
    QTableWidget* colors_ = nullptr;
    bool rebroadcasting_ = false;
    int savedWidth_ = -1;
    QPoint dragOrigin_ {-1, -1};
    int languageType_ = 0;
    bool escapeWatched_ = false;
    std::unique_ptr<x11capture::EscapeWatcher> escapeWatcher_;
    std::atomic<bool> highlightOn_ {false};
    std::atomic<int> sizeChoice_ {1};
    std::atomic<unsigned int> color_ {0xff000000u};
};
