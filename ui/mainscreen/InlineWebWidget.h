#pragma once

#include "widgets/WebBaseWidget.h"

// The window of the Feedback and Online service pages: a kit web window
// with a title, a fixed page size and the screen's background; it ignores
// the host's notifications.
class InlineWebWidget : public WebBaseWidget {
    Q_OBJECT
public:
    static constexpr int kPageWidth = 680;
    static constexpr int kPageHeight = 520;

    InlineWebWidget(const QString& title, QWidget* parent);

    void onBrowserEvent(int code, QString* text, int) override;
};
