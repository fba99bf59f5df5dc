#pragma once

#include "widgets/BasalWidget.h"

#include <QString>

class QPropertyAnimation;

// A kit window that shows a web page through the browser host library
// (loaded at run time from the main library's folder). The host's browser
// child fills the window inside fixed margins; the host's notifications come
// back as events handled on the GUI thread: a resize command and a close
// command encoded as addresses, brand links opened in the user's browser,
// and everything else passed to onBrowserEvent for derived windows. Without
// the host the window still shows, fades and closes, just empty.
class WebBaseWidget : public BasalWidget {
    Q_OBJECT
public:
    // The notification number; its events carry the host's event code.
    static constexpr int kHostMessage = 3024;

    explicit WebBaseWidget(QWidget* parent = nullptr, bool fullWidthTitle = false);
    ~WebBaseWidget() override;

    virtual void showPage(bool show, bool closeAfterHide, bool fade);
    virtual int openPage(const QString& url, const QString& second, const QString& loadingPage, bool recreate);
    virtual int refresh();
    virtual void destroyBrowser(bool flag);
    // Hooks for derived windows; empty here.
    virtual void onBrowserEvent(int code, QString* text, int);
    virtual void onContentResized(int width, int height);

    void setContentSize(int width, int height);
    void setUtf8Url(bool on) { m_utf8Url = on; }
    bool hostLoaded() const;
    static QString hostLibraryPath();

    // The host's notification entry: may run on any thread; it only posts
    // to the window, and only while that window exists.
    static void hostCallback(int code, const char16_t* text, void* notifyWindow);

signals:
    void closeWidget();

public slots:
    void clickedClosed() override;
    virtual void onFinish();

protected:
    void onEscapeKey() override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Host;
    bool handleHostEvent(int code, QString* text, void* pointer);
    void handleNavigation(QString* text);
    bool applyResizeCommand(const QString& text);
    // Moves the window back within the screen it is on, where it reaches past.
    void keepOnScreen();
    // Hides the window and, when asked for, closes it for good.
    void hideNow();
    int createBrowser();
    void loadHost();

    Host* m_host;
    QString m_url;
    QString m_second;
    QString m_loadingPage;
    int m_marginTop = 32;
    int m_marginBottom = 1;
    int m_marginLeft = 1;
    int m_marginRight = 1;
    void* m_browserParent = nullptr;
    QPropertyAnimation* m_fade = nullptr;
    bool m_hiding = false;
    bool m_closeAfterHide = false;
    bool m_utf8Url = false;
};
