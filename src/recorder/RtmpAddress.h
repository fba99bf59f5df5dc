#pragma once

#include <string>

// The push address as it may appear in a log: scheme, host and application
// are kept; the stream name (the key the service handed out), any query,
// user information and the options librtmp takes after a space are masked.
std::string maskRtmpUrl(const std::string& url);
