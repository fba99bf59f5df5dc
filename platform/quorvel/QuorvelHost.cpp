#include "platform/quorvel/QuorvelHost.h"

#include <QFile>
#include <QPointer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>
#include "platform/quorvel/QuorvelResources.h"
#include "platform/quorvel/QuorvelView.h"

namespace {
// How far the network thread may read ahead of us.
constexpr qint64 kReadAhead = 64 * 1024;

// A reply's body as read so far, never more than its limit.
struct CappedBody {
    QByteArray bytes;
    bool tooLarge = false;
};

// Takes what has arrived into `body`; past `limit` (or announced past it) the
// transfer ends at once and nothing of it is kept.
void takeArrived(QNetworkReply* reply, qint64 limit, CappedBody& body)
{
    if (body.tooLarge)
        return;
    body.bytes += reply->read(limit + 1 - body.bytes.size());
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (body.bytes.size() > limit || announced > limit) {
        body.tooLarge = true;
        body.bytes.clear();
        reply->abort();
    }
}

// Reads the reply as it arrives, where the data is, instead of watching its
// progress: the network thread stays one small buffer ahead, so a body
// without end is cut at the limit however slowly this thread runs.
std::shared_ptr<CappedBody> readWithin(QNetworkReply* reply, qint64 limit, QObject* context)
{
    auto body = std::make_shared<CappedBody>();
    reply->setReadBufferSize(kReadAhead);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, context, [reply, limit, body] {
        takeArrived(reply, limit, *body);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, context, [reply, limit, body] {
        takeArrived(reply, limit, *body);
    });
    return body;
}
} // namespace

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
    const std::shared_ptr<CappedBody> body = readWithin(reply, kMaxPageBytes, this);
    connect(reply, &QNetworkReply::finished, this, [this, reply, body] {
        takeArrived(reply, kMaxPageBytes, *body);
        onFinished(reply, body->bytes, body->tooLarge);
    });
}

void QuorvelHost::onFinished(QNetworkReply* reply, const QByteArray& body, bool tooLarge)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    const QString address = reply->url().toString();
    if (tooLarge) {
        report(quorvel::kTooLarge, address);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        report(quorvel::kLoadFailed, address + QLatin1Char('\n') + reply->errorString());
        return;
    }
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
    constexpr qint64 limit = QuorvelResources::kMaxResourceBytes;
    const std::shared_ptr<CappedBody> body = readWithin(reply, limit, this);
    QPointer<QuorvelResources> resources(m_resources);
    connect(reply, &QNetworkReply::finished, this, [reply, url, resources, body] {
        reply->deleteLater();
        takeArrived(reply, limit, *body);
        if (!resources)
            return;
        const bool ok = !body->tooLarge && reply->error() == QNetworkReply::NoError;
        resources->deliver(url, ok ? body->bytes : QByteArray(), ok);
    });
}
