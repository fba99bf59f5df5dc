#include "platform/quorvel/QuorvelHost.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include "platform/quorvel/QuorvelView.h"

QuorvelHost::QuorvelHost(QWidget* parent, QuorvelEventCallback callback, void* notifyWindow,
    const QString& loadingPage)
    : QObject(parent)
    , m_callback(callback)
    , m_notify(notifyWindow)
{
    m_browser = new QuorvelView(parent);
    m_browser->setObjectName(QStringLiteral("quorvelBrowser"));
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    m_browser->setFrameShape(QFrame::NoFrame);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &QuorvelHost::onAnchor);
    m_network = new QNetworkAccessManager(this);
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!loadingPage.isEmpty()) {
        QFile page(loadingPage);
        if (page.open(QIODevice::ReadOnly))
            m_browser->setHtml(QString::fromUtf8(page.read(kMaxPageBytes)));
    }
    m_browser->show();
}

QuorvelHost::~QuorvelHost()
{
    if (m_reply)
        m_reply->abort();
    delete m_browser;
}

void QuorvelHost::setMargins(int left, int top, int right, int bottom)
{
    QWidget* parent = m_browser->parentWidget();
    move(left, top, parent->width() - left - right, parent->height() - top - bottom);
}

void QuorvelHost::move(int left, int top, int width, int height)
{
    m_browser->setGeometry(left, top, qMax(0, width), qMax(0, height));
}

bool QuorvelHost::fetchable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    return url.host().toLower() != QLatin1String("command");
}

void QuorvelHost::report(int code, const QString& text)
{
    if (m_callback)
        m_callback(code, reinterpret_cast<const char16_t*>(text.utf16()), m_notify);
}

void QuorvelHost::onAnchor(const QUrl& url)
{
    const QUrl target = m_current.resolved(url);
    if (fetchable(target))
        load(target);
    else
        report(quorvel::kNavigation, target.toString());
}

void QuorvelHost::load(const QUrl& url)
{
    report(quorvel::kNavigation, url.toString());
    if (!fetchable(url))
        return;
    if (m_reply)
        m_reply->abort();
    m_current = url;
    QNetworkRequest request(url);
    m_reply = m_network->get(request);
    QNetworkReply* reply = m_reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > kMaxPageBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
}

void QuorvelHost::onFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    const QString address = reply->url().toString();
    if (reply->error() != QNetworkReply::NoError) {
        report(quorvel::kLoadFailed, address + QLatin1Char(' ') + reply->errorString());
        return;
    }
    const QByteArray body = reply->read(kMaxPageBytes);
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    if (type.startsWith(QLatin1String("text/plain")))
        m_browser->setPlainText(QString::fromUtf8(body));
    else
        m_browser->setHtml(QString::fromUtf8(body));
    report(quorvel::kLoaded, address);
}
