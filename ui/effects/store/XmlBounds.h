#pragma once

#include <QByteArray>
#include <QString>

// One linear pass over an XML document's bytes before the parser sees
// them. The parser checks the attributes of an element against each other
// (its time grows with their square), holds every text whole and every open
// element on a stack, so a file from outside is first held to bounds it could
// never need.
class XmlBounds {
public:
    struct Limits {
        int attributes; // of one element
        qsizetype textBytes; // of one run of text, one CDATA section or one attribute value
        int depth; // elements open inside each other
        int elements; // in the whole document
    };

    // Empty when the bytes keep within `limits`; else why not, in a few
    // words with the line. A document type declaration is refused too: it
    // could give every element attributes, or texts, that the tags do not
    // show.
    static QString problem(const QByteArray& bytes, const Limits& limits);
};
