/*
 * Lays out the about box at fixed positions and fills in its texts. The constructor first has
 * buildForm create the child widgets, then sets the window behaviour inherited from BasalWidget,
 * adapts the title bar and writes the version, rights and device id. The id is put into its field
 * once, and both deviceIdText and the copy button read it back from there, so that field is its
 * only holder in this class.
 */
#include "app/shell/AboutOvelaCamera.h"

#include "app/shell/OvelaCameraApp.h"

#include "widgets/OVButton.h"
#include "widgets/OVLineEdit.h"
#include "widgets/TextFit.h"
#include "widgets/TitleBar.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>

namespace {

const char* const kLabelStyle = "color: rgb(80,79,89);";

// Deployment texts: who holds the rights, where users meet, the web site.
const char* const kCompany = "Vantiro";
// Converted with fromLatin1, unlike the company name, which goes through fromUtf8; an address with
// characters beyond Latin-1 would come out garbled.
const char* const kWebAddress = "https://vantiro.example/";

} // namespace

AboutOvelaCamera::AboutOvelaCamera(QWidget* parent, QWidget* owner)
    : BasalWidget(parent, false)
    , m_owner(owner)
{
    // Has to come first: the lines below use the labels, the link and the button it creates, and
    // the size it sets.
    buildForm();
    setMinButtonVisible(false);
    m_resizable = false;
    setWindowModality(Qt::ApplicationModal);
    m_escEnabled = true;
    // Built from two corner points, not from a corner and a size, and QRect counts both corners as
    // inside. It is computed once, which is enough because the size is fixed.
    m_clientRect = QRect(QPoint(0, 30), QPoint(width() - 2, height() + 28));
    setBackgroundPicture(QStringLiteral(":/Resources/mainui_image/about_product.png"));
    m_downLink->setOpenExternalLinks(true);
    if (TitleBar* caption = titleBar()) {
        m_caption = caption;
        if (caption->minButton())
            caption->minButton()->hide();
        if (OVButton* close = caption->closeButton()) {
            close->setButtonType(1);
            close->setPicture(QStringLiteral(":/Resources/mainui_image/window_close.png"));
        }
    }
    // The version that is installed and running, never a date of the design.
    const auto* app = qobject_cast<OvelaCameraApp*>(qApp);
    // The cast gives null when the application object is of another class; the version then comes
    // from the build's own constant, and the id field below stays empty.
    m_info1->setText(
        tr("Vantiro虚拟视频 %1版").arg(app ? app->currentVersion() : QStringLiteral(VANTIRO_VERSION_STRING)));
    m_info2->setText(tr("%1 出品").arg(QString::fromUtf8(kCompany)));
    m_info3->setText(tr("Copyright © 2020 %1. All Rights Reserved.").arg(QString::fromUtf8(kCompany)));
    m_info5->setText(tr("标记码："));
    // A longer name for the id takes room from the margin before it, not from
    // the id, which needs the whole field.
    TextFit::label(m_info5, 36, 92);
    m_copyButton->setButtonType(3);
    // A widget's palette cannot be changed in place, so a copy is altered and set back; only the
    // colour of the button's text differs.
    QPalette palette = m_copyButton->palette();
    palette.setColor(QPalette::All, QPalette::ButtonText, QColor(60, 138, 234));
    m_copyButton->setPalette(palette);
    // Turns off the line edit's own right-click menu; the text can still be selected with the
    // mouse.
    m_macNews->setContextMenuPolicy(Qt::NoContextMenu);
    if (app)
        m_macNews->setText(app->deviceId());
    connect(m_copyButton, &QPushButton::clicked, this, &AboutOvelaCamera::onCopyMac_Address);
}

// The box is the parent of each label and deletes it, so the returned pointer must not be deleted
// by the caller.
QLabel* AboutOvelaCamera::makeLabel(const char* name, const QRect& geometry, bool leftCentred)
{
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setFont(QFont(QStringLiteral("微软雅黑")));
    label->setStyleSheet(QString::fromLatin1(kLabelStyle));
    if (leftCentred)
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

void AboutOvelaCamera::buildForm()
{
    // A name that is already set is kept, so style rules or lookups that rely on it go on working.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AboutOvelaCamera"));
    setFixedSize(362, 302);
    setWindowTitle(tr("AboutOvelaCamera"));
    const Qt::TextInteractionFlags selectable = Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse;

    m_info1 = makeLabel("lbInfo1", QRect(46, 134, 270, 22), true);
    m_info2 = makeLabel("lbInfo2", QRect(46, 161, 270, 22), true);
    m_info3 = makeLabel("lbInfo3", QRect(46, 188, 290, 22), true);
    m_info5 = makeLabel("lbInfo5", QRect(46, 219, 46, 22), false);

    m_macNews = new OVLineEdit(this);
    m_macNews->setObjectName(QStringLiteral("mac_news"));
    // The field starts where the label before it ends, 46 + 46 = 92, and ends at 92 + 205 = 297,
    // four pixels before the copy button at 301. Moving one of the three means moving the others.
    m_macNews->setGeometry(92, 220, 205, 20);
    m_macNews->setReadOnly(true);
    m_macNews->setFrame(false);
    // The whole 32-digit id fits the field in the CJK face that stands in
    // for the designed one only a size smaller.
    QFont idFont(QStringLiteral("微软雅黑"));
    // A size in pixels, not points, so the text keeps its fit in the fixed 205-pixel field
    // whatever the screen's DPI.
    idFont.setPixelSize(11);
    m_macNews->setFont(idFont);
    m_macNews->setStyleSheet(QString::fromLatin1(kLabelStyle));

    m_copyButton = new OVButton(this);
    m_copyButton->setObjectName(QStringLiteral("copybtn"));
    m_copyButton->setGeometry(301, 219, 36, 22);
    m_copyButton->setText(tr("复制"));

    m_info6 = makeLabel("lbInfo6", QRect(46, 246, 270, 22), true);
    m_info6->setText(tr("欢迎加入%1用户交流群").arg(QString::fromUtf8(kCompany)));
    m_info6->setTextInteractionFlags(selectable);
    m_info6_2 = makeLabel("lbInfo6_2", QRect(46, 267, 64, 18), true);
    m_info6_2->setText(tr("官网地址："));
    m_info6_2->setTextInteractionFlags(selectable);

    m_downLink = new QLabel(this);
    m_downLink->setObjectName(QStringLiteral("lbDownLink"));
    m_downLink->setGeometry(110, 264, 140, 20);
    m_downLink->setTextFormat(Qt::RichText);
    // The placeholder stands twice and a single arg call fills both, so the link's target and its
    // visible text cannot differ.
    m_downLink->setText(QStringLiteral("<a href=\"%1\"><span style=\"font-family:'SimSun'; font-size:9pt; "
                                       "text-decoration: underline; color:#0000ff;\">%1</span></a>")
                            .arg(QString::fromLatin1(kWebAddress)));
    m_downLink->setTextInteractionFlags(selectable);
}

// The queued call runs once control is back in the event loop, and Qt drops it if the box is
// destroyed before then.
void AboutOvelaCamera::onEscapeKey()
{
    // After the key has been delivered: it is still on its way through the box.
    QMetaObject::invokeMethod(this, &AboutOvelaCamera::clickedClosed, Qt::QueuedConnection);
}

QString AboutOvelaCamera::deviceIdText() const
{
    return m_macNews->text();
}

void AboutOvelaCamera::onCopyMac_Address()
{
    // Copies the whole id whatever part of it is selected, and to the regular clipboard, not to
    // the mouse selection that X11 keeps apart.
    QApplication::clipboard()->setText(m_macNews->text(), QClipboard::Clipboard);
}
