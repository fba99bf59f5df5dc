/*
 * Builds the main window, swaps its size and skin between two layouts, and opens the secondary
 * windows reached from the caption bar and the settings menu. The setup dialog, the about box and
 * the two web pages are each held in a member pointer: null means the next request builds or
 * fetches the window, non-null means it is open or kept for reuse. Close and delete signals lead
 * to small slots that null these pointers, so later requests do not touch a window that has gone.
 * The group chat page is the exception, opening in the external browser and leaving only a notice
 * here.
 */
#include "ui/mainscreen/CamerBasalWidget.h"

#include "app/shell/AboutOvelaCamera.h"
#include "app/shell/OvelaCameraApp.h"
#include "ui/mainscreen/InlineWebWidget.h"
#include "ui/mainscreen/MessageTipWidget.h"
#include "ui/setup/OvelaSetup.h"
#include "ui/setup/SetupScreens.h"
#include "widgets/OVButton.h"
#include "widgets/OVLabel.h"
#include "widgets/OVMenu.h"
#include "widgets/OVMessageBox.h"
#include "widgets/TitleBar.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QMessageBox>

namespace {

const char* const kHorizontalSkin = ":/Resources/mainui_image/horizontal_skin.png";
const char* const kVerticalSkin = ":/Resources/mainui_image/vertical_skin.png";
constexpr int kMenuItemWidth = 102;

} // namespace

CamerBasalWidget::CamerBasalWidget(QWidget* parent)
    : BasalWidget(parent, false)
{
    // Must come first: widgetTop and both mode buttons are null until it has run, and the code
    // below uses them.
    buildForm();
    m_resizable = false;
    setMouseTracking(true);
    m_skin = QString::fromLatin1(kHorizontalSkin);
    setBackgroundPicture(m_skin);

    for (OVButton* button : {anchorsBtn, liveplayBtn}) {
        button->setButtonType(1);
        button->setPicturePlacement(0, 0, 0);
        button->hide();
    }

    // The member titleBar hides the inherited method of the same name, so the call has to be
    // qualified.
    titleBar = BasalWidget::titleBar();
    if (titleBar) {
        for (OVButton* b : {titleBar->minButton(), titleBar->settingButton(), titleBar->callbackButton(),
                 titleBar->groupChatButton(), titleBar->onlineServeButton()})
            if (b)
                b->show();
        titleBar->move(0, 8);
        if (titleBar->textLabel())
            titleBar->textLabel()->hide();
        connect(titleBar, &TitleBar::eQuestionCallback, this, &CamerBasalWidget::onCallbackWidget);
        connect(titleBar, &TitleBar::eGroupChat, this, &CamerBasalWidget::onGroupChat);
        connect(titleBar, &TitleBar::eOnlineServe, this, &CamerBasalWidget::onOnlineServe);
    }

    modeGroup = new QButtonGroup(this);
    modeGroup->addButton(anchorsBtn, 0);
    modeGroup->addButton(liveplayBtn, 1);
    modeGroup->setExclusive(true);
    connect(modeGroup, &QButtonGroup::buttonPressed, this, &CamerBasalWidget::onGroupBtnClicked);
}

CamerBasalWidget::~CamerBasalWidget()
{
    // Deleting null does nothing, so windows that were never opened, or whose closing nulled the
    // pointer, need no test.
    delete feedbackPage;
    delete onlineServePage;
    delete setupDialog;
}

void CamerBasalWidget::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CamerBasalWidget"));
    resize(1112, 682);
    // This size range holds only until setSkinLayout() runs with 0 or 1; its setFixedSize()
    // replaces both minimum and maximum.
    setMinimumSize(952, 682);
    setMaximumSize(1112, 682);
    setWindowOpacity(1.0);
    widgetTop = new QWidget(this);
    widgetTop->setObjectName(QStringLiteral("widgetTop"));
    // The container ends 6 pixels above the window's bottom edge: 96 + 580 = 676 of 682. The
    // vertical layout keeps the same margin: 6 + 640 = 646 of 652.
    widgetTop->setGeometry(6, 96, 640, 580);
    anchorsBtn = new OVButton(widgetTop);
    anchorsBtn->setObjectName(QStringLiteral("anchorsBtn"));
    anchorsBtn->setGeometry(8, 0, 40, 20);
    anchorsBtn->setMaximumSize(40, 20);
    anchorsBtn->setCheckable(true);
    anchorsBtn->setChecked(true);
    liveplayBtn = new OVButton(widgetTop);
    liveplayBtn->setObjectName(QStringLiteral("liveplayBtn"));
    liveplayBtn->setGeometry(46, 0, 40, 20);
    liveplayBtn->setMaximumSize(40, 20);
    liveplayBtn->setCheckable(true);
    setWindowTitle(tr("CamerBasalWidget"));
}

QMenu* CamerBasalWidget::createSettingMenu()
{
    auto* menu = new OVMenu(tr("Setting"), this, kMenuItemWidth);
    QAction* setting
        = menu->addAction(QIcon(QStringLiteral(":/Resources/submainui_image/menu_set.png")), tr("Setting"));
    // qOverload<> picks the slot without arguments. With the bool overload, the checked flag that
    // triggered() carries would arrive as hotkeyPage.
    connect(setting, &QAction::triggered, this, qOverload<>(&CamerBasalWidget::onSettingSlot));
    QAction* voice
        = menu->addAction(QIcon(QStringLiteral(":/Resources/submainui_image/menu_voiceset.png")), tr("Voice"));
    connect(voice, &QAction::triggered, this, &CamerBasalWidget::onAjectVoiceSlot);
    QAction* about = menu->addAction(QIcon(QStringLiteral(":/Resources/submainui_image/menu_about.png")), tr("About"));
    connect(about, &QAction::triggered, this, &CamerBasalWidget::onAboutSlot);
    return menu;
}

void CamerBasalWidget::setSkinLayout(int layout)
{
    if (layout == 0) {
        setFixedSize(1112, 682);
        m_skin = QString::fromLatin1(kHorizontalSkin);
        setBackgroundPicture(m_skin);
        widgetTop->setFixedSize(640, 580);
        widgetTop->move(6, 96);
    } else if (layout == 1) {
        setFixedSize(922, 652);
        m_skin = QString::fromLatin1(kVerticalSkin);
        setBackgroundPicture(m_skin);
        widgetTop->setFixedSize(450, 640);
        widgetTop->move(6, 6);
    }
    update();
}

void CamerBasalWidget::centreOnThis(QWidget* window)
{
    // For example, a 400 x 300 window over this one at 1112 x 682 gets the local point (556 - 200,
    // 341 - 150) = (356, 191). A window larger than this one gets negative offsets and is still
    // centred.
    const QPoint local(width() / 2 - window->width() / 2, height() / 2 - window->height() / 2);
    window->move(mapToGlobal(local));
}

void CamerBasalWidget::onSettingSlot(bool hotkeyPage)
{
    keepSetupDialog(SetupScreens::openSettings(this, hotkeyPage));
}

void CamerBasalWidget::onSettingSlot()
{
    onSettingSlot(false);
}

void CamerBasalWidget::onAjectVoiceSlot()
{
    keepSetupDialog(SetupScreens::openVoice(this));
}

// One dialog at a time; forgotten when it deletes itself.
void CamerBasalWidget::keepSetupDialog(OvelaSetup* dialog)
{
    // The same dialog may come back on a repeated request. Connecting it again would make
    // onSettingWidgetDeleted() run once per connection.
    if (dialog == setupDialog)
        return;
    setupDialog = dialog;
    connect(dialog, &OvelaSetup::sglToBeDeleted, this, &CamerBasalWidget::onSettingWidgetDeleted);
}

void CamerBasalWidget::onAboutSlot()
{
    if (!aboutDialog)
        aboutDialog = new AboutOvelaCamera(this, this);
    centreOnThis(aboutDialog);
    aboutDialog->showWindow();
}

void CamerBasalWidget::onDeleteAboutParent()
{
    // deleteLater() keeps the box alive until control returns to the event loop, so this slot can
    // run from the box's own signal. The pointer is cleared at once, and the next onAboutSlot()
    // builds a new box.
    if (aboutDialog)
        aboutDialog->deleteLater();
    aboutDialog = nullptr;
}

void CamerBasalWidget::onGroupBtnClicked(QAbstractButton* button)
{
    if (button == liveplayBtn) {
        OVMessageBox::warning(this, tr("温馨提示"), tr("即将开放，敬请期待！"), QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    // The value sent is a main_mode, not the button's id in modeGroup, which is 0 for anchorsBtn.
    emit switchModel(1);
}

void CamerBasalWidget::onSettingWidgetDeleted()
{
    setupDialog = nullptr;
}

QString CamerBasalWidget::feedbackUrl()
{
    // The path is appended as it stands, so the configured address should not end in a slash.
    return OvelaCameraApp::serviceAddress("feedback_server", "http://127.0.0.1") + QStringLiteral("/vantiro/advise");
}

QString CamerBasalWidget::onlineServiceUrl()
{
    return OvelaCameraApp::serviceAddress("main_server", "https://127.0.0.1") + QStringLiteral("/arouse");
}

QString CamerBasalWidget::groupChatUrl()
{
    // Unlike the other two, this value is the whole address and no path is added.
    return OvelaCameraApp::serviceAddress("group_chat_link", "https://127.0.0.1/group");
}

void CamerBasalWidget::onCallbackWidget()
{
    openWebPage(feedbackPage, tr("Feedback"), feedbackUrl(), &CamerBasalWidget::onCloseCallback, onlineServePage);
}

void CamerBasalWidget::onCloseCallback()
{
    feedbackPage = nullptr;
}

void CamerBasalWidget::onCloseOnlineServe()
{
    onlineServePage = nullptr;
}

// A new window is shown and then placed; an existing one is only placed
// again and raised. Beside the other page it sits 32 pixels lower left.
void CamerBasalWidget::openWebPage(InlineWebWidget*& page, const QString& title, const QString& url,
    void (CamerBasalWidget::*onClosed)(), const InlineWebWidget* other)
{
    // `page` refers to the caller's member, so the assignment below is what marks the window as
    // open. The url is used only on creation; an existing page is not loaded again.
    if (!page) {
        page = new InlineWebWidget(title, this);
        connect(page, &WebBaseWidget::closeWidget, this, onClosed);
        const QString loading = OvelaCameraApp::libraryFolder() + QStringLiteral("/Loading.htm");
        page->openPage(url, QString(), loading, true);
        page->showPage(true, false, false);
    }
    centreOnThis(page);
    // The shift starts from the freshly centred position, so repeated requests do not add up: a
    // page centred at (500, 300) lands at (468, 332) each time.
    if (other)
        page->move(page->pos() + QPoint(-32, 32));
    page->raise();
}

void CamerBasalWidget::onGroupChat()
{
    // The page opens in the user's own browser, outside this program: the
    // user is told where, or that no program could open it.
    const QString address = groupChatUrl();
    const bool opened = BasalWidget::openUrl(address);
    if (!m_groupChatTip)
        m_groupChatTip = new MessageTipWidget(this, 2);
    // The notice is built once and reused, so the texts of the previous request are cleared first.
    m_groupChatTip->clearTexts();
    // Cutting in the middle keeps the start and end of a long address readable within 200 pixels,
    // measured in the notice's own font.
    const QString shown = QFontMetrics(m_groupChatTip->font()).elidedText(address, Qt::ElideMiddle, 200);
    m_groupChatTip->setTexts(tr("Group chat"),
        opened ? tr("opens in your web browser") : tr("no web browser could open it"), shown, false);
    centreOnThis(m_groupChatTip);
    m_groupChatTip->showWindow();
}

void CamerBasalWidget::onOnlineServe()
{
    openWebPage(onlineServePage, tr("Online server"), onlineServiceUrl(), &CamerBasalWidget::onCloseOnlineServe,
        feedbackPage);
}
