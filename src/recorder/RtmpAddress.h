#pragma once

#include <string>

// The push address as it may appear in a log: scheme, host and application
// are kept; the stream name (the key the service handed out), any query,
// user information and the options librtmp takes after a space are masked.
std::string maskRtmpUrl(const std::string& url);

// Whether the address carries a login ("user:password@" or "user@") in
// front of its host. librtmp knows no such part: it would take the user
// name for the host and the password's first digits for the port, and put
// the whole in the connect command's tcUrl, so such an address is never
// handed to it. The options librtmp takes after a space are not looked at.
bool rtmpUrlHasLogin(const std::string& url);

// Whether the port, where the address names one (":port" after the host),
// is a whole number from 1 to 65535 and nothing else. librtmp reads the
// digits that open it and ignores the rest, so "host:1935%40other:1936"
// would reach the host in front; such an address is never handed to it.
bool rtmpUrlPortIsWhole(const std::string& url);
