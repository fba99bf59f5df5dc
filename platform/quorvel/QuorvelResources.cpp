#include "platform/quorvel/QuorvelResources.h"

#include <QBuffer>
#include <QImageReader>
#include <QTextDocument>

namespace {

bool isWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// Stand-ins of the right kind: a clear picture of one pixel, an empty style
// sheet. Never an empty picture: the document's picture handler reads the
// name as a file of this machine when it is given none.
QVariant standIn(int type)
{
    if (type == QTextDocument::ImageResource) {
        static const QImage clear = [] {
            QImage image(1, 1, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            return image;
        }();
        return QVariant(clear);
    }
    if (type == QTextDocument::StyleSheetResource)
        return QVariant(QString());
    return QVariant(QByteArray());
}

} // namespace

QuorvelResources::QuorvelResources(Fetch fetch, QObject* parent)
    : QObject(parent)
    , m_fetch(std::move(fetch))
{
}

void QuorvelResources::setPage(const QUrl& page)
{
    if (page == m_page)
        return;
    m_page = page;
    m_fetched.clear();
    m_pending.clear();
    m_failed.clear();
    m_anyArrived = false;
}

QUrl QuorvelResources::fetchableAddress(const QUrl& name) const
{
    // A name without a scheme is a path on the page's own server, never one
    // on this machine; without a page of the web it stands for nothing.
    const QUrl address = name.isRelative() ? (isWebScheme(m_page) ? m_page.resolved(name) : QUrl()) : name;
    if (!isWebScheme(address) || address.host().toLower() == QLatin1String("command"))
        return {};
    return address.adjusted(QUrl::RemoveFragment);
}

QVariant QuorvelResources::resource(int type, const QUrl& name)
{
    const QUrl address = fetchableAddress(name);
    if (address.isEmpty() || m_failed.contains(address))
        return standIn(type);
    if (auto it = m_fetched.find(address); it != m_fetched.end())
        return decoded(type, it->second);
    if (!m_pending.contains(address)
        && int(m_fetched.size() + m_pending.size() + m_failed.size()) < kMaxResources && m_fetch) {
        m_pending.insert(address);
        m_fetch(address);
    }
    return standIn(type);
}

void QuorvelResources::deliver(const QUrl& url, const QByteArray& bytes, bool ok)
{
    if (!m_pending.remove(url))
        return; // a resource of a page no longer shown
    if (ok && bytes.size() <= kMaxResourceBytes) {
        m_fetched[url] = bytes;
        m_anyArrived = true;
    } else {
        m_failed.insert(url);
    }
    if (m_pending.isEmpty() && m_anyArrived) {
        m_anyArrived = false;
        emit arrived();
    }
}

QVariant QuorvelResources::decoded(int type, const QByteArray& bytes) const
{
    if (type == QTextDocument::StyleSheetResource)
        return QVariant(QString::fromUtf8(bytes));
    if (type != QTextDocument::ImageResource)
        return QVariant(bytes);
    // The picture's own header gives its size: one too large for any window
    // is never decoded (a small file can name a huge picture).
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxImageSide || size.height() > kMaxImageSide)
        return standIn(type);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return standIn(type);
    return QVariant(image);
}
