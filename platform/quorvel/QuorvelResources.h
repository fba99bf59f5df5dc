#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <map>

// What a page refers to (pictures, style sheets), fetched for the page's
// view through the host's own loader: only http and https addresses, each
// up to the page size limit, a bounded number per page, pictures of a
// bounded size. Nothing is ever read from this machine's files, whatever
// the page names (file addresses, bare paths, devices).
class QuorvelResources : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxResourceBytes = 8 * 1024 * 1024;
    static constexpr int kMaxResources = 16;
    static constexpr int kMaxImageSide = 4096;

    // Starts fetching an http or https address; its answer comes back
    // through deliver().
    using Fetch = std::function<void(const QUrl& url)>;

    explicit QuorvelResources(Fetch fetch, QObject* parent = nullptr);

    // The page whose resources are asked for next: relative names resolve
    // against it. A new page forgets the old page's resources.
    void setPage(const QUrl& page);

    // The view's answer for a resource of the page: what was fetched, or an
    // empty stand-in while it is on its way or when it cannot be had.
    // Never null, so that the view never falls back to reading a file.
    QVariant resource(int type, const QUrl& name);

    // A fetch ended; `ok` false when it failed or passed the limit.
    void deliver(const QUrl& url, const QByteArray& bytes, bool ok);

    // The address a page's name stands for, empty when it is not one this
    // loader fetches.
    QUrl fetchableAddress(const QUrl& name) const;

signals:
    // Every resource asked for has arrived or failed, and at least one
    // arrived since the page was shown: show the page again to use them.
    void arrived();

private:
    QVariant decoded(int type, const QByteArray& bytes) const;

    Fetch m_fetch;
    QUrl m_page;
    std::map<QUrl, QByteArray> m_fetched;
    QSet<QUrl> m_pending;
    QSet<QUrl> m_failed;
    bool m_anyArrived = false;
};
