#pragma once

#include <cstddef>
#include <string>

// The push address as it may appear in a log: scheme, host and application
// are kept; the stream name (the key the service handed out), any query,
// user information and the options librtmp takes after a space are masked.
// Where a blank or a control character stands in front of the path, the
// whole server part is masked: a user name may read as a host there.
std::string maskRtmpUrl(const std::string& url);

// A push address as the push reads it, the one check every push start goes
// through before librtmp sees the address.
//
// librtmp takes the text before the first space for the address and the rest
// for its options, and reads the host and port up to the first '/' of that
// text whatever they hold (a tab, a login, a port with letters after its
// digits); a person reads the whole line. The two readings must name the
// same server, so what was typed or pasted loses the blanks and control
// characters at its ends, and an address is refused where they could part:
// a blank or control character left in front of the path (but for a space
// that parts an address without a path from librtmp's options), a login in front
// of the host, a port that is not a whole number, an IPv6 address (librtmp
// and its socket know IPv4 only). An address librtmp cannot hold whole is
// refused too.
class RtmpAddress {
public:
    enum class Fault {
        None,
        // A blank, tab, line end, other control character or invisible space
        // in the scheme, a login or the host.
        BlankBeforePath,
        // "user:password@" or "user@" in front of the host: librtmp would
        // take the user name for the host and the password for the port.
        Login,
        // A port that is not a number from 1 to 65535 alone: librtmp reads
        // the digits that open it and drops the rest.
        PortNotWhole,
        // "[::1]" or "fe80::1": librtmp reads "[" or "fe80" for the host.
        Ipv6,
        // Longer than kMaxLength bytes.
        TooLong,
    };
    // The longest address taken, in bytes of its UTF-8 (librtmp parses it in
    // place, in a buffer of that size, and keeps pointers into it).
    static constexpr std::size_t kMaxLength = 255;

    // What the push makes of an address as the user typed or pasted it, the
    // settings file held it or a caller handed it.
    static RtmpAddress read(const std::string& typed);

    Fault fault = Fault::None;
    // What librtmp is handed: the address without the blanks and control
    // characters at its ends.
    std::string text;
    // Where the push goes, for an address without a fault: the host as
    // written and the port, 0 where none is written (the scheme's own).
    std::string host;
    unsigned port = 0;
};
