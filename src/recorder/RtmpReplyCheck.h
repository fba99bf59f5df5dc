#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Decides which of a push server's messages librtmp may see. librtmp decodes
// commands (AMF0) recursively without a depth limit, keeps what a broken
// command decoded, reads the fourth argument of a status or error reply as
// an object, the code, level and description in it as strings (the
// description of an error as a C string) and a secure token as hex text,
// whatever their real type or length, and its answer to an error that asks
// for credentials overruns its own buffers. So only what it needs to publish
// goes to it: control messages (it answers pings), and commands that are
// well-formed AMF0 of the plain kinds, nested at most kMaxDepth deep, of at
// most kMaxValues values, whose status and error details have the types
// librtmp takes them for, and no error that asks for credentials: the push
// has none to give (it does not log in), so such a request ends the
// connection as what it is.
class RtmpReplyCheck {
public:
    enum class Verdict {
        Hand, // librtmp handles it
        Skip, // nothing librtmp needs while it connects to publish
        Refuse, // the server broke the rules: the connection ends
        AsksForLogin, // the server wants a user name and password: the connection ends
    };

    static constexpr int kMaxDepth = 16;
    // librtmp grows its list of a command's values sixteen at a time, copying
    // it whole each time; a server's reply has a few dozen.
    static constexpr int kMaxValues = 1024;
    static constexpr std::uint8_t kUserControl = 4;
    static constexpr std::uint8_t kCommand = 20;

    static Verdict verdict(std::uint8_t type, const std::uint8_t* body, std::size_t size);
    // Whether a command's body is AMF0 that librtmp decodes without error and
    // reads only as what it is (a request for credentials is not).
    static bool commandIsSafe(const std::uint8_t* body, std::size_t size);
    // Whether a command is an error reply, with the number of the call it
    // answers.
    static bool errorReply(const std::uint8_t* body, std::size_t size, double* transaction);
    // Whether a command that passed the check is a status of level "error"
    // (the server refuses what was asked, such as the publish), with its
    // code: printable characters only, at most kMaxCodeLength of them.
    static constexpr std::size_t kMaxCodeLength = 64;
    static bool errorStatus(const std::uint8_t* body, std::size_t size, std::string* code);

private:
    static Verdict commandVerdict(const std::uint8_t* body, std::size_t size);
};
