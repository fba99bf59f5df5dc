/*
 * Shows a web page in a window through a browser library loaded at run time. The constructor
 * registers the window and looks up the library's functions; openPage() stores the addresses and
 * creates the browser. The library reports back through hostCallback(), which posts an event to
 * the window, and event() passes it to handleHostEvent(), from where page commands are carried out
 * and the rest reaches derived windows through onBrowserEvent(). showPage() shows or hides the
 * window, with a fade if wanted, and may close it afterwards.
 */
#include "widgets/WebBaseWidget.h"

#include "platform/quorvel/QuorvelApi.h"
#include "platform/win32/ModulePath.h"
#include "widgets/OVButton.h"
#include "widgets/TitleBar.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScreen>

#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace {

constexpr int kFadeMs = 3000;

QEvent::Type hostEventType()
{
    return static_cast<QEvent::Type>(QEvent::User + WebBaseWidget::kHostMessage);
}

// One notification of the host: the event code, and either a text the
// receiver owns or the host's own pointer.
class HostEvent : public QEvent {
public:
    HostEvent(int code, QString* text, void* pointer)
        : QEvent(hostEventType())
        , code(code)
        , text(text)
        , pointer(pointer)
    {
    }
    // Matters for an event that is never delivered, as when its window is deleted first; event()
    // clears the pointer before it passes the text on.
    ~HostEvent() override { delete text; }

    int code;
    QString* text;
    void* pointer;
};

// The windows that exist: a late notification for a closed window is
// dropped instead of posted to freed memory.
std::mutex g_windowsLock;
// Holds untyped pointers because the host hands back a void*; it is looked up here before being
// cast to a window. Touch it only with g_windowsLock held.
std::set<void*> g_windows;

QByteArray narrow(const QString& text)
{
    return text.toUtf8();
}

// The leading digits after `key`, 0 when there are none; a number past
// what an int holds reads as INT_MAX, never wraps.
int numberAfter(const QByteArray& part, const char* key)
{
    const int at = part.indexOf(key);
    if (at < 0)
        return 0;
    // "width=640" gives 640 and "width=-5px" gives -5. QByteArray ends its data with a zero byte,
    // so the loop below stops at the end of the text.
    const char* digits = part.constData() + at + static_cast<int>(std::strlen(key));
    const bool negative = *digits == '-';
    if (negative || *digits == '+')
        ++digits;
    long long value = 0;
    for (; *digits >= '0' && *digits <= '9'; ++digits)
        value = std::min<long long>(value * 10 + (*digits - '0'), INT_MAX);
    return static_cast<int>(negative ? -value : value);
}

} // namespace

// A function the library does not offer stays null, so each one needs its own test before a call.
struct WebBaseWidget::Host {
    InitBrowserFn init = nullptr;
    CreateBrowserWndFn create = nullptr;
    DestroyBrowserWndFn destroy = nullptr;
    CallJScriptFn callScript = nullptr;
    MoveBrowserWndFn move = nullptr;
    RefreshBrowserFn refresh = nullptr;
    MuteBrowserFn mute = nullptr;
};

WebBaseWidget::WebBaseWidget(QWidget* parent, bool fullWidthTitle)
    : BasalWidget(parent, fullWidthTitle)
    , m_host(new Host)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("webbasewidget"));
    resize(342, 252);
    setWindowTitle(QStringLiteral("Ovela"));
    // Closing deletes the window, so it must be created with new and not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    m_resizable = false;
    // Esc closes the window as its close button does.
    m_escEnabled = true;
    setMinButtonVisible(false);
    m_titleBar->minButton()->hide();
    {
        // hostCallback() drops notices for windows outside this set, so the window is entered
        // before the host is loaded.
        std::lock_guard<std::mutex> lock(g_windowsLock);
        g_windows.insert(this);
    }
    loadHost();
    m_fade = new QPropertyAnimation(this, "windowOpacity", this);
    m_fade->setDuration(kFadeMs);
    m_fade->setEasingCurve(QEasingCurve::Linear);
    // One animation serves showing and hiding; onFinish() tells them apart by m_hiding.
    connect(m_fade, &QPropertyAnimation::finished, this, &WebBaseWidget::onFinish);
}

WebBaseWidget::~WebBaseWidget()
{
    {
        // Taken out before the browser is destroyed, so notices raised during the teardown are
        // dropped. The lock must be released by then too: the mutex is not recursive, and a
        // callback on this thread would wait for it forever.
        std::lock_guard<std::mutex> lock(g_windowsLock);
        g_windows.erase(this);
    }
    destroyBrowser(true);
    delete m_host;
}

QString WebBaseWidget::hostLibraryPath()
{
    // Only its address counts: folderOf() is asked about a place inside this module, and the
    // library is looked for in the folder it returns.
    static const int anchor = 0;
    return QString::fromStdString(ModulePath::folderOf(&anchor)) + QStringLiteral("/libQuorvel.so");
}

void WebBaseWidget::loadHost()
{
    // Never unloaded: every web window loads it again and shares one copy.
    void* library = dlopen(hostLibraryPath().toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    // The window still works without the library: all the function pointers stay null and
    // openPage() returns 0.
    if (!library)
        return;
    m_host->init = reinterpret_cast<InitBrowserFn>(dlsym(library, "InitBrowser"));
    m_host->create = reinterpret_cast<CreateBrowserWndFn>(dlsym(library, "CreateBrowserWnd"));
    m_host->destroy = reinterpret_cast<DestroyBrowserWndFn>(dlsym(library, "DestroyBrowserWnd"));
    m_host->callScript = reinterpret_cast<CallJScriptFn>(dlsym(library, "CallJScript"));
    m_host->move = reinterpret_cast<MoveBrowserWndFn>(dlsym(library, "MoveBrowserWnd"));
    m_host->refresh = reinterpret_cast<RefreshBrowserFn>(dlsym(library, "RefreshBrowser"));
    m_host->mute = reinterpret_cast<MuteBrowserFn>(dlsym(library, "MuteBrowser"));
    if (m_host->init)
        m_host->init("vantiro");
}

bool WebBaseWidget::hostLoaded() const
{
    // Judged by the create function alone; the others may still be null.
    return m_host->create != nullptr;
}

void WebBaseWidget::hostCallback(int code, const char16_t* text, void* notifyWindow)
{
    // Held until the event is posted, so the window cannot leave the set, and go on to be
    // destroyed, between the test and the post.
    std::lock_guard<std::mutex> lock(g_windowsLock);
    if (!g_windows.count(notifyWindow))
        return;
    auto* window = static_cast<WebBaseWidget*>(notifyWindow);
    switch (code) {
    case 1:
    case 6:
    case 10:
    case 11: {
        // Copied because the event is handled later, when the host's buffer may be gone. A null
        // text becomes an empty string, so handlers of these codes get a valid pointer.
        auto* copy = new QString(text ? QString::fromUtf16(text) : QString());
        QCoreApplication::postEvent(window, new HostEvent(code, copy, nullptr));
        break;
    }
    case 2:
    case 3:
        // Passed on uncopied; handleHostEvent() does not read it.
        QCoreApplication::postEvent(window, new HostEvent(code, nullptr, const_cast<char16_t*>(text)));
        break;
    default:
        break;
    }
}

// Calls the create function without testing it, so callers check m_host->create first.
int WebBaseWidget::createBrowser()
{
    m_browserParent = this;
    // Narrow texts are UTF-8 already: the flag changes nothing on this
    // side, only what the host is told.
    const QByteArray url = narrow(m_url);
    // The temporary byte arrays live until this call returns, so the host gets pointers that are
    // valid only during the call.
    return m_host->create(m_browserParent, this, url.constData(), narrow(m_second).constData(),
        narrow(m_loadingPage).constData(), &WebBaseWidget::hostCallback, this, m_marginLeft, m_marginTop,
        m_marginRight, m_marginBottom, m_utf8Url ? 1 : 0);
}

int WebBaseWidget::openPage(const QString& url, const QString& second, const QString& loadingPage, bool recreate)
{
    // Stored even when no browser can be created, since refresh() and the handling of code 2 start
    // from these values.
    m_url = url;
    m_second = second;
    m_loadingPage = loadingPage;
    if (recreate)
        destroyBrowser(true);
    if (!m_host->create)
        return 0;
    return createBrowser();
}

// Destroys the browser and creates it again from the stored addresses; without an address from
// openPage() it does nothing and returns 0.
int WebBaseWidget::refresh()
{
    if (m_url.isEmpty())
        return 0;
    destroyBrowser(false);
    if (!m_host->create)
        return 0;
    return createBrowser();
}

// Can run more than once for a window: hideNow() calls it, and the destructor calls it again.
// Before createBrowser() has set a parent, the window itself is passed.
void WebBaseWidget::destroyBrowser(bool flag)
{
    if (!m_host->destroy)
        return;
    m_host->destroy(m_browserParent ? m_browserParent : this, flag ? 1 : 0);
}

// For derived windows to override. The text belongs to event(), which deletes it after the handler
// returns, so an override that needs it longer must copy it.
void WebBaseWidget::onBrowserEvent(int, QString*, int)
{
}

void WebBaseWidget::onContentResized(int, int)
{
}

// Takes the size of the page, not of the window: 640 by 480 with margins of 1 left, right and
// below and 30 above makes a window of 642 by 511.
void WebBaseWidget::setContentSize(int width, int height)
{
    setFixedSize(width + m_marginLeft + m_marginRight, height + m_marginTop + m_marginBottom);
}

void WebBaseWidget::showPage(bool show, bool closeAfterHide, bool fade)
{
    if (show) {
        m_hiding = false;
        if (isMinimized())
            showNormal();
        else
            showWindow();
        raise();
        activateWindow();
        repaint();
        if (fade) {
            // A fade stopped before its end does not emit finished(), so a hide interrupted here
            // does not go on to hideNow().
            m_fade->stop();
            m_fade->setStartValue(0.0);
            m_fade->setEndValue(1.0);
            m_fade->start();
        }
        return;
    }
    m_hiding = true;
    // Remembered because a fade ends long after this call has returned.
    m_closeAfterHide = closeAfterHide;
    if (!fade) {
        hideNow();
        return;
    }
    m_fade->stop();
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(0.0);
    m_fade->start();
}

void WebBaseWidget::onFinish()
{
    // The signal also comes at the end of a fade-in, when there is nothing to hide.
    if (m_hiding)
        hideNow();
}

void WebBaseWidget::hideNow()
{
    hide();
    if (m_closeAfterHide) {
        // Listeners are told while the browser still exists. close() comes last because
        // WA_DeleteOnClose makes it delete the window.
        emit closeWidget();
        destroyBrowser(true);
        close();
    }
}

void WebBaseWidget::clickedClosed()
{
    // Hides at once, without a fade, and then closes.
    showPage(false, true, false);
}

void WebBaseWidget::onEscapeKey()
{
    // After the key has been delivered: closing may delete the window, and
    // the key is still on its way through it.
    QMetaObject::invokeMethod(this, &WebBaseWidget::clickedClosed, Qt::QueuedConnection);
}

void WebBaseWidget::resizeEvent(QResizeEvent* event)
{
    if (m_host->move) {
        const QSize size = event->size();
        // Keeps the browser inside the margins: 800 by 600 with margins of 1 left, right and below
        // and 30 above places it at 1, 30 with a size of 798 by 569.
        m_host->move(this, m_marginLeft, m_marginTop, size.width() - m_marginLeft - m_marginRight,
            size.height() - m_marginTop - m_marginBottom);
    }
    BasalWidget::resizeEvent(event);
}

bool WebBaseWidget::event(QEvent* event)
{
    if (event->type() == hostEventType()) {
        auto* host = static_cast<HostEvent*>(event);
        QString* text = host->text;
        host->text = nullptr; // handed on; freed below
        const bool handled = handleHostEvent(host->code, text, host->pointer);
        delete text;
        // For a host notice the result is what handleHostEvent() returned, and the base class does
        // not see the event.
        return handled;
    }
    return BasalWidget::event(event);
}

bool WebBaseWidget::handleHostEvent(int code, QString* text, void*)
{
    switch (code) {
    case 1:
        handleNavigation(text);
        return true;
    case 2:
        // Creates the browser from the stored values, but only when openPage() was given a loading
        // page as well as an address.
        if (m_host->create && !m_url.isEmpty() && !m_loadingPage.isEmpty())
            createBrowser();
        return false;
    case 3:
        onBrowserEvent(3, nullptr, 0);
        repaint();
        return false;
    case 6:
    case 10:
    case 11:
        onBrowserEvent(code, text, 0);
        return true;
    default:
        return false;
    }
}

void WebBaseWidget::handleNavigation(QString* text)
{
    static const QString closeCommand = QStringLiteral("http://command/info/?cmd=close");
    static const QString brandScheme = QStringLiteral("ovelahttp://");
    static const QString resizeCommand = QStringLiteral("http://command/info/?cmd=resize");
    // Commands are matched by their beginning, so parameters may follow. The close command and the
    // brand scheme still reach onBrowserEvent() below; a resize command ends here and derived
    // windows do not see it.
    if (text->startsWith(closeCommand)) {
        // The close command is left to derived windows.
    } else if (text->startsWith(brandScheme)) {
        // "ovelahttp://x" less the brand word is "http://x".
        BasalWidget::openUrl(text->mid(5));
    } else if (text->startsWith(resizeCommand)) {
        applyResizeCommand(*text);
        return;
    }
    onBrowserEvent(1, text, 0);
}

bool WebBaseWidget::applyResizeCommand(const QString& text)
{
    const QList<QByteArray> parts = text.toUtf8().split('&');
    if (parts.size() < 3)
        return false;
    int width = numberAfter(parts[1], "width=");
    int height = numberAfter(parts[2], "height=");
    // Covers a missing key, text without digits and negative numbers, since numberAfter() gives 0
    // or less for them.
    if (width <= 0 || height <= 0)
        return false;
    // A page asks; the screen decides: never larger than the screen the
    // window is on can show.
    if (const QScreen* shown = screen()) {
        const QRect room = shown->availableGeometry();
        // With 1920 pixels of room and side margins of 1, a request for 3000 becomes 1918. The
        // inner maximum keeps the limit at 1 or more when the margins use up the room.
        width = std::min(width, std::max(1, room.width() - m_marginLeft - m_marginRight));
        height = std::min(height, std::max(1, room.height() - m_marginTop - m_marginBottom));
    }
    const QSize wanted(width + m_marginLeft + m_marginRight, height + m_marginTop + m_marginBottom);
    if (size() == wanted)
        return false;
    // The new size has to be in place before keepOnScreen() measures the window; derived windows
    // then get the limited size, not the one asked for.
    setContentSize(width, height);
    keepOnScreen();
    onContentResized(width, height);
    return true;
}

void WebBaseWidget::keepOnScreen()
{
    const QScreen* shown = screen();
    if (!shown)
        return;
    // A window grown where it stood can reach past the screen's edge with
    // its close button: it moves back as far as the screen needs.
    const QRect room = shown->availableGeometry();
    const QRect frame = frameGeometry();
    // In a room from 0 to 1919, a frame 600 wide at 1500 moves to 1920 - 600 = 1320. For a frame
    // wider than the room the inner maximum makes both bounds equal, as std::clamp needs them in
    // order, and the window lines up with the room's left edge.
    const int left = std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() + 1 - frame.width()));
    const int top = std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() + 1 - frame.height()));
    if (left != frame.left() || top != frame.top())
        move(pos() + QPoint(left - frame.left(), top - frame.top()));
}
