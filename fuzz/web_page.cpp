// The web window's page view on any page: the page is shown as a page of a
// web server, laid out, and every picture and style sheet it names that the
// loader fetches is answered with bytes of the input. The loader may only
// ever fetch http and https addresses of a server; a name of this machine's
// files (a file address, a bare path without a web page) must never be read.
#include "platform/quorvel/QuorvelResources.h"
#include "platform/quorvel/QuorvelView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

QApplication* g_app = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    g_app = new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first half is the page, the rest the answer to each fetch.
    const std::size_t half = size / 2;
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(half));
    const QByteArray answer(reinterpret_cast<const char*>(data + half), qsizetype(size - half));

    std::vector<QUrl> fetched;
    QuorvelResources resources([&fetched](const QUrl& url) { fetched.push_back(url); });
    const bool onTheWeb = size % 2 == 0;
    resources.setPage(onTheWeb ? QUrl(QStringLiteral("http://fuzz.invalid/dir/page.html")) : QUrl());
    QuorvelView view;
    view.setResources(&resources);
    view.resize(320, 240);
    view.setHtml(html);
    view.document()->setTextWidth(300);
    view.document()->documentLayout()->documentSize();

    for (const QUrl& url : fetched) {
        const QString scheme = url.scheme();
        if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
            std::abort(); // a name the loader must never fetch
        if (!onTheWeb && url.host() == QLatin1String("fuzz.invalid"))
            std::abort(); // a bare name resolved against no page
    }
    const std::vector<QUrl> asked = fetched;
    for (const QUrl& url : asked)
        resources.deliver(url, answer, true);
    // Laid out again with what arrived, as the host does.
    view.setHtml(html);
    view.document()->documentLayout()->documentSize();
    if (fetched.size() > std::size_t(QuorvelResources::kMaxResources))
        std::abort();
    return 0;
}
