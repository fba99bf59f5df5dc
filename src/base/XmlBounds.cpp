/*
 * Holds an XML document to size and nesting limits without parsing it. readFile bounds the file's
 * size, then gives the bytes to problem, which looks for a zero byte and lets a Scan walk the
 * rest. The scan's position only moves forward, and the first broken limit ends the walk with its
 * text in m_problem; an empty text means the document passed. Only the limits are judged:
 * mismatched tag names or a document cut short are not reported.
 */
#include "src/base/XmlBounds.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

// Keeps a bare pointer into the caller's bytes, so the array must outlive the scan; one object
// serves one run, since the position and counts are not reset.
class Scan {
public:
    Scan(const QByteArray& bytes, const XmlBounds::Limits& limits)
        : m_data(bytes.constData())
        , m_size(bytes.size())
        , m_limits(limits)
    {
    }

    QString run()
    {
        qsizetype text = 0;
        while (m_at < m_size && m_problem.isEmpty()) {
            const char c = m_data[m_at];
            if (c != '<') {
                countLine(c);
                ++m_at;
                if (++text > m_limits.textBytes)
                    fail(QStringLiteral("a text longer than %1 bytes").arg(m_limits.textBytes));
                continue;
            }
            // Any markup, even a comment, ends the run of text, so the limit applies to each
            // stretch between two pieces of markup. The comment and CDATA tests must come before
            // the plain "<!" one, which would match both and refuse them.
            text = 0;
            if (startsWith("<!--"))
                skipPast("-->");
            else if (startsWith("<![CDATA["))
                cdata();
            else if (startsWith("<?"))
                skipPast("?>");
            else if (startsWith("<!"))
                fail(QStringLiteral("a document type declaration"));
            else
                tag();
        }
        return m_problem;
    }

private:
    bool startsWith(const char* token) const
    {
        const qsizetype n = qsizetype(std::strlen(token));
        return m_size - m_at >= n && std::memcmp(m_data + m_at, token, size_t(n)) == 0;
    }

    // Called for the bytes stepped over singly; those skipped without it are markup characters,
    // never a newline, so the line number stays right.
    void countLine(char c)
    {
        if (c == '\n')
            ++m_line;
    }

    void fail(const QString& what)
    {
        // The first problem is kept, with the line reached when it was found; later ones would
        // only hide the cause.
        if (m_problem.isEmpty())
            m_problem = QStringLiteral("%1 (line %2)").arg(what).arg(m_line);
    }

    // To just after `end`, or to the end of the document.
    void skipPast(const char* end)
    {
        while (m_at < m_size && !startsWith(end))
            countLine(m_data[m_at++]);
        // With no end token found, m_at already equals m_size and the minimum keeps it from
        // passing the end.
        m_at = std::min(m_size, m_at + qsizetype(std::strlen(end)));
    }

    void cdata()
    {
        const qsizetype start = m_at;
        skipPast("]]>");
        // The length includes the 12 bytes of the opening and closing markers, so a limit of 65536
        // leaves 65524 for the content.
        if (m_at - start > m_limits.textBytes)
            fail(QStringLiteral("a text longer than %1 bytes").arg(m_limits.textBytes));
    }

    // A start, end or empty-element tag, to just after its '>'. Every '='
    // outside a quoted value is one attribute (a malformed tag counts too:
    // the bound is what matters).
    void tag()
    {
        int attributes = 0;
        ++m_at;
        const bool closing = m_at < m_size && m_data[m_at] == '/';
        // Held at 0 so that surplus end tags cannot push the depth negative and make room for
        // deeper nesting later.
        if (closing)
            m_depth = std::max(0, m_depth - 1);
        else if (++m_elements > m_limits.elements)
            fail(QStringLiteral("more than %1 elements").arg(m_limits.elements));
        while (m_at < m_size && m_problem.isEmpty()) {
            const char c = m_data[m_at++];
            countLine(c);
            if (c == '>') {
                // An empty-element tag opens nothing.
                if (!closing && m_data[m_at - 2] != '/' && ++m_depth > m_limits.depth)
                    fail(QStringLiteral("elements nested more than %1 deep").arg(m_limits.depth));
                // m_at is already past the '>', so m_at - 2 is the byte before it, at the earliest
                // the tag's own '<'.
                return;
            }
            // The value is passed over whole, so a '>' or '=' inside quotes neither ends the tag
            // nor counts as an attribute.
            if (c == '"' || c == '\'') {
                value(c);
            } else if (c == '=' && ++attributes > m_limits.attributes) {
                fail(QStringLiteral("an element with more than %1 attributes").arg(m_limits.attributes));
            }
        }
    }

    void value(char quote)
    {
        const qsizetype start = m_at;
        while (m_at < m_size && m_data[m_at] != quote)
            countLine(m_data[m_at++]);
        if (m_at - start > m_limits.textBytes)
            fail(QStringLiteral("an attribute value longer than %1 bytes").arg(m_limits.textBytes));
        // Steps over the closing quote, which tag would otherwise take as the opening of another
        // value.
        if (m_at < m_size)
            ++m_at;
    }

    const char* m_data;
    qsizetype m_size;
    XmlBounds::Limits m_limits;
    qsizetype m_at = 0;
    int m_line = 1;
    int m_depth = 0;
    int m_elements = 0;
    QString m_problem;
};

} // namespace

QString XmlBounds::problem(const QByteArray& bytes, const Limits& limits)
{
    if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0)
        return QStringLiteral("a zero byte at offset %1 (the document is not UTF-8)").arg(zero);
    return Scan(bytes, limits).run();
}

XmlBounds::Read XmlBounds::readFile(const QString& path, QByteArray& bytes, QString& problem, const Limits& limits)
{
    // Cleared first, so a missing file leaves both outputs empty and only the return value tells
    // of it.
    bytes.clear();
    problem.clear();
    QFile file(path);
    if (!file.exists())
        return Read::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
        return Read::Refused;
    }
    const QString tooLarge = QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes);
    if (file.size() > kMaxFileBytes) {
        problem = tooLarge;
        return Read::Refused;
    }
    // A file that grows while it is read is held to the same bound.
    bytes = file.read(kMaxFileBytes + 1);
    // One byte beyond the bound was asked for, so a larger size here shows that the file holds too
    // much.
    if (bytes.size() > kMaxFileBytes)
        problem = tooLarge;
    else
        problem = XmlBounds::problem(bytes, limits);
    if (!problem.isEmpty()) {
        bytes.clear();
        return Read::Refused;
    }
    return Read::Read;
}
