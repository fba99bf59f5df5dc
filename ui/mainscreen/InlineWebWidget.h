#pragma once

#include "widgets/WebBaseWidget.h"

class QLabel;

// The window of the Feedback and Online service pages: a kit web window
// with a title, a fixed page size and the screen's background. Until the
// page is shown it says what is happening over the page's place: that the
// page is loading, that its address cannot be reached (and why), or that
// pages cannot be shown at all.
class InlineWebWidget : public WebBaseWidget {
    Q_OBJECT
public:
    static constexpr int kPageWidth = 680;
    static constexpr int kPageHeight = 520;

    InlineWebWidget(const QString& title, QWidget* parent);

    int openPage(const QString& url, const QString& second, const QString& loadingPage, bool recreate) override;
    void onBrowserEvent(int code, QString* text, int) override;
    void onContentResized(int width, int height) override;

    // The notice over the page; hidden once the page is shown.
    QLabel* statusLabel() const { return m_status; }

private:
    void showStatus(const QString& text);
    void placeStatus();

    QLabel* m_status = nullptr;
};
