/*
 * Builds the tabbed screen of six pages and passes requests and signals between them, the effect
 * store and the main screen. The constructor's order matters: frame, pages, menu and connections
 * come first, then the package check and the stored settings, which need the pages in place. Menu
 * button i shows stack page i, so the page order is shared by the menu texts and the fixed indexes
 * in the show calls. Without a media engine a plain widget keeps the Media place, m_mediaTab stays
 * null and calls meant for that page are skipped.
 */
#include "ui/panels/CameraSubMainScreen.h"

#include "ui/panels/CameraSubtitle.h"
#include "ui/panels/MediaTips.h"
#include "ui/panels/CameraVirtualBackground.h"
#include "ui/panels/EffectTab.h"
#include "ui/panels/HalvaneMediaPanelEngine.h"
#include "ui/panels/MediaScreenBinding.h"
#include "ui/panels/videosources.h"
#include "ui/panels/EffectPageTab.h"

#include "app/qtpost/qt_post.h"
#include "app/settings/SettingConfig.h"
#include "app/shell/OvelaCameraApp.h"
#include "ui/effects/store/EffectAdapter.h"
#include "ui/effects/store/UsedEffectSettings.h"
#include "ui/effects/store/effects_config.h"
#include "ui/mainscreen/PushDataStream.h"
#include "widgets/MenuButton.h"
#include "widgets/OVMenuAnimation.h"

#include <QStackedWidget>

CameraSubMainScreen::CameraSubMainScreen(QWidget* parent, Parts parts) : TabPanel(parent)
{
    setUpForm();

    // The pages read the catalogues as they are made; a refused one is told
    // once the screen shows.
    if (auto store = SettingConfig::instance().effectsConfig())
        store->setRefusalListener([this] {
            // Queued, so a refusal met while a page is still being made is told only from the
            // event loop, after the constructor is done.
            QMetaObject::invokeMethod(this, &CameraSubMainScreen::tellCatalogueRefused, Qt::QueuedConnection);
        });
    // A caller may bring its own effect tab and media engine through parts; the application's own
    // are used where it leaves them out.
    m_effectTab = parts.effectTab ? parts.effectTab(this) : new EffectPageTab(this);
    m_capture = new CameraScreenCapture(this, parts.captureControl);
    m_fantasy = new CameraVirtualBackground(this, parts.matEngine);
    m_subtitle = new CameraSubtitle(this);
    m_mediaEngine = parts.mediaEngine ? parts.mediaEngine
                                      : std::shared_ptr<MediaPanelEngine>(MediaScreenBinding::applicationEngine(this));
    if (m_mediaEngine) {
        // m_media is the page the stack holds in either case, while m_mediaTab is set only for the
        // real page and is what the forwarding methods test.
        m_mediaTab = new videosources(*m_mediaEngine, this);
        m_media = m_mediaTab;
    } else {
        m_media = new QWidget(this);
    }
    m_media->setObjectName(QStringLiteral("videosources"));
    m_live = new PushDataStream(this);
    // The order must match the texts in setUpMenu(): 0 Camera, 1 Capture, 2 Fantasy, 3 Text, 4
    // Media, 5 Live. showEffectTab(), showCaptureTab() and addMediaFile() also count on 0, 1 and
    // 4.
    for (QWidget* page : {static_cast<QWidget*>(m_effectTab), static_cast<QWidget*>(m_capture),
             static_cast<QWidget*>(m_fantasy), static_cast<QWidget*>(m_subtitle), m_media,
             static_cast<QWidget*>(m_live)})
        stackedWidget->addWidget(page);

    setUpMenu();
    connectPages();

    // An empty catalogueFile marks the whole set of places as not given, so any other place filled
    // in beside it is replaced too.
    if (parts.packagePlaces.catalogueFile.isEmpty())
        parts.packagePlaces = EffectPackageCheck::standardPlaces(
            OvelaCameraApp::serviceAddress("effect_server", "https://127.0.0.1"));
    if (!parts.post)
        parts.post = [](std::function<void()> handler) { qt_post::instance().post(std::move(handler)); };
    m_packageCheck = new EffectPackageCheck(parts.packagePlaces, parts.post, this);
    // Connected before the first checkLoadEffects() below, so that even an answer given at once
    // finds its receivers.
    connect(m_packageCheck, &EffectPackageCheck::finished, this, &CameraSubMainScreen::onPackageFinished);
    connect(m_packageCheck, &EffectPackageCheck::foreignItemsRefused, this, &CameraSubMainScreen::onPackageItemsRefused);
    connect(m_packageCheck, &EffectPackageCheck::catalogueRefused, this, &CameraSubMainScreen::tellCatalogueRefused);
    // Under an application object of another class the cast gives null, and the screen works
    // without this signal.
    if (auto* app = qobject_cast<OvelaCameraApp*>(qApp))
        connect(app, &OvelaCameraApp::effectCatalogueSetAside, this, &CameraSubMainScreen::checkLoadEffects);
    checkLoadEffects();

    // Comes after connectPages(), so any signal a page sends while taking its settings already has
    // its receiver. Without a store both pages still get settings, the default-made ones, and so
    // are set up on either path.
    if (auto store = SettingConfig::instance().effectsConfig()) {
        TextEffectSettings text;
        store->readTextEffectXml(text);
        m_subtitle->setTextEffect(text);
        UsedEffectSettings used;
        store->readUsedBackgroundXml(used.background);
        m_fantasy->restoreMatSettings(used.background);
    } else {
        m_subtitle->setTextEffect(TextEffectSettings());
        m_fantasy->restoreMatSettings(MatEffectSettings());
    }
}

CameraSubMainScreen::~CameraSubMainScreen()
{
    // The listener holds a pointer to this screen and the store can live longer, so it must be
    // taken off before the screen goes.
    if (auto store = SettingConfig::instance().effectsConfig())
        store->setRefusalListener({});
    // The Media page talks to its engine up to its end; it goes first.
    delete m_media;
    // Deleting the page took it out of its parent's children, so it is not deleted a second time.
    // Both pointers may have named it and are cleared together.
    m_media = nullptr;
    m_mediaTab = nullptr;
}

void CameraSubMainScreen::setUpForm()
{
    // A name the base class has already set is kept.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CameraSubMainScreen"));
    setEnabled(true);
    setFixedSize(460, 626);
    setWindowTitle(QStringLiteral("CameraSubMainScreen"));
    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // The pages fill what the menu band leaves: 46 + 580 = 626, the fixed height. A change to one
    // of the three numbers needs the others changed with it.
    stackedWidget->setGeometry(0, 46, 460, 580);
    // The pages' dark texts stand on a light ground under the screen's dark
    // menu band.
    QPalette pages = stackedWidget->palette();
    pages.setColor(QPalette::Window, QColor(245, 246, 248));
    stackedWidget->setPalette(pages);
    stackedWidget->setAutoFillBackground(true);
    menu_widget = new OVMenuAnimation(this);
    menu_widget->setObjectName(QStringLiteral("menu_widget"));
    menu_widget->setGeometry(5, 0, 450, 46);
    stackedWidget->setCurrentIndex(-1);
}

void CameraSubMainScreen::setUpMenu()
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(14);
    // The texts are marked under the context "QObject", so the loop below must look them up with
    // QObject::tr(); the class's own tr() would search under another context and miss the
    // translations.
    const char* texts[6] = {QT_TRANSLATE_NOOP("QObject", "Camera"), QT_TRANSLATE_NOOP("QObject", "Capture"),
        QT_TRANSLATE_NOOP("QObject", "Fantasy"), QT_TRANSLATE_NOOP("QObject", "Text"),
        QT_TRANSLATE_NOOP("QObject", "Media"), QT_TRANSLATE_NOOP("QObject", "Live")};
    for (int i = 0; i < 6; ++i) {
        m_buttons[i] = new MenuButton(menu_widget);
        m_buttons[i]->setText(QObject::tr(texts[i]));
    }
    connect(menu_widget, &OVMenuAnimation::buttonClicked, this, &CameraSubMainScreen::onMenuClicked);
    for (int i = 0; i < 6; ++i)
        menu_widget->addButton(m_buttons[i], i);
    menu_widget->m_hintMode = 0;
    menu_widget->setHintPictures(QStringLiteral(":/Resources/submainui_image/arrow.png"), QString());
    menu_widget->setTextStyle(QColor(186, 226, 246), QColor(252, 254, 255), font);
    menu_widget->m_step = 30;
    menu_widget->initMenu();
}

void CameraSubMainScreen::connectPages()
{
    // Changes from the Text and Fantasy pages go straight to the adapter of the effect tab, so all
    // three pages work on the same one. Most other connections pass a page's signal on as this
    // screen's own, which spares the main screen from knowing the pages.
    EffectAdapter* adapter = m_effectTab->adapter();
    connect(m_live, &PushDataStream::ePushStreamState, this, &CameraSubMainScreen::ePushStreamState);
    if (m_mediaTab) {
        connect(m_mediaTab, &videosources::eIsChangeVideoState, this, &CameraSubMainScreen::onSetChangeVidState);
        connect(m_mediaTab, &videosources::eResetPlaySetting, this, &CameraSubMainScreen::eResetPlaySetting);
        // Queued, unlike its neighbours: the signal goes on only once control is back in the event
        // loop, when the Media page's code that sent it has returned.
        connect(m_mediaTab, &videosources::eTakePhoto, this, &CameraSubMainScreen::eTakePhoto, Qt::QueuedConnection);
        connect(m_mediaTab, &videosources::eStartRecord, this, &CameraSubMainScreen::eStartRecord);
    }
    connect(m_subtitle, &CameraSubtitle::TextModiyEffect, adapter, &EffectAdapter::onTextModiyEffect);
    connect(m_subtitle, &CameraSubtitle::TextShow, adapter, &EffectAdapter::onTextShow);
    connect(m_fantasy, &CameraVirtualBackground::SimilarityModiyEffect, adapter,
        &EffectAdapter::onSimilarityModiyEffect);
    connect(m_fantasy, &CameraVirtualBackground::BlendModiyEffect, adapter, &EffectAdapter::onBlendModiyEffect);
    connect(m_fantasy, &CameraVirtualBackground::ReduceFlowModiyEffect, adapter,
        &EffectAdapter::onReduceFlowModiyEffect);
    connect(m_fantasy, &CameraVirtualBackground::eEdgeSmoothEffect, adapter, &EffectAdapter::onEdgeSmoothEffect);
    connect(m_fantasy, &CameraVirtualBackground::eDeleteEffect, adapter, &EffectAdapter::onDelEffectSlot);
    connect(m_fantasy, &CameraVirtualBackground::eAddEffectInfo, adapter, &EffectAdapter::onAddEffectSlot);
    connect(m_fantasy, &CameraVirtualBackground::eChangeCursorShape, this, &CameraSubMainScreen::eChangeCursorShape);
    connect(m_fantasy, &CameraVirtualBackground::eShowPlayTools, this, &CameraSubMainScreen::eShowPlayTools);
    // The Fantasy page and the effect tab can both ask for a refresh. They share one package
    // check, and onPackageFinished() gives its result to both, whichever of them asked.
    connect(m_fantasy, &CameraVirtualBackground::eRefreshDownloadEffect, this, &CameraSubMainScreen::checkLoadEffects);
    connect(m_fantasy, &CameraVirtualBackground::eShowVirbackUse, this, &CameraSubMainScreen::eShowVirbackUse);
    connect(m_effectTab, &EffectTab::eAddPendantNotifyUi, this, &CameraSubMainScreen::eAddPendantNotifyUi);
    connect(m_effectTab, &EffectTab::eDelPendantNotifyUi, this, &CameraSubMainScreen::eDelPendantNotifyUi);
    connect(m_effectTab, &EffectTab::eGetEffectPicture, this, &CameraSubMainScreen::eGetEffectPicture);
    connect(m_effectTab, &EffectTab::eRefreshDownloadEffect, this, &CameraSubMainScreen::checkLoadEffects);
}

void CameraSubMainScreen::onMenuClicked(MenuButton* button)
{
    // The place of the button in m_buttons is the index of its page; a button not found there
    // leaves the current page as it is.
    for (int i = 0; i < 6; ++i) {
        if (m_buttons[i] == button) {
            stackedWidget->setCurrentIndex(i);
            return;
        }
    }
}

void CameraSubMainScreen::onSetChangeVidState(bool playing)
{
    emit eChangeVidState(playing);
}

void CameraSubMainScreen::checkLoadEffects()
{
    m_packageCheck->check();
}

void CameraSubMainScreen::onPackageFinished(bool ok)
{
    m_fantasy->effectPackageLoaded(ok);
    m_effectTab->effectPackageLoaded(ok);
}

// The names stay in the log: the tip says what happened in the program's
// own words.
void CameraSubMainScreen::onPackageItemsRefused(const QStringList&)
{
    MediaTips::tell(this, m_packageTip, tr("Effects installed;"), tr("other files left out"));
}

// The log says why; the tip, that the effects shown are not the catalogue's.
void CameraSubMainScreen::tellCatalogueRefused()
{
    // A tip on a hidden screen would not be seen, so the flag keeps it for showEvent(). Several
    // refusals before the screen shows set the same flag and lead to one tip then.
    if (!isVisible()) {
        m_catalogueTipPending = true;
        return;
    }
    m_catalogueTipPending = false;
    MediaTips::tell(this, m_catalogueTip, tr("Effect catalogue refused;"), tr("it is damaged or too large"));
}

void CameraSubMainScreen::showEvent(QShowEvent* event)
{
    TabPanel::showEvent(event);
    // Queued so that the tip comes after the show is through and not in the middle of it.
    if (m_catalogueTipPending)
        QMetaObject::invokeMethod(this, &CameraSubMainScreen::tellCatalogueRefused, Qt::QueuedConnection);
}

void CameraSubMainScreen::setScreenCaptureChecked(bool checked)
{
    m_capture->setStartChecked(checked);
}

int CameraSubMainScreen::playAdjacentVideo(int direction)
{
    // With no Media page the answer is 0.
    return m_mediaTab ? m_mediaTab->playAdjacentVideo(direction) : 0;
}

void CameraSubMainScreen::setVideoPlayState(int state)
{
    if (m_mediaTab)
        m_mediaTab->setVideoPlayState(state);
}

void CameraSubMainScreen::currentCameraSelection(CameraChoice* out)
{
    m_effectTab->currentCameraSelection(out);
}

void CameraSubMainScreen::saveAll()
{
    // Each page writes its own settings. The Capture and Live pages are not asked here, and the
    // Media page only when it exists.
    m_effectTab->saveEffectLists();
    m_fantasy->saveMatSettings();
    m_subtitle->saveTextEffect();
    if (m_mediaTab)
        m_mediaTab->saveAll();
}

void CameraSubMainScreen::showCaptureTab()
{
    // The 1 is the number setUpMenu() gave the Capture button, equal to its page's index; a page
    // put in before it would shift both.
    menu_widget->clickButton(1);
}

void CameraSubMainScreen::showEffectTab()
{
    stackedWidget->setCurrentIndex(0);
    if (!isVisible())
        show();
}

void CameraSubMainScreen::clearPlayingVideo()
{
    if (m_mediaTab)
        m_mediaTab->clearPlayingVideo();
}

void CameraSubMainScreen::resetPicturePlay()
{
    if (m_mediaTab)
        m_mediaTab->resetPicturePlay();
}

void CameraSubMainScreen::addMediaFile(const QString& path, int kind)
{
    // The menu turns to Media, number 4, before the file is handed on, and does so even when there
    // is no Media page to take it.
    menu_widget->clickButton(4);
    if (m_mediaTab)
        m_mediaTab->addMediaFile(path, kind);
}

void CameraSubMainScreen::recordStopped()
{
    // Tells only that the recording stopped; the path of the file follows its own way, through
    // recordingFinished().
    if (m_mediaTab)
        m_mediaTab->recordStopped();
}

void CameraSubMainScreen::recordingFinished(const QString& path)
{
    if (m_mediaTab)
        m_mediaTab->recordingFinished(path);
}

void CameraSubMainScreen::setHorizontalMode(bool horizontal)
{
    if (m_mediaTab)
        m_mediaTab->setHorizontalMode(horizontal);
}

void CameraSubMainScreen::addEffectPicture(const QString& path)
{
    m_effectTab->addEffectPicture(path);
}

int CameraSubMainScreen::setCameraActive(bool active)
{
    return m_effectTab->setCameraActive(active);
}

void CameraSubMainScreen::stopVirtualBackgroundVideo()
{
    m_fantasy->stopBackgroundVideo();
}

void CameraSubMainScreen::resumeVirtualBackgroundVideo()
{
    m_fantasy->resumeBackgroundVideo();
}

void CameraSubMainScreen::pushResult(int result)
{
    // The Live page's ePushStreamState goes out through this screen, and a push result comes back
    // to the page here; the screen itself keeps neither.
    m_live->onPushResult(result);
}

void CameraSubMainScreen::movePendant(const PendantMoveInfo& info)
{
    m_effectTab->movePendant(info);
}
