// The browser host's entry points: one host per parent window.

#include "platform/quorvel/QuorvelApi.h"
#include "platform/quorvel/QuorvelHost.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <map>

// Maps the caller's opaque window pointers to browser hosts, behind C entry points whose unmangled
// names can be looked up at run time. Creating a host registers it under its parent window; moving
// and destroying find it there by the same pointer.
#define QUORVEL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// GUI thread only, as the windows themselves.
std::map<void*, QPointer<QuorvelHost>>& hosts()
{
    // A host is its window's QObject child and dies with it; the QPointer then reads null instead
    // of dangling.
    static std::map<void*, QPointer<QuorvelHost>> all;
    return all;
}

QuorvelHost* hostOf(void* window)
{
    // find() rather than operator[], so asking about an unknown window adds no entry.
    auto it = hosts().find(window);
    return it == hosts().end() ? nullptr : it->second.data();
}

QString narrow(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

QUORVEL_EXPORT int InitBrowser(const char*)
{
    return 0;
}

QUORVEL_EXPORT int CreateBrowserWnd(void* parentWindow, void*, const char* url, const char*, const char* loadingPage,
    QuorvelEventCallback callback, void* notifyWindow, int left, int top, int right, int bottom, int)
{
    auto* parent = static_cast<QWidget*>(parentWindow);
    if (!parent)
        return -1;
    // A second call for the same window replaces its host; deleting null does nothing.
    delete hostOf(parentWindow);
    auto* host = new QuorvelHost(parent, callback, notifyWindow, narrow(loadingPage));
    // Registered before load(), which runs the callback at once, so a MoveBrowserWnd from there
    // finds the host.
    hosts()[parentWindow] = host;
    // These are distances from the parent's edges: 10, 20, 10, 30 in an 800x600 parent gives
    // 780x550 at (10, 20).
    host->setMargins(left, top, right, bottom);
    const QString address = narrow(url);
    if (!address.isEmpty())
        host->load(QUrl(address));
    return 0;
}

QUORVEL_EXPORT void DestroyBrowserWnd(void* parentWindow, int)
{
    delete hostOf(parentWindow);
    hosts().erase(parentWindow);
}

QUORVEL_EXPORT int CallJScript(void*, const char*)
{
    // Pages run no scripts here.
    return -1;
}

QUORVEL_EXPORT void MoveBrowserWnd(void* window, int left, int top, int width, int height)
{
    if (QuorvelHost* host = hostOf(window))
        host->move(left, top, width, height);
}

QUORVEL_EXPORT int RefreshBrowser(void*)
{
    return -1;
}

QUORVEL_EXPORT int MuteBrowser(void*, int)
{
    return 0;
}
