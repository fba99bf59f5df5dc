#include "platform/quorvel/QuorvelHost.h"

#include <QFile>
#include <QPointer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>
#include "platform/quorvel/QuorvelResources.h"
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
    m_resources = new QuorvelResources([this](const QUrl& url) { fetchResource(url); }, this);
    m_browser->setResources(m_resources);
    // Pictures that arrive after the page are shown by laying it out again.
    connect(m_resources, &QuorvelResources::arrived, this, [this] { m_browser->setHtml(m_html); });
    if (!loadingPage.isEmpty()) {
        // The program's own page: the caller's file, read once; what it
        // names is held to the same rules as any page's.
        QFile page(loadingPage);
        if (page.open(QIODevice::ReadOnly))
            showPage(QString::fromUtf8(page.read(kMaxPageBytes)), false);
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
    m_resources->setPage(url);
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
    showPage(QString::fromUtf8(body), type.startsWith(QLatin1String("text/plain")));
    report(quorvel::kLoaded, address);
}

void QuorvelHost::showPage(const QString& html, bool plain)
{
    m_html = plain ? QString() : html;
    if (plain)
        m_browser->setPlainText(html);
    else
        m_browser->setHtml(html);
}

void QuorvelHost::fetchResource(const QUrl& url)
{
    QNetworkReply* reply = m_network->get(QNetworkRequest(url));
    // Past the limit the transfer ends at once; what came is not used.
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, this, [reply, tooLarge](qint64 received, qint64 total) {
        if (received > QuorvelResources::kMaxResourceBytes || total > QuorvelResources::kMaxResourceBytes) {
            *tooLarge = true;
            reply->abort();
        }
    });
    QPointer<QuorvelResources> resources(m_resources);
    connect(reply, &QNetworkReply::finished, this, [reply, url, resources, tooLarge] {
        reply->deleteLater();
        if (!resources)
            return;
        const bool ok = !*tooLarge && reply->error() == QNetworkReply::NoError;
        resources->deliver(url, ok ? reply->read(QuorvelResources::kMaxResourceBytes + 1) : QByteArray(), ok);
    });
}
