#include "src/recorder/RtmpReplyCheck.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// AMF0 type markers.
enum : std::uint8_t {
    kNumber = 0x00,
    kBoolean = 0x01,
    kString = 0x02,
    kObject = 0x03,
    kNull = 0x05,
    kUndefined = 0x06,
    kEcmaArray = 0x08,
    kStrictArray = 0x0A,
    kDate = 0x0B,
    kLongString = 0x0C,
    kUnsupported = 0x0D,
    kXmlDocument = 0x0F,
};

struct Value {
    std::uint8_t type = 0;
    const std::uint8_t* data = nullptr; // after the marker
    std::size_t size = 0; // bytes after the marker
};

std::uint32_t bigEndian(const std::uint8_t* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

bool isStringKind(std::uint8_t type)
{
    return type == kString || type == kLongString || type == kXmlDocument;
}

// The text of a string-kind value.
std::string_view text(const Value& v)
{
    const int lengthBytes = v.type == kString ? 2 : 4;
    return {reinterpret_cast<const char*>(v.data) + lengthBytes, bigEndian(v.data, lengthBytes)};
}

// Walks AMF0 exactly as librtmp's decoder does on input it decodes without
// error, and refuses everything else: an object or array ends with its end
// marker, every length fits the bytes that are there, and nothing nests
// deeper than the bound (librtmp's decoder recurses once per level).
class Walker {
public:
    Walker(const std::uint8_t* p, std::size_t n)
        : p_(p)
        , n_(n)
    {
    }

    bool atEnd() const { return n_ == 0; }
    // librtmp ends a sequence of values at the object end marker, at the top
    // level too.
    bool atEndMarker() const { return n_ >= 3 && p_[0] == 0 && p_[1] == 0 && p_[2] == 9; }

    bool value(int depth, Value* out = nullptr)
    {
        if (n_ == 0 || ++values_ > RtmpReplyCheck::kMaxValues)
            return false;
        const std::uint8_t type = *p_;
        skip(1);
        const std::uint8_t* data = p_;
        bool ok = false;
        switch (type) {
        case kNumber:
            ok = take(8);
            break;
        case kBoolean:
            ok = take(1);
            break;
        case kString:
            ok = n_ >= 2 && take(2 + std::size_t(bigEndian(p_, 2)));
            break;
        case kLongString:
        case kXmlDocument:
            ok = n_ >= 4 && take(4 + std::size_t(bigEndian(p_, 4)));
            break;
        case kDate:
            ok = take(10);
            break;
        case kNull:
        case kUndefined:
        case kUnsupported:
            ok = true;
            break;
        case kObject:
            ok = depth < RtmpReplyCheck::kMaxDepth && properties(depth + 1);
            break;
        case kEcmaArray:
            ok = depth < RtmpReplyCheck::kMaxDepth && take(4) && properties(depth + 1);
            break;
        case kStrictArray: {
            if (depth >= RtmpReplyCheck::kMaxDepth || n_ < 4)
                return false;
            // Every element takes at least its marker byte.
            const std::uint32_t count = bigEndian(p_, 4);
            skip(4);
            if (count > n_)
                return false;
            ok = true;
            for (std::uint32_t i = 0; i < count && ok; ++i)
                ok = value(depth + 1);
            break;
        }
        default:
            // References, typed objects, AMF3 and the reserved kinds: librtmp
            // fails on them or misreads them.
            return false;
        }
        if (ok && out)
            *out = {type, data, std::size_t(p_ - data)};
        return ok;
    }

    // The named properties of an object up to its end marker.
    bool properties(int depth)
    {
        for (;;) {
            if (atEndMarker()) {
                skip(3);
                return true;
            }
            if (n_ < 4)
                return false; // a name and a marker at least, or the end marker
            const std::size_t nameLength = bigEndian(p_, 2);
            if (nameLength > n_ - 2)
                return false;
            const std::string_view name(reinterpret_cast<const char*>(p_) + 2, nameLength);
            skip(2 + nameLength);
            Value v;
            if (!value(depth, &v))
                return false;
            // librtmp hex-decodes a secure token in blocks of eight
            // characters, in place.
            if (name == "secureToken" && !(isStringKind(v.type) && !text(v).empty() && text(v).size() % 8 == 0))
                return false;
        }
    }

    // The next property of an object that was walked already; false at its
    // end marker.
    bool nextProperty(std::string_view& name, Value& v)
    {
        if (atEndMarker() || n_ < 2)
            return false;
        const std::size_t nameLength = bigEndian(p_, 2);
        name = std::string_view(reinterpret_cast<const char*>(p_) + 2, nameLength);
        skip(2 + nameLength);
        return value(1, &v);
    }

private:
    bool take(std::size_t count)
    {
        if (n_ < count)
            return false;
        skip(count);
        return true;
    }
    void skip(std::size_t count)
    {
        p_ += count;
        n_ -= count;
    }

    const std::uint8_t* p_;
    std::size_t n_;
    int values_ = 0;
};

// The first property of that name in an object that was walked already,
// or none.
bool findProperty(const Value& object, std::string_view wanted, Value* found)
{
    Walker walker(object.data, object.size);
    std::string_view name;
    Value v;
    while (walker.nextProperty(name, v)) {
        if (name == wanted) {
            *found = v;
            return true;
        }
    }
    return false;
}

} // namespace

RtmpReplyCheck::Verdict RtmpReplyCheck::verdict(std::uint8_t type, const std::uint8_t* body, std::size_t size)
{
    switch (type) {
    case kUserControl:
        return Verdict::Hand; // librtmp reads only the bytes it has
    case kCommand:
        if (size == 0)
            return Verdict::Skip;
        return commandVerdict(body, size);
    default:
        return Verdict::Skip;
    }
}

bool RtmpReplyCheck::commandIsSafe(const std::uint8_t* body, std::size_t size)
{
    return commandVerdict(body, size) == Verdict::Hand;
}

RtmpReplyCheck::Verdict RtmpReplyCheck::commandVerdict(const std::uint8_t* body, std::size_t size)
{
    Walker walker(body, size);
    std::vector<Value> arguments;
    while (!walker.atEnd() && !walker.atEndMarker()) {
        Value v;
        if (!walker.value(0, &v))
            return Verdict::Refuse;
        arguments.push_back(v);
    }
    // A command begins with its name.
    if (arguments.empty() || arguments[0].type != kString)
        return Verdict::Refuse;
    const std::string_view name = text(arguments[0]);
    const bool error = name == "_error";
    if (!error && name != "onStatus")
        return Verdict::Hand;
    // Status and error replies carry their details in the fourth argument.
    // librtmp takes the details only as an object of marker 0x03, and their
    // code, level and description only as strings of marker 0x02: details of
    // any other kind (an ECMA array, a long string, an XML document) it reads
    // as missing, and the missing description of an error then ends in a
    // null pointer.
    if (arguments.size() < 4)
        return error ? Verdict::Refuse : Verdict::Hand;
    const Value& info = arguments[3];
    if (info.type != kObject)
        return Verdict::Refuse;
    for (const char* field : {"code", "level", "description"}) {
        Value v;
        if (findProperty(info, field, &v) && v.type != kString)
            return Verdict::Refuse;
    }
    if (!error)
        return Verdict::Hand;
    // librtmp reads an error's description as a C string, for a request of
    // credentials; its answer to one overruns its own buffers. So an error
    // has a description, and no request for credentials in it (up to the
    // first zero byte, where librtmp stops reading). A request in the
    // description itself is the server asking for a login; one that only
    // the reading on past its end finds is a trap.
    Value description;
    if (!findProperty(info, "description", &description) || text(description).empty())
        return Verdict::Refuse;
    constexpr std::string_view kRequest = "authmod=";
    const std::string_view own = text(description);
    if (own.substr(0, own.find('\0')).find(kRequest) != std::string_view::npos)
        return Verdict::AsksForLogin;
    const char* begin = own.data();
    const char* bodyEnd = reinterpret_cast<const char*>(body) + size;
    const std::string_view asRead(begin, std::size_t(std::find(begin, bodyEnd, '\0') - begin));
    return asRead.find(kRequest) == std::string_view::npos ? Verdict::Hand : Verdict::Refuse;
}

bool RtmpReplyCheck::errorReply(const std::uint8_t* body, std::size_t size, double* transaction)
{
    Walker walker(body, size);
    Value name;
    Value number;
    if (!walker.value(0, &name) || name.type != kString || text(name) != "_error" || !walker.value(0, &number)
        || number.type != kNumber)
        return false;
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = bits << 8 | number.data[i];
    std::memcpy(transaction, &bits, sizeof bits);
    return true;
}

bool RtmpReplyCheck::errorStatus(const std::uint8_t* body, std::size_t size, std::string* code)
{
    Walker walker(body, size);
    Value arguments[4];
    for (Value& argument : arguments) {
        if (walker.atEnd() || walker.atEndMarker() || !walker.value(0, &argument))
            return false;
    }
    if (arguments[0].type != kString || text(arguments[0]) != "onStatus" || arguments[3].type != kObject)
        return false;
    Value level;
    if (!findProperty(arguments[3], "level", &level) || level.type != kString || text(level) != "error")
        return false;
    if (code) {
        code->clear();
        Value found;
        if (findProperty(arguments[3], "code", &found) && found.type == kString) {
            for (char c : text(found).substr(0, kMaxCodeLength))
                code->push_back(c >= 0x20 && c < 0x7F ? c : '?');
        }
    }
    return true;
}
