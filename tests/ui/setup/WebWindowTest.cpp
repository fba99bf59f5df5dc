#include "widgets/WebBaseWidget.h"

#include "tests/platform/netpull/LoopbackHttpServer.h"
#include "tests/ui/setup/SetupTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QBuffer>
#include <QImage>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace {

int g_argc = 1;
char g_program[] = "web-window-test";
char* g_argv[] = {g_program, nullptr};

// A web window that keeps what the host reported.
class RecordingWebWindow : public WebBaseWidget {
public:
    using WebBaseWidget::WebBaseWidget;

    struct Event {
        int code;
        QString text;
    };
    std::vector<Event> events;
    std::vector<QSize> resizes;

    void onBrowserEvent(int code, QString* text, int) override
    {
        events.push_back({code, text ? *text : QString()});
    }
    void onContentResized(int width, int height) override { resizes.push_back({width, height}); }

    bool has(int code, const QString& text) const
    {
        for (const Event& e : events) {
            if (e.code == code && e.text == text)
                return true;
        }
        return false;
    }
};

void report(void* window, int code, const char* text)
{
    const QString copy = QString::fromUtf8(text);
    WebBaseWidget::hostCallback(code, reinterpret_cast<const char16_t*>(copy.utf16()), window);
}

} // namespace

TEST(WebWindow, LoadsAPageFromTheServerAndReportsStartAndEnd)
{
    QApplication app(g_argc, g_argv);
    LoopbackHttpServer server;
    LoopbackHttpServer::Reply page;
    page.body = "<html><body><p>Hello from the page</p><script>document.write('ran')</script></body></html>";
    server.route("/page", page);
    auto* window = new RecordingWebWindow();
    ASSERT_TRUE(window->hostLoaded()) << WebBaseWidget::hostLibraryPath().toStdString();
    const QString url = QString::fromStdString(server.url("/page"));
    EXPECT_EQ(window->openPage(url, QString(), QString(), false), 0);
    window->showPage(true, false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->has(6, url); }, 10000));
    ASSERT_TRUE(window->has(1, url));
    EXPECT_EQ(window->events.front().code, 1) << "the start comes first";
    auto* browser = window->findChild<QTextBrowser*>();
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Hello from the page")));
    EXPECT_FALSE(browser->toPlainText().contains(QStringLiteral("ran"))) << "no script runs";
    EXPECT_EQ(browser->geometry(), QRect(1, 32, window->width() - 2, window->height() - 33));
    saveScreenshot(window, "web-window");

    // A page that cannot be had is reported as such.
    const QString missing = QString::fromStdString("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/x");
    window->openPage(missing, QString(), QString(), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->events.empty() && window->events.back().code == 10; }, 10000));

    // A page without end is cut at the page's limit and said to be too large,
    // not unreachable.
    server.routeEndless("/endless.html");
    const QString endless = QString::fromStdString(server.url("/endless.html"));
    window->openPage(endless, QString(), QString(), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->has(11, endless); }, 60000));
    EXPECT_FALSE(window->has(6, endless));
    EXPECT_FALSE(window->has(10, endless));
    EXPECT_LT(server.endlessBytesSent(), std::uint64_t(32) << 20);

    QPointer<RecordingWebWindow> watched(window);
    QSignalSpy closing(window, &WebBaseWidget::closeWidget);
    window->clickedClosed();
    EXPECT_EQ(closing.size(), 1);
    EXPECT_FALSE(window->findChild<QTextBrowser*>()) << "the browser goes before the window";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watched; }, 30000));
}

TEST(WebWindow, ResizeCommandsAndNavigationTexts)
{
    QApplication app(g_argc, g_argv);
    auto* window = new RecordingWebWindow();
    window->show();
    struct Case {
        const char* text;
        QSize size;
        size_t resizes;
        bool passedOn;
    };
    const Case cases[] = {
        {"http://command/info/?cmd=resize&width=400&height=300", {402, 333}, 1, false},
        {"http://command/info/?cmd=resize&width=400&height=300", {402, 333}, 1, false}, // already that size
        {"http://command/info/?cmd=resize&height=200&width=500", {402, 333}, 1, false}, // parts by position
        {"http://command/info/?cmd=close", {402, 333}, 1, true},
        {"see http://command/info/?cmd=resize&width=10&height=10", {402, 333}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const size_t before = window->events.size();
        report(window, 1, c.text);
        // A later event marks that the one before it was handled.
        report(window, 6, "marker");
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->has(6, QStringLiteral("marker")) && window->events.size() > before; }, 30000));
        EXPECT_EQ(window->size(), c.size);
        EXPECT_EQ(window->resizes.size(), c.resizes);
        EXPECT_EQ(window->has(1, QString::fromUtf8(c.text)), c.passedOn);
        window->events.clear();
    }
    EXPECT_EQ(window->resizes.front(), QSize(400, 300));

    // Sizes no screen holds are brought to the screen, and the window grown
    // where the user had put it moves back onto it; sizes below one, and
    // numbers past any int, never reach the window as they stand.
    const QRect room = window->screen()->availableGeometry();
    window->move(room.topLeft() + QPoint(room.width() / 3, room.height() / 4));
    const struct {
        const char* text;
        QSize size;
    } hostile[] = {
        {"http://command/info/?cmd=resize&width=30000&height=30000", room.size()},
        {"http://command/info/?cmd=resize&width=99999999999999&height=200", {room.width(), 233}},
        {"http://command/info/?cmd=resize&width=-30000&height=-30000", {room.width(), 233}},
        {"http://command/info/?cmd=resize&width=300&height=0", {room.width(), 233}},
    };
    for (const auto& c : hostile) {
        SCOPED_TRACE(c.text);
        report(window, 1, c.text);
        report(window, 6, "marker");
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->has(6, QStringLiteral("marker")); }, 30000));
        // The display's word on an earlier size may still be on its way on
        // a busy machine and set it back for a moment.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->size() == c.size; }, 10000));
        EXPECT_EQ(window->size(), c.size);
        EXPECT_TRUE(room.contains(window->frameGeometry())) << window->frameGeometry().x() << ","
                                                              << window->frameGeometry().y();
        window->events.clear();
    }

    // Reports may come from any thread of the host.
    std::thread([window] { report(window, 6, "from another thread"); }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->has(6, QStringLiteral("from another thread")); }, 30000));

    // Codes the window does not know, and any report after it closed, are dropped.
    report(window, 42, "unknown");
    // Esc closes the window as its close button does.
    void* const gone = window;
    QPointer<RecordingWebWindow> watched(window);
    QSignalSpy closing(window, &WebBaseWidget::closeWidget);
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watched; }, 30000));
    EXPECT_EQ(closing.size(), 1);
    report(gone, 1, "late");
    QCoreApplication::processEvents();
}

// The user's browser is whatever the desktop's opener starts; here an opener
// that writes down the address it was given.
TEST(WebWindow, BrandLinksOpenTheirWebAddressInTheUsersBrowser)
{
    QTemporaryDir bin;
    const QString opened = bin.filePath(QStringLiteral("opened"));
    const QString opener = bin.filePath(QStringLiteral("xdg-open"));
    QFile script(opener);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.part' && mv '%1.part' '%1'\n").arg(opened).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", bin.path().toUtf8() + ":" + qgetenv("PATH"));

    QApplication app(g_argc, g_argv);
    auto* window = new RecordingWebWindow();
    report(window, 1, "ovelahttp://example.org/help?topic=camera");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(opened); }, 10000));
    QFile result(opened);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), QByteArray("http://example.org/help?topic=camera"));
    EXPECT_TRUE(window->has(1, QStringLiteral("ovelahttp://example.org/help?topic=camera")));
    delete window;
}

// A page from the web names files of this machine as pictures and style
// sheets (file addresses, a bare path, a device that never ends) and a
// picture whose body never ends. None of the files is opened; the bare
// path goes to the page's own server; the endless picture is cut off at
// the limit; the picture the server has is shown.
TEST(WebWindow, APageNeverReadsLocalFilesAndItsPicturesStayWithinTheLimit)
{
    QTemporaryDir local;
    const QString picture = local.filePath(QStringLiteral("secret.png"));
    QImage(8, 8, QImage::Format_RGB32).save(picture);
    QFile style(local.filePath(QStringLiteral("style.css")));
    ASSERT_TRUE(style.open(QIODevice::WriteOnly));
    style.write("p { color: red }");
    style.close();
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, local.path().toLocal8Bit().constData(), IN_OPEN | IN_ACCESS), 0);

    QApplication app(g_argc, g_argv);
    LoopbackHttpServer server;
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(12, 7, QImage::Format_RGB32).save(&buffer, "PNG");
    }
    server.route("/ok.png", {200, png.toStdString(), {}, false});
    server.setContentType("/ok.png", "image/png");
    server.routeEndless("/endless.png");
    const QString file = QUrl::fromLocalFile(picture).toString();
    LoopbackHttpServer::Reply page;
    page.body = QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"%1\"></head><body><p>page</p>"
                               "<img src=\"%2\"><img src=\"%3\"><img src=\"file:///dev/zero\">"
                               "<img src=\"/ok.png\"><img src=\"/endless.png\"></body></html>")
                    .arg(QUrl::fromLocalFile(style.fileName()).toString(), file, picture)
                    .toStdString();
    server.route("/page", page);

    auto* window = new RecordingWebWindow();
    const QString url = QString::fromStdString(server.url("/page"));
    window->openPage(url, QString(), QString(), false);
    window->showPage(true, false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->has(6, url); }, 30000));
    auto* browser = window->findChild<QTextBrowser*>();
    ASSERT_TRUE(browser);
    const QUrl okPicture(QString::fromStdString(server.url("/ok.png")));
    auto shown = [&] {
        return browser->document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("/ok.png")))
            .value<QImage>()
            .size();
    };
    // Bounds only: a loaded machine and the address-check build take their
    // time over the pictures.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == QSize(12, 7); }, 120000)) << "the server's picture is shown";
    // The pictures are asked for together; the server may note the bare
    // path's request after the small picture has already arrived.
    const std::string barePathRequest = "GET " + picture.toStdString() + " ";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<std::string> asked = server.received();
            return std::find(asked.begin(), asked.end(), barePathRequest) != asked.end();
        },
        120000))
        << "a bare path is a path on the page's server";

    // Events name the file opened; the folder's own events have no name.
    alignas(inotify_event) char events[4096];
    const ssize_t got = read(watch, events, sizeof events);
    for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        ADD_FAILURE() << "opened for the page: " << (event->len ? event->name : "<the folder>") << " mask "
                      << event->mask;
        at += ssize_t(sizeof(inotify_event) + event->len);
    }
    close(watch);
    // The limit, the little the network thread reads ahead, and what the
    // sockets on both sides hold.
    EXPECT_LT(server.endlessBytesSent(), std::uint64_t(32) << 20) << "the endless picture was cut off";
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("page")));
    delete window;
}

TEST(WebWindow, FadingOutClosesOnceTheFadeEnds)
{
    QApplication app(g_argc, g_argv);
    auto* window = new RecordingWebWindow();
    window->showPage(true, false, true);
    EXPECT_TRUE(window->isVisible());
    QPointer<RecordingWebWindow> watched(window);
    QSignalSpy closing(window, &WebBaseWidget::closeWidget);
    window->showPage(false, true, true);
    EXPECT_TRUE(window->isVisible()) << "still fading";
    ASSERT_TRUE(closing.wait(10000));
    EXPECT_EQ(closing.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watched; }, 30000));
}
