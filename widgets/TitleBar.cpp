/*
 * Builds the caption strip and turns clicks on its buttons into signals of the bar, so that owners
 * connect to the bar itself. The constructor creates all the children first, then hides those
 * whose bit is clear, and gives the buttons their pictures. An event filter on the picture buttons
 * drives a single hover tip, which is created on first use, moved from button to button and hidden
 * on leave, press or when the bar hides.
 */
#include "widgets/TitleBar.h"

#include "widgets/GraphicsBackgroundBlurEffect.h"
#include "widgets/OVButton.h"
#include "widgets/OVLabel.h"
#include "widgets/OVToolTips.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>

// Holds plain pointers only: the widgets belong to the bar as their Qt parent, and the layouts to
// the bar or to the layout they were added to.
struct TitleBar::Form {
    QGridLayout* gridLayout;
    QHBoxLayout* horizontalLayout;
    QLabel* lbIcon;
    OVLabel* lbText;
    QHBoxLayout* layoutbuttons;
    OVButton* btnOnlineServe;
    OVButton* btnGroupChat;
    OVButton* btnCallback;
    OVButton* btnSetting;
    OVButton* btnMin;
    OVButton* btClose;

    // Lays out icon and title in the grid's first cell and the buttons in the second. The spacer
    // in the row below spans both columns and takes the remaining height, which keeps the strip at
    // the top.
    void setupUi(TitleBar* bar)
    {
        bar->setObjectName(QStringLiteral("TitleBar"));
        bar->resize(500, 100);
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setWindowTitle(TitleBar::tr("TitleBar"));
        gridLayout = new QGridLayout(bar);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setSpacing(0);
        gridLayout->setContentsMargins(0, 0, 0, 0);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        // left 6, top 4; a nested layout's default right and bottom are 0
        horizontalLayout->setContentsMargins(6, 4, 0, 0);
        horizontalLayout->addItem(new QSpacerItem(6, 2, QSizePolicy::Fixed, QSizePolicy::Minimum));
        lbIcon = new QLabel(bar);
        lbIcon->setObjectName(QStringLiteral("lbIcon"));
        lbIcon->setFixedSize(20, 20);
        lbIcon->setText(TitleBar::tr("icon"));
        horizontalLayout->addWidget(lbIcon);
        lbText = new OVLabel(bar);
        lbText->setObjectName(QStringLiteral("lbText"));
        lbText->setMinimumSize(25, 22);
        lbText->setMaximumHeight(22);
        lbText->setLineWidth(1);
        lbText->setText(TitleBar::tr("Ovela"));
        horizontalLayout->addWidget(lbText);
        // Takes the spare width after the title, so icon and title stay on the left.
        horizontalLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        gridLayout->addLayout(horizontalLayout, 0, 0);

        layoutbuttons = new QHBoxLayout();
        layoutbuttons->setObjectName(QStringLiteral("layoutbuttons"));
        layoutbuttons->setSpacing(0);
        layoutbuttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        // Each call appends to the row, so the order of the calls below is the order on screen,
        // with close at the right end. A hidden button takes no room there.
        const auto button = [&](const char* name, QSize size) {
            auto* b = new OVButton(bar);
            b->setObjectName(QLatin1String(name));
            b->setFixedSize(size);
            b->setCursor(Qt::PointingHandCursor);
            layoutbuttons->addWidget(b);
            return b;
        };
        btnOnlineServe = button("btnOnlineServe", QSize(64, 32));
        // Undoes the hand cursor that the helper has just set.
        btnOnlineServe->unsetCursor();
        QFont serveFont(QString::fromUtf8("微软雅黑"));
        serveFont.setPointSize(10);
        btnOnlineServe->setFont(serveFont);
        btnGroupChat = button("btnGroupChat", QSize(30, 32));
        btnCallback = button("btnCallback", QSize(30, 32));
        btnSetting = button("btnSetting", QSize(30, 32));
        btnMin = button("btnMin", QSize(30, 32));
        btClose = button("btClose", QSize(30, 32));
        btClose->setFlat(false);
        gridLayout->addLayout(layoutbuttons, 0, 1);
        gridLayout->addItem(new QSpacerItem(110, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0, 1, 2);
    }
};

TitleBar::TitleBar(QWidget* parent, int buttons)
    : QWidget(parent)
    , m_form(new Form)
{
    Form& ui = *m_form;
    ui.setupUi(this);
    // A clear bit hides its element; nothing is left out of the layout, so it can be shown later.
    // Passing CloseButton | TitleText | MinButton, 0xB, hides only settings and icon among these
    // five.
    if (!(buttons & CloseButton))
        ui.btClose->hide();
    if (!(buttons & TitleText))
        ui.lbText->hide();
    if (!(buttons & SettingButton))
        ui.btnSetting->hide();
    if (!(buttons & MinButton))
        ui.btnMin->hide();
    if (!(buttons & Icon))
        ui.lbIcon->hide();

    QFont textFont(QStringLiteral("Microsoft YaHei"));
    textFont.setPixelSize(13);
    ui.lbText->setFont(textFont);
    ui.lbText->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);"));
    ui.lbText->setGlowColor(QColor(51, 135, 187));

    const struct {
        OVButton* button;
        const char* picture;
    } pictures[] = {
        {ui.btnGroupChat, ":/Resources/mainui_image/group_chat.png"},
        {ui.btnCallback, ":/Resources/mainui_image/callback.png"},
        {ui.btnSetting, ":/Resources/mainui_image/window_setting.png"},
        {ui.btnMin, ":/Resources/mainui_image/window_minimize.png"},
        {ui.btClose, ":/Resources/mainui_image/window_close.png"},
    };
    for (const auto& p : pictures) {
        p.button->setButtonType(1);
        p.button->setPicture(QLatin1String(p.picture));
    }
    ui.btnOnlineServe->setButtonType(3);
    // Changes one colour role in a copy of the button's palette, so its other colours stay as they
    // are.
    QPalette servePalette = ui.btnOnlineServe->palette();
    servePalette.setColor(QPalette::All, QPalette::ButtonText, QColor(253, 237, 1));
    ui.btnOnlineServe->setPalette(servePalette);
    // These three have no bit in `buttons` and start hidden in every bar; an owner that wants one
    // shows it through its accessor.
    ui.btnOnlineServe->hide();
    ui.btnGroupChat->hide();
    ui.btnCallback->hide();

    connect(ui.btClose, &QAbstractButton::clicked, this, &TitleBar::closeClicked);
    connect(ui.btnSetting, &QAbstractButton::clicked, this, &TitleBar::eSetingClicked);
    connect(ui.btnMin, &QAbstractButton::clicked, this, &TitleBar::minClicked);
    connect(ui.btnCallback, &QAbstractButton::clicked, this, &TitleBar::eQuestionCallback);
    connect(ui.btnGroupChat, &QAbstractButton::clicked, this, &TitleBar::eGroupChat);
    connect(ui.btnOnlineServe, &QAbstractButton::clicked, this, &TitleBar::eOnlineServe);
    // btnOnlineServe is not in the list, in keeping with tipTextFor(), which has no text for it. A
    // new button with a tip needs an entry in both places.
    for (QWidget* w :
        {static_cast<QWidget*>(ui.btClose), static_cast<QWidget*>(ui.btnMin), static_cast<QWidget*>(ui.btnSetting),
            static_cast<QWidget*>(ui.btnCallback), static_cast<QWidget*>(ui.btnGroupChat)})
        w->installEventFilter(this);
}

// Frees only the struct; the widgets it points to are deleted as children of the bar.
TitleBar::~TitleBar()
{
    delete m_form;
}

void TitleBar::setTitleText(const QString& text)
{
    m_form->lbText->setText(text);
    // The width is measured with the bar's font, not the label's own, and gets 100 pixels on top:
    // a text measuring 60 makes the label 160 wide. It is fixed, so the layout cannot squeeze the
    // title.
    m_form->lbText->setFixedWidth(QFontMetrics(font()).boundingRect(text).width() + 100);
    // Brings the title up even when the bar was built without the TitleText bit.
    m_form->lbText->show();
}

QString TitleBar::titleText() const
{
    return m_form->lbText->text();
}

void TitleBar::setIconPicture(const QString& path)
{
    m_form->lbIcon->setPixmap(QPixmap(path));
    // As with the title, setting a picture shows the icon whatever bits the bar was built with.
    m_form->lbIcon->show();
}

// This and the accessors below lend out pointers: the bar keeps ownership, and they are valid only
// as long as it lives.
OVButton* TitleBar::closeButton() const
{
    return m_form->btClose;
}
OVButton* TitleBar::minButton() const
{
    return m_form->btnMin;
}
OVButton* TitleBar::settingButton() const
{
    return m_form->btnSetting;
}
OVLabel* TitleBar::textLabel() const
{
    return m_form->lbText;
}
QLabel* TitleBar::iconLabel() const
{
    return m_form->lbIcon;
}
OVButton* TitleBar::callbackButton() const
{
    return m_form->btnCallback;
}
OVButton* TitleBar::groupChatButton() const
{
    return m_form->btnGroupChat;
}
OVButton* TitleBar::onlineServeButton() const
{
    return m_form->btnOnlineServe;
}

// An empty result means "no tip", and eventFilter() relies on that to ignore other objects. The
// text is translated at each call, so a tip follows a language change at the next hover.
QString TitleBar::tipTextFor(const QObject* button) const
{
    if (button == m_form->btClose)
        return tr("Close");
    if (button == m_form->btnMin)
        return tr("Minimize");
    if (button == m_form->btnCallback)
        return tr("Feedback");
    if (button == m_form->btnSetting)
        return tr("Setting");
    if (button == m_form->btnGroupChat)
        return tr("Group chat");
    return QString();
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event)
{
    const QString tip = tipTextFor(watched);
    if (!tip.isEmpty()) {
        if (event->type() == QEvent::Enter) {
            auto* button = static_cast<QWidget*>(watched);
            // One tip serves all the buttons; as a child of the bar it is deleted with it.
            if (!m_tip) {
                m_tip = new OVToolTips(this);
                m_tip->setArrowSide(0);
            }
            // The text goes in before the tip's width is read for centring.
            m_tip->setTipText(tip);
            const QPoint global = button->mapToGlobal(QPoint(0, 0));
            // Centred under the button: a 30-pixel button at x = 500 and a 60-pixel tip give 500 +
            // (30 - 60) / 2 = 485, so both have their middle at 515.
            m_tip->move(global.x() + (button->width() - m_tip->width()) / 2, global.y() + button->height());
            m_tip->show();
            // The event ends here: the button itself does not receive the Enter, and likewise not
            // the Leave handled below.
            return true;
        }
        if (event->type() == QEvent::Leave && m_tip) {
            m_tip->hide();
            return true;
        }
        // A click (the close button's, say) may take the window away before
        // the pointer leaves: the tip goes with it.
        if (event->type() == QEvent::MouseButtonPress && m_tip)
            m_tip->hide();
    }
    // A mouse press gets here as well, so hiding the tip does not swallow the click.
    return QWidget::eventFilter(watched, event);
}

void TitleBar::hideEvent(QHideEvent* event)
{
    // Null until a button has been hovered.
    if (m_tip)
        m_tip->hide();
    QWidget::hideEvent(event);
}
