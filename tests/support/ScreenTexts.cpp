/*
 * Judges the texts a widget tree shows and describes each problem as a line for the test's report.
 * The constructor installs a translation catalogue for the whole application and the destructor
 * takes it out, so texts must be looked up while the object lives. shownTexts() gathers labels and
 * buttons with the room they have; cut() measures them against it and otherLanguage() searches
 * them for the wrong script. titleOffStrip() works on a rendered picture of the window instead.
 */
#include "tests/support/ScreenTexts.h"

#include "widgets/OVLabel.h"
#include "widgets/TitleBar.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QTranslator>

#include <algorithm>

namespace {

// The room the check mark or radio dot takes before a button's text.
int indicatorRoom(const QAbstractButton* button)
{
    // The style may size the indicator by the widget's state, so the option is filled from the
    // button itself. An indicator 16 wide with a spacing of 6 takes 22 pixels.
    QStyleOptionButton option;
    option.initFrom(button);
    const bool radio = qobject_cast<const QRadioButton*>(button) != nullptr;
    const QStyle::PixelMetric width = radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth;
    const QStyle::PixelMetric spacing = radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing;
    return button->style()->pixelMetric(width, &option, button) + button->style()->pixelMetric(spacing, &option, button);
}

// The widget is borrowed from the tree, so an entry must not outlive it.
struct ShownText {
    const QWidget* widget;
    QString text;
    int room; // pixels for the widest line
};

std::vector<ShownText> shownTexts(const QWidget* root)
{
    std::vector<ShownText> texts;
    // The root is added by hand because findChildren() returns descendants without it.
    QList<const QWidget*> widgets {root};
    for (const QWidget* w : root->findChildren<const QWidget*>())
        widgets << w;
    for (const QWidget* w : widgets) {
        // Visibility is judged relative to the root, so a window that was never shown can be
        // checked, while hidden pages inside it are left out.
        if (!w->isVisibleTo(root) && w != root)
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            // Wrapped labels break their lines to fit, and the width of rich text would include
            // its tags, so neither can be measured as plain lines.
            if (label->text().isEmpty() || label->wordWrap() || Qt::mightBeRichText(label->text()))
                continue;
            const QMargins m = label->contentsMargins();
            // The label's own margin lies on both sides: a width of 200 with contents margins of 5
            // and 5 and a margin of 2 leaves 186.
            texts.push_back({w, label->text(), label->width() - m.left() - m.right() - 2 * label->margin()});
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            // The mnemonic mark is not drawn as a character: "&Open" is measured as "Open".
            const QString text = QString(button->text()).remove(QLatin1Char('&'));
            if (text.isEmpty())
                continue;
            int room = button->width();
            if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
                room -= indicatorRoom(button);
            texts.push_back({w, text, room});
        }
    }
    return texts;
}

} // namespace

ScreenTexts::ScreenTexts(int language)
    : translator_(std::make_unique<QTranslator>())
{
    // Zero selects Chinese and any other number English.
    const QString name = language == 0 ? QStringLiteral("ovelacamera_zh") : QStringLiteral("ovelacamera_en");
    // A catalogue that does not load is dropped, which makes loaded() false and leaves the
    // destructor nothing to remove.
    if (translator_->load(name, QStringLiteral(VANTIRO_CATALOGUE_DIR)))
        QCoreApplication::installTranslator(translator_.get());
    else
        translator_.reset();
}

ScreenTexts::~ScreenTexts()
{
    if (translator_)
        QCoreApplication::removeTranslator(translator_.get());
}

bool ScreenTexts::loaded() const
{
    return translator_ != nullptr;
}

QStringList ScreenTexts::cut(const QWidget* root)
{
    QStringList found;
    for (const ShownText& shown : shownTexts(root)) {
        const QFontMetrics metrics(shown.widget->font());
        int widest = 0;
        // The widest line decides. Lines of 48 and 40 pixels need 48: a room of 48 fits, and one
        // of 45 is reported.
        for (const QString& line : shown.text.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        if (widest > shown.room)
            found << QStringLiteral("%1: %2 (needs %3 of %4)")
                         .arg(shown.widget->objectName(), shown.text)
                         .arg(widest)
                         .arg(shown.room);
    }
    return found;
}

// An empty result means that the letters have room enough or that the title could not be judged,
// as with no title bar or a hidden or empty label.
QString ScreenTexts::titleOffStrip(QWidget* window)
{
    // Rows of the strip wanted under the letters' lowest ink: letters that
    // end on the strip's last row already run into the body to the eye.
    constexpr int kRoom = 3;
    const auto* bar = window->findChild<TitleBar*>(QString(), Qt::FindDirectChildrenOnly);
    const QLabel* label = bar ? bar->textLabel() : nullptr;
    if (!label || !label->isVisibleTo(window) || label->text().isEmpty())
        return {};
    // Positions in the window are used directly as positions in this picture, which holds at a
    // device pixel ratio of 1.
    const QImage shot = window->grab().toImage();
    const QRect place(label->mapTo(window, QPoint(0, 0)), label->size());
    const int textLeft = place.left() + label->contentsRect().left();
    const int textRight = std::min(textLeft + label->fontMetrics().horizontalAdvance(label->text()), place.right());
    // A column of the label past its text shows what lies behind the title:
    // the strip, then (where it ends) the light body.
    const int empty = std::min(place.right() - 2, shot.width() - 1);
    const auto light = [&](int y) {
        const QColor c = shot.pixelColor(empty, y);
        return c.red() > 220 && c.green() > 220 && c.blue() > 220;
    };
    // A text that fills its label leaves no empty column to compare with, and a label that starts
    // on a light row has no strip behind it.
    if (empty <= textRight || place.top() < 0 || light(place.top()))
        return {};
    int stripEnd = place.top();
    while (stripEnd < shot.height() && !light(stripEnd))
        ++stripEnd;
    int lastInk = -1;
    for (int y = place.top(); y <= place.bottom() && y < shot.height(); ++y) {
        for (int x = textLeft; x <= textRight; ++x) {
            // Compared with the empty column of the same row, so neither a strip shaded from top
            // to bottom nor the change to the body counts as ink. The break leaves the row alone,
            // and the last row with ink wins.
            if (shot.pixel(x, y) != shot.pixel(empty, y)) {
                lastInk = y;
                break;
            }
        }
    }
    // With a strip on rows 0 to 29, stripEnd is 30. Ink down to row 26 leaves 3 rows and passes,
    // row 27 leaves 2 and is reported, and row 31 gives -2, reported as 2 rows below.
    const int room = stripEnd - 1 - lastInk;
    if (lastInk < 0 || room >= kRoom)
        return {};
    if (room < 0)
        return QStringLiteral("%1: %2 rows below the strip").arg(label->text()).arg(-room);
    return QStringLiteral("%1: %2 rows of the strip under its letters, %3 wanted").arg(label->text()).arg(room).arg(kRoom);
}

QStringList ScreenTexts::otherLanguage(const QWidget* root, int language, const QStringList& names)
{
    static const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    // Two letters in a row make a word, so a single letter such as a unit passes in a Chinese
    // text.
    static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
    QStringList found;
    for (const ShownText& shown : shownTexts(root)) {
        QString text = shown.text;
        // Names allowed in either language are taken out first. They go in the given order, so a
        // name that contains another must come before it, or its remainder would be found. The
        // report still shows the whole text.
        for (const QString& name : names)
            text.remove(name);
        const bool other = language == 0 ? text.contains(latinWord) : text.contains(chinese);
        if (other)
            found << QStringLiteral("%1: %2").arg(shown.widget->objectName(), shown.text);
    }
    return found;
}
