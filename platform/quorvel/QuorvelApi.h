#pragma once

// The entry points of the browser host library libQuorvel.so, looked up by
// name at run time. A "window" is the QWidget* of the window concerned,
// passed as an opaque pointer. Narrow texts are UTF-8.
//
// Events reach the caller through its callback, on the host's thread (the
// GUI thread here), with the window to notify that it was given:
//   1  navigation begins; the text is the address (a link the user clicked
//      or a page being loaded). Links to "http://command/..." and to any
//      scheme but http and https are reported only, never loaded.
//   6  a page has been loaded and shown; the text is its address.
//   10 a page could not be loaded; the text is "<address> <reason>".
extern "C" {

using QuorvelEventCallback = void (*)(int code, const char16_t* text, void* notifyWindow);

using InitBrowserFn = int (*)(const char* productFolder);
using CreateBrowserWndFn = int (*)(void* parentWindow, void* ownerWindow, const char* url, const char* second,
    const char* loadingPage, QuorvelEventCallback callback, void* notifyWindow, int left, int top, int right,
    int bottom, int utf8Url);
using DestroyBrowserWndFn = void (*)(void* parentWindow, int flag);
using CallJScriptFn = int (*)(void* parentWindow, const char* script);
using MoveBrowserWndFn = void (*)(void* window, int left, int top, int width, int height);
using RefreshBrowserFn = int (*)(void* parentWindow);
using MuteBrowserFn = int (*)(void* parentWindow, int mute);

} // extern "C"

namespace quorvel {

constexpr int kNavigation = 1;
constexpr int kLoaded = 6;
// A page that could not be fetched; the text is its address, a line break
// and the cause.
constexpr int kLoadFailed = 10;
// A page past the size a page may have; the text is its address.
constexpr int kTooLarge = 11;

// The size a page may have.
constexpr int kMaxPageMegabytes = 8;

} // namespace quorvel
