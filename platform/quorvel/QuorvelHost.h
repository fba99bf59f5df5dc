#pragma once

#include "platform/quorvel/QuorvelApi.h"
#include "platform/quorvel/QuorvelView.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTextBrowser>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QuorvelResources;

class QWidget;

// One browser child: a read-only text browser inside its parent window,
// fed by a network manager. Pages are shown as rich text: no scripts, no
// plug-ins; nothing a page holds is run. Replies are read up to a size
// limit, and only http and https pages are fetched; so are the pictures and
// style sheets a page names, never a file of this machine.
class QuorvelHost : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxPageBytes = qint64(quorvel::kMaxPageMegabytes) * 1024 * 1024;

    QuorvelHost(QWidget* parent, QuorvelEventCallback callback, void* notifyWindow, const QString& loadingPage);
    ~QuorvelHost() override;

    void setMargins(int left, int top, int right, int bottom);
    void move(int left, int top, int width, int height);
    void load(const QUrl& url);
    QTextBrowser* browser() const { return m_browser; }

    // Whether a navigation to this address is fetched (else only reported).
    static bool fetchable(const QUrl& url);

private:
    void report(int code, const QString& text);
    void onAnchor(const QUrl& url);
    void onFinished(QNetworkReply* reply, const QByteArray& body, bool tooLarge);
    // Fetches one resource of the page, up to the size limit.
    void fetchResource(const QUrl& url);
    void showPage(const QString& html, bool plain);

    QPointer<QuorvelView> m_browser;
    QuorvelResources* m_resources = nullptr;
    QString m_html;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QuorvelEventCallback m_callback = nullptr;
    void* m_notify = nullptr;
    QUrl m_current;
};
