#include "ui/mainscreen/MessageTipWidget.h"

#include "app/settings/SettingConfig.h"
#include "platform/tracewell/Logger.h"
#include "widgets/OVButton.h"
#include "widgets/OVLabel.h"
#include "widgets/TextFit.h"
#include "widgets/TitleBar.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QStringList>

namespace {

constexpr QPoint kIconHigh(30, 64);
constexpr QPoint kIconLow(30, 74);
// The text lines start right of the icon; a long one may run to the margin.
constexpr int kLineX = 70;
constexpr int kLineWidth = 210;
constexpr int kLineMargin = 8;

QFont lineFont()
{
    return QFont(QStringLiteral("微软雅黑"));
}

QString buttonFolder()
{
    return SettingConfig::instance().language() != 0 ? QStringLiteral(":/Resources/english_image/")
                                                     : QStringLiteral(":/Resources/setting_image/");
}

} // namespace

MessageTipWidget::MessageTipWidget(QWidget* parent, int mode)
    : BasalWidget(parent, false)
{
    buildForm();
    setBackgroundPicture(QStringLiteral(":/Resources/setting_image/tip_widget_bg.png"));
    m_resizable = false;
    setMouseTracking(true);
    setMinButtonVisible(false);
    setWindowModality(Qt::ApplicationModal);
    // Only the 38-pixel strip at the top drags the box.
    m_clientRect = QRect(QPoint(0, 38), QPoint(width() - 2, height() + 36));

    connect(m_sure, &QPushButton::clicked, this, &MessageTipWidget::onCloseTipWidget);
    connect(m_ok, &QPushButton::clicked, this, &MessageTipWidget::onIsAgree);
    connect(m_cancel, &QPushButton::clicked, this, &MessageTipWidget::onIsAgree);
    connect(m_modify, &QPushButton::clicked, this, &MessageTipWidget::changeHotkey);

    if (mode == 0) {
        m_modify->show();
        m_sure->show();
    } else if (mode == 1) {
        m_ok->show();
        m_cancel->show();
    } else {
        m_sure->show();
    }

    m_icon->setPixmap(QPixmap(QStringLiteral(":/Resources/setting_image/tip_icon.png")));
    if (TitleBar* caption = titleBar()) {
        m_caption = caption;
        setTitle(tr("Operate tip"));
        // The box is light: its caption reads in the text colour of its lines.
        if (caption->textLabel())
            caption->textLabel()->setStyleSheet(QStringLiteral("color: rgb(102,102,102);"));
        if (caption->iconLabel())
            caption->iconLabel()->hide();
        if (caption->minButton())
            caption->minButton()->hide();
        if (OVButton* close = caption->closeButton()) {
            connect(close, &QPushButton::clicked, this, &MessageTipWidget::onCloseTipWidget);
            close->setButtonType(1);
            close->setPicture(QStringLiteral(":/Resources/mainui_image/window_close.png"));
        }
    }
}

QLabel* MessageTipWidget::makeLine(const char* name, int y)
{
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(kLineX, y, kLineWidth, 22);
    // Lines carry names and addresses too: shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(lineFont());
    label->setStyleSheet(QStringLiteral("color: rgb(102,102,102);"));
    // Tips may carry names from outside (files, effects): shown as text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

OVButton* MessageTipWidget::makeButton(const char* name, const QRect& geometry, int type, const QString& picture)
{
    auto* button = new OVButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setCursor(Qt::PointingHandCursor);
    button->setButtonType(type);
    if (!picture.isEmpty())
        button->setPicture(picture);
    button->hide();
    return button;
}

void MessageTipWidget::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MessageTipWidget"));
    setFixedSize(292, 172);
    setWindowTitle(tr("MessageTipWidget"));
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("lbTipIcon"));
    m_icon->setGeometry(QRect(kIconHigh, QSize(30, 30)));
    m_lines[0] = makeLine("lbText_1", 46);
    m_lines[1] = makeLine("lbText_2", 68);
    m_lines[2] = makeLine("lbText_3", 90);
    const QString folder = buttonFolder();
    m_sure = makeButton("btnSure", QRect(116, 130, 60, 26), 1, folder + QStringLiteral("sure.png"));
    m_modify = makeButton("btnModifyHotKey", QRect(150, 90, 60, 22), 3, QString());
    m_modify->setText(tr("Modify"));
    QPalette pal = m_modify->palette();
    pal.setColor(QPalette::All, QPalette::ButtonText, QColor(11, 193, 240));
    m_modify->setPalette(pal);
    m_ok = makeButton("btnOk", QRect(71, 130, 60, 26), 1, folder + QStringLiteral("sure.png"));
    m_cancel = makeButton("btnCancel", QRect(161, 130, 60, 26), 1, folder + QStringLiteral("cancel.png"));
}

void MessageTipWidget::setTexts(const QString& first, const QString& second, const QString& third, bool lowIcon)
{
    const QString texts[] = {first, second, third};
    for (int i = 0; i < 3; ++i) {
        QLabel* line = m_lines[i];
        // A line a catalogue made longer than the box first takes the room
        // up to the box's edge, then a smaller font; the next text starts
        // from the line's own place and font again.
        line->setGeometry(kLineX, line->y(), kLineWidth, line->height());
        line->setFont(lineFont());
        line->setText(texts[i]);
        TextFit::label(line, kLineX, width() - kLineMargin);
        // Too long even then (a folder deep in the user's home): shortened
        // in its middle, so that its start and its end still show.
        const QFontMetrics metrics(line->font());
        if (metrics.horizontalAdvance(texts[i]) > line->width())
            line->setText(metrics.elidedText(texts[i], Qt::ElideMiddle, line->width()));
    }
    m_icon->move(lowIcon ? kIconLow : kIconHigh);
    // A box already on the screen now says something else.
    if (isVisible())
        logShownTexts();
}

void MessageTipWidget::clearTexts()
{
    for (QLabel* line : m_lines)
        line->setText(QString());
}

QString MessageTipWidget::text(int line) const
{
    return line >= 0 && line < 3 ? m_lines[line]->text() : QString();
}

void MessageTipWidget::onCloseTipWidget()
{
    hide();
    emit eIsAgree(false);
    clearTexts();
}

void MessageTipWidget::onIsAgree()
{
    QObject* from = sender();
    if (from == m_ok)
        emit eIsAgree(true);
    else if (from == m_cancel)
        emit eIsAgree(false);
    else
        return;
    hide();
}

void MessageTipWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        (m_ok->isVisibleTo(this) ? m_ok : m_sure)->click();
        return;
    case Qt::Key_Escape:
        if (m_cancel->isVisibleTo(this))
            m_cancel->click();
        else
            onCloseTipWidget();
        return;
    default:
        BasalWidget::keyPressEvent(event);
    }
}

void MessageTipWidget::showEvent(QShowEvent* event)
{
    BasalWidget::showEvent(event);
    logShownTexts();
    // A box that asks takes the keys, as a desktop's dialog does.
    activateWindow();
}

// What a box told the user goes into the log as well, so that the log of a
// run that went wrong says what the user was shown and when.
void MessageTipWidget::logShownTexts() const
{
    QStringList said;
    for (const QLabel* line : m_lines)
        if (!line->text().isEmpty())
            said << line->text();
    OV_LOG(ov::logger::kNotice, "ui\\MessageTipWidget", __LINE__,
        "tip shown: " << said.join(QStringLiteral(" / ")).toStdString());
}
