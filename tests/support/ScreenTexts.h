#pragma once

#include <QStringList>

#include <memory>
#include <ostream>

class QTranslator;
class QWidget;

// The program's catalogue of one interface language (0 Chinese, 1 English),
// installed while the object lives, so a widget built meanwhile shows the
// texts a user of that language reads.
class ScreenTexts {
public:
    explicit ScreenTexts(int language);
    ~ScreenTexts();
    ScreenTexts(const ScreenTexts&) = delete;
    ScreenTexts& operator=(const ScreenTexts&) = delete;

    bool loaded() const;

    // The texts that the visible labels, buttons, check boxes and radio
    // buttons under `root` (itself included) cannot show whole in their own
    // width, in the font they draw with; "objectName: text (needs N of M)"
    // each. Rich text, word-wrapped labels and elided texts are left out.
    static QStringList cut(const QWidget* root);
    // The plain texts under `root` written in the other language's script:
    // Chinese characters in English mode, or a Latin word in Chinese mode
    // except the names and units given in `names`.
    static QStringList otherLanguage(const QWidget* root, int language, const QStringList& names = {});
    // Where the window's title is written on a coloured strip at its top (a
    // title bar over a strip of its background picture): the title when its
    // letters reach out of the strip onto the body below, or end so near its
    // lower edge that they seem to ("Setting: 2 rows below the strip");
    // empty when they stand on the strip with room under them, and for a
    // window with no title or no strip.
    static QString titleOffStrip(QWidget* window);

private:
    std::unique_ptr<QTranslator> translator_;
};

// Test failures show a text as it reads.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
