/*
 * Hands hand-written AMF0 bodies to RtmpReplyCheck and pins down which server messages may go on
 * to librtmp. commandIsSafe() answers yes or no for a command body; verdict() also looks at the
 * message type and tells apart handing on, skipping, refusing and a request for a login.
 * errorStatus() is a separate question, asked of a status command to get the server's error code.
 * The checks share no state, so the bodies can be tried in any order.
 */
#include "src/recorder/RtmpReplyCheck.h"
#include "tests/support/Amf0.h"

#include <gtest/gtest.h>

#include <string>

using namespace amf0;

namespace {

// A false here covers two verdicts, Refuse and AsksForLogin, which is why the tests below ask for
// the verdict as well.
bool safe(const std::string& body)
{
    return RtmpReplyCheck::commandIsSafe(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
}

// An object nested `depth` levels deep, closed properly.
std::string nested(int depth)
{
    // Built from the inside out: depth 0 is a bare null, depth 2 is an object whose "a" holds an
    // object whose "a" is null.
    std::string inner = null();
    for (int i = 0; i < depth; ++i)
        inner = object(property("a", inner));
    return inner;
}

// The front part of a status command, up to where its details object belongs; the cases append the
// details or leave them out.
const std::string kStatus = string("onStatus") + number(0) + null();

} // namespace

TEST(RtmpReplyCheck, CommandsAsServersSendThemPass)
{
    // An ECMA array has named entries and an end marker after its count; the strict array below
    // has bare values and ends by its count alone.
    const std::string ecma = std::string("\x08", 1) + int32(1) + property("k", string("v")) + endMarker();
    const std::string strict = std::string("\x0A", 1) + int32(2) + number(1) + string("x");
    // A date is 8 bytes of time and 2 of time zone after its marker.
    const std::string date = std::string("\x0B", 1) + std::string(10, '\0');
    const std::string longText = std::string("\x0C", 1) + int32(3) + "abc";
    // The onBWDone body goes on after a top-level end marker with text that is no AMF0 and still
    // passes, so the check stops at that marker. The bytes 06 and 0D are values without content. A
    // status may come without details, while an "_error" without them is refused in the next test.
    const std::string cases[] = {
        string("_result") + number(1) + object(property("fmsVer", string("FMS/3"))) + info("status", "ok", "fine"),
        kStatus + info("status", "NetStream.Publish.Start", "go"),
        string("_error") + number(1) + null() + info("error", "NetConnection.Connect.Rejected", "denied"),
        string("_result") + number(1) + ecma + strict + date + longText + std::string("\x06\x0D"),
        string("onBWDone") + number(0) + null() + endMarker() + "anything after the end",
        string("_result") + number(1) + nested(RtmpReplyCheck::kMaxDepth - 1),
        string("_result") + number(1) + object(property("secureToken", string("0123456789abcdef"))),
        kStatus, // no details
    };
    for (const std::string& body : cases) {
        SCOPED_TRACE(body.size());
        EXPECT_TRUE(safe(body));
        EXPECT_EQ(RtmpReplyCheck::verdict(20, reinterpret_cast<const std::uint8_t*>(body.data()), body.size()),
            RtmpReplyCheck::Verdict::Hand);
    }
}

// The description that reads on needs a next name of 256 bytes or more. Its 300 + 12 characters
// give the length 0138, whose first byte is not zero, so nothing ends the C string after "denied".
// With a shorter name that byte would be 0 and the text would stop there.
TEST(RtmpReplyCheck, CommandsLibrtmpWouldMisreadAreRefused)
{
    // Byte strings with a zero in them are given their length, since a plain literal would end at
    // the zero. The lengths written in the bodies promise more than follows: the string claims
    // 0010, 16 bytes, and has 5; the number has 2 of its 8 bytes; the array claims FFFFFFFF values
    // and has one.
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"nested one level too deep", string("_result") + number(1) + nested(RtmpReplyCheck::kMaxDepth + 1)},
        {"an object without its end", string("_result") + number(1) + "\x03" + property("a", null())},
        {"a string longer than the body", string("_result") + number(1) + std::string("\x02\x00\x10", 3) + "short"},
        {"a number cut short", string("_result") + std::string("\x00\x3F\xF0", 3)},
        {"a reference", string("_result") + number(1) + std::string("\x07\x00\x01", 3)},
        {"AMF3", string("_result") + number(1) + "\x11\x01"},
        {"a typed object", string("_result") + number(1) + std::string("\x10\x00\x01", 3) + "T" + endMarker()},
        {"an end marker where a value belongs", string("_result") + number(1) + "\x09"},
        {"more values than a reply has",
            string("_result") + number(1) + std::string(RtmpReplyCheck::kMaxValues, '\x05')},
        {"an array longer than the body", string("_result") + number(1) + "\x0A" + int32(0xFFFFFFFF) + number(1)},
        {"no name first", number(1) + string("_result")},
        {"status details that are a string", kStatus + string("NetStream.Publish.Start")},
        {"a status code that is a number", kStatus + object(property("code", number(1)))},
        // librtmp reads details only as an object (0x03) and their texts only
        // as strings (0x02): the same fields in other kinds are missing to it.
        {"error details that are an ECMA array",
            string("_error") + number(1) + null() + "\x08" + int32(1)
                + property("description", string("denied")) + endMarker()},
        {"an error description that is an XML document",
            string("_error") + number(1) + null()
                + object(property("description", "\x0F" + int32(8) + "<denied>"))},
        {"an error description that is a long string",
            string("_error") + number(1) + null() + object(property("description", "\x0C" + int32(6) + "denied"))},
        {"status details that are an ECMA array",
            kStatus + "\x08" + int32(1) + property("code", string("NetStream.Publish.Start")) + endMarker()},
        {"status details that are a strict array", kStatus + "\x0A" + int32(1) + string("x")},
        {"an error without its description",
            string("_error") + number(1) + null() + object(property("code", string("x")))},
        {"an error with an empty description", string("_error") + number(1) + null() + info("error", "x", "")},
        {"an error without details", string("_error") + number(1) + null()},
        // The description read as a C string runs on into the next name.
        {"an error whose description reads on into a request for credentials",
            string("_error") + number(1) + null()
                + object(property("description", string("denied"))
                    + property(std::string(300, 'n') + "authmod=llnw", null()))},
        {"a secure token that is a number", string("_result") + number(1) + object(property("secureToken", number(1)))},
        {"a secure token of 7 characters",
            string("_result") + number(1) + object(property("secureToken", string("abcdefg")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(safe(c.body));
        // Refuse and not merely a false from safe(): even the description that runs on into
        // "authmod=" must not pass for a request for a login.
        EXPECT_EQ(RtmpReplyCheck::verdict(20, reinterpret_cast<const std::uint8_t*>(c.body.data()), c.body.size()),
            RtmpReplyCheck::Verdict::Refuse);
    }
}

// A server that wants a user name and password is told apart from one that
// breaks the rules; neither request reaches librtmp.
TEST(RtmpReplyCheck, AnErrorThatAsksForALoginIsToldApart)
{
    // Both are well-formed errors with a description, so it is the text of the description that
    // changes the verdict from Hand to AsksForLogin.
    const std::string cases[] = {
        string("_error") + number(1) + null()
            + info("error", "NetConnection.Connect.Rejected",
                "[ AccessManager.Reject ] : [ authmod=adobe ] : ?reason=needauth"),
        string("_error") + number(1) + null() + info("error", "x", "[ authmod=llnw ] : ?reason=needauth&nonce=1"),
    };
    for (const std::string& body : cases) {
        SCOPED_TRACE(body.size());
        EXPECT_FALSE(safe(body));
        EXPECT_EQ(RtmpReplyCheck::verdict(20, reinterpret_cast<const std::uint8_t*>(body.data()), body.size()),
            RtmpReplyCheck::Verdict::AsksForLogin);
    }
}

TEST(RtmpReplyCheck, OnlyControlAndCommandsReachLibrtmp)
{
    // A user control message: event 6, a ping request, in 2 bytes, then a time in 4. The same
    // bytes are used for the other types below, where the type alone decides.
    const std::uint8_t ping[] = {0, 6, 0, 0, 0, 1};
    EXPECT_EQ(RtmpReplyCheck::verdict(4, ping, sizeof ping), RtmpReplyCheck::Verdict::Hand);
    // A command without a body is skipped, not refused, so it does not count as a broken stream.
    EXPECT_EQ(RtmpReplyCheck::verdict(20, ping, 0), RtmpReplyCheck::Verdict::Skip);
    // Data, media, shared objects, AMF3 commands, aggregates, acknowledgements.
    for (std::uint8_t type : {1, 3, 5, 6, 8, 9, 15, 16, 17, 18, 19, 22})
        EXPECT_EQ(RtmpReplyCheck::verdict(type, ping, sizeof ping), RtmpReplyCheck::Verdict::Skip) << int(type);
}

// A status of level "error" is the server refusing what was asked (the
// publish of a stream key it does not take); its code goes to the log only
// in printable characters and cut short.
TEST(RtmpReplyCheck, AnErrorStatusIsToldWithItsCode)
{
    // The level decides, not the code: BadName at level "warning" is no error. An "_error" is none
    // here either, because only a status counts. In the second case "Bad", a line break, "Name"
    // and 01 make 9 characters, which leaves kMaxCodeLength - 9 for the x's.
    const struct {
        const char* what;
        std::string body;
        bool error;
        std::string code;
    } cases[] = {
        {"a wrong stream key", kStatus + info("error", "NetStream.Publish.BadName", "in use"), true,
            "NetStream.Publish.BadName"},
        {"a code with control characters and no end",
            kStatus + info("error", "Bad\nName\x01" + std::string(200, 'x'), "x"), true,
            "Bad?Name?" + std::string(RtmpReplyCheck::kMaxCodeLength - 9, 'x')},
        {"an error without a code", kStatus + object(property("level", string("error"))), true, ""},
        {"a start", kStatus + info("status", "NetStream.Publish.Start", "go"), false, ""},
        {"a warning", kStatus + info("warning", "NetStream.Publish.BadName", "x"), false, ""},
        {"a status without details", kStatus, false, ""},
        {"an error reply to a call", string("_error") + number(1) + null() + info("error", "x", "denied"), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled beforehand so that the error without a code has to empty the string and cannot
        // just leave it alone.
        std::string code = "unchanged";
        EXPECT_EQ(RtmpReplyCheck::errorStatus(reinterpret_cast<const std::uint8_t*>(c.body.data()), c.body.size(), &code),
            c.error);
        // What the string holds after a false is left open, so callers must not read it then.
        if (c.error) {
            EXPECT_EQ(code, c.code);
        }
    }
}
