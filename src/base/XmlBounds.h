#pragma once

#include <QByteArray>
#include <QString>

// One linear pass over an XML document's bytes before the parser sees
// them. The parser checks the attributes of an element against each other
// (its time grows with their square), holds every text whole and every open
// element on a stack, so a file from outside is first held to bounds it could
// never need. Every XML file the program reads from its data folder or from
// a download goes through here.
class XmlBounds {
public:
    struct Limits {
        int attributes; // of one element
        qsizetype textBytes; // of one run of text, one CDATA section or one attribute value
        int depth; // elements open inside each other
        int elements; // in the whole document
    };

    // The bounds of the program's XML files (catalogues, lists, the live
    // library's list, a sticker's description): far above what any of them
    // holds. A catalogue's elements lie four deep; some thousand entries of
    // some twenty elements each are far more than any file holds.
    static constexpr qint64 kMaxFileBytes = 8 << 20;
    static constexpr Limits kFileLimits {64, 64 << 10, 32, 200000};

    // Empty when the bytes keep within `limits`; else why not, in a few
    // words with the line. A document type declaration is refused too: it
    // could give every element attributes, or texts, that the tags do not
    // show. So is a zero byte: the scan reads the markup as ASCII bytes,
    // which a document in UTF-16 or UTF-32 does not have (and XML allows no
    // character zero).
    static QString problem(const QByteArray& bytes, const Limits& limits);

    enum class Read { Read, Missing, Refused };
    // The whole file at `path`, its size checked before anything is read
    // and its document against `limits`. Missing when there is no file;
    // Refused, with `problem` saying why, when it cannot be read, is larger
    // than kMaxFileBytes or goes past the limits (`bytes` is then empty).
    static Read readFile(const QString& path, QByteArray& bytes, QString& problem, const Limits& limits = kFileLimits);
};
