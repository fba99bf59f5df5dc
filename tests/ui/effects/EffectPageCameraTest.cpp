#include "app/settings/source_config.h"
#include "src/base/SourceDataCallBack.h"
#include "src/capture/RealCamera.h"
#include "src/capture/VideoDevice.h"
#include "tests/support/ScreenTexts.h"
#include "tests/ui/effects/EffectPageFixture.h"
#include "ui/mainscreen/MessageTipWidget.h"
#include "ui/effects/RealCameraPanelDevice.h"
#include "widgets/OVButton.h"
#include "widgets/OVComboBox.h"

#include <QTest>
#include <QTranslator>
#include <boost/make_shared.hpp>

#include <cstdlib>

namespace {

// The cameras every test of this process sees (the device layer reads this
// once): one offers a size above full HD.
const bool kFakeCameras = [] {
    // Set while the globals are initialised, so before a test body lists the cameras. The final 1
    // replaces a value already in the environment.
    setenv("VANTIRO_V4L2_FAKE",
           "Front Cam=MJPG 2592x1944@30,MJPG 1920x1080@30,YUYV 1280x720@30;"
           "Back Cam=YUYV 640x480@30,YUYV 1280x720@30",
           1);
    // The value itself is of no interest; it gives the lambda a global to initialise, which is
    // what makes it run.
    return true;
}();

// Drops whatever the camera delivers; the tests look at the camera's state, not at its frames.
class NullSink : public SourceDataCallBack {
public:
    void onVideoSource(boost::shared_ptr<VideoData>&) override { }
    void onAudioSource(boost::shared_ptr<AudioData>&) override { }
};

// Enumerates the devices afresh and returns the id behind a friendly name, or an empty string when
// no camera has that name.
QString displayNameOf(const QString& friendly)
{
    std::vector<VideoDevice::DeviceMsg> devices;
    VideoDevice::EnumVideoDevice(devices);
    for (const auto& d : devices)
        if (QString::fromStdWString(d.friendlyName) == friendly)
            return QString::fromStdWString(d.displayName);
    return {};
}

// Adds a real camera to the page fixture. Members are destroyed in reverse order, so the device
// goes first, then the camera, and the sink last. hooks() and make() hide the base versions, and
// make() has to be repeated here so that it picks up the hooks() of this class.
struct CameraPageFixture : PageFixture {
    boost::shared_ptr<NullSink> sink = boost::make_shared<NullSink>();
    boost::shared_ptr<RealCamera> camera = boost::make_shared<RealCamera>();
    QStringList switches;
    QString front = displayNameOf(QStringLiteral("Front Cam"));
    QString back = displayNameOf(QStringLiteral("Back Cam"));

    CameraPageFixture()
    {
        // The camera gets a weak pointer only; the sink member is what keeps the receiver alive.
        boost::weak_ptr<SourceDataCallBack> weak(sink);
        camera->setDataCallback(weak);
    }
    ~CameraPageFixture() override
    {
        // The page goes first: its hooks hold the device, whose switch function writes to the
        // switches member and uses the camera.
        page.reset();
        camera->stopCamera();
    }

    // Sets cameraDevice before calling make(), because hooks() reads it while the page is being
    // built.
    VideoEffectWidget& makeWithCamera()
    {
        // The lambdas copy this pointer, so the camera lives at least as long as the device does.
        auto cam = camera;
        auto device = std::make_shared<RealCameraPanelDevice>(
            [cam] { return cam; },
            [cam, this](const QString& name) {
                // Logged before the camera is touched, so a test sees each request whether it
                // starts a capture or moves a running one.
                switches << name;
                std::wstring w = name.toStdWString();
                if (cam->isCaptureing())
                    cam->setCurrentDevice(w);
                else
                    cam->startCapture(w);
            });
        cameraDevice = device;
        return make();
    }

    VideoEffectWidget::Hooks hooks()
    {
        VideoEffectWidget::Hooks h = PageFixture::hooks();
        h.camera = cameraDevice;
        return h;
    }

    VideoEffectWidget& make()
    {
        // The new page is built before the assignment destroys the old one; a test that wants the
        // old page gone first calls page.reset().
        page = std::make_unique<VideoEffectWidget>(nullptr, hooks());
        return *page;
    }

    static void store(const CameraChoice& choice) { source_config().saveCameraSetting(choice); }
    static CameraChoice stored()
    {
        CameraChoice choice;
        source_config().loadCameraSetting(choice);
        return choice;
    }
    static QStringList items(QComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    // Asks the page for its present choice, whereas stored() reads what has been saved; the two
    // differ until the next save.
    CameraChoice selection() const
    {
        CameraChoice choice;
        page->cameraSelection(&choice);
        return choice;
    }

    std::shared_ptr<CameraPanelDevice> cameraDevice;
};

} // namespace

// Lets EXPECT_EQ compare choices by all four fields; a failure prints them through PrintTo, ending
// for example in "MJPG 1920*1080".
static bool operator==(const CameraChoice& a, const CameraChoice& b)
{
    return a.name == b.name && a.format == b.format && a.width == b.width && a.height == b.height;
}

static void PrintTo(const CameraChoice& c, std::ostream* os)
{
    *os << c.name.toStdString() << " " << c.format.toStdString() << " " << c.width << "*" << c.height;
}

using EffectPageCamera = CameraPageFixture;

TEST_F(EffectPageCamera, ListsCamerasInOrderAndFormatsUpToFullHd)
{
    // Without this check a missing fake camera would make the later comparisons work with an empty
    // id.
    ASSERT_FALSE(front.isEmpty());
    VideoEffectWidget& p = makeWithCamera();
    Ui_VideoEffectWidget& ui = p.form();
    EXPECT_EQ(items(ui.CamercomboBox), (QStringList {"Front Cam", "Back Cam"}));
    // The item shows the friendly name and carries the device's id as its data.
    EXPECT_EQ(ui.CamercomboBox->itemData(1, Qt::UserRole).toString(), back);
    EXPECT_EQ(ui.CamercomboBox->currentIndex(), 0);
    EXPECT_EQ(ui.FromcomboBox->count(), 0) << "the formats come from the event loop";

    // The format stays empty until the probe's result has come through the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !selection().format.isEmpty(); }, 30000));
    // Of the three modes of Front Cam, 2592x1944 is left out as larger than full HD, and YUYV is
    // listed as YUY2.
    EXPECT_EQ(items(ui.FromcomboBox), (QStringList {"MJPG 1920*1080", "YUY2 1280*720"}));
    EXPECT_EQ(ui.FromcomboBox->currentIndex(), 0);
    EXPECT_EQ(selection(), (CameraChoice {front, "MJPG", 1920, 1080}));
    EXPECT_FALSE(camera->isCaptureing()) << "probing starts no capture";
    EXPECT_TRUE(switches.isEmpty());

    // The choice reaches cameraSetting.xml with the next save and reads back.
    p.saveEffectLists();
    EXPECT_EQ(stored(), (CameraChoice {front, "MJPG", 1920, 1080}));

    // Another format.
    ui.FromcomboBox->setCurrentIndex(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return selection().format == "YUY2"; }, 30000));
    GUID subtype {};
    int index = -1;
    camera->getFormat(subtype, index);
    // The index counts within one subtype: 1280x720 is the second item in the box but Front Cam's
    // first YUYV mode, hence 0.
    EXPECT_EQ(index, 0);
    p.saveEffectLists();
    EXPECT_EQ(stored(), (CameraChoice {front, "YUY2", 1280, 720}));
}

TEST_F(EffectPageCamera, StoredChoiceIsShownAgain)
{
    store({back, "YUY2", 1280, 720});
    VideoEffectWidget& p = makeWithCamera();
    Ui_VideoEffectWidget& ui = p.form();
    EXPECT_EQ(ui.CamercomboBox->currentText(), "Back Cam");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.FromcomboBox->currentIndex() >= 0; }, 30000));
    // Let the queued format change run.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        GUID s {};
        int i = -1;
        camera->getFormat(s, i);
        // Back Cam has two YUYV sizes, and 1280x720 is the second, so index 1 shows that the
        // change has reached the camera.
        return i == 1;
    }));
    EXPECT_EQ(ui.FromcomboBox->currentText(), "YUY2 1280*720");
    EXPECT_EQ(selection(), (CameraChoice {back, "YUY2", 1280, 720}));
}

TEST_F(EffectPageCamera, UnpluggedCameraKeepsTheStoredChoiceUntilTheUserPicks)
{
    // An id that neither fake camera has, which stands for a device no longer plugged in.
    const CameraChoice gone {QStringLiteral("@device:pnp:/dev/video-gone"), "MJPG", 1280, 720};
    store(gone);
    VideoEffectWidget& p = makeWithCamera();
    Ui_VideoEffectWidget& ui = p.form();
    EXPECT_EQ(ui.CamercomboBox->count(), 2);
    EXPECT_EQ(ui.CamercomboBox->currentIndex(), -1);
    EXPECT_EQ(ui.FromcomboBox->count(), 0);

    // Saving with no camera current must write the old choice back, not an empty one.
    p.saveEffectLists();
    EXPECT_EQ(stored(), gone);
    EXPECT_EQ(selection(), gone);

    // The user picks a camera: that one is stored from now on. The stored
    // format is not offered by it, so its first item is taken.
    ui.CamercomboBox->setCurrentIndex(1);
    // The stored format was MJPG, so YUY2 here can only come from the newly picked camera.
    ASSERT_TRUE(QTest::qWaitFor([&] { return selection().format == "YUY2"; }, 30000));
    p.saveEffectLists();
    // Back Cam does offer 1280x720, but as YUY2 and not MJPG. Size alone is no match, so the first
    // item, 640x480, is taken.
    EXPECT_EQ(stored(), (CameraChoice {back, "YUY2", 640, 480}));
}

TEST_F(EffectPageCamera, RefreshRestartsTheCameraAndKeepsTheChoice)
{
    store({back, "YUY2", 1280, 720});
    VideoEffectWidget& p = makeWithCamera();
    Ui_VideoEffectWidget& ui = p.form();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.FromcomboBox->currentIndex() == 1; }, 30000));
    ASSERT_FALSE(camera->isCaptureing());

    QTest::mouseClick(ui.Updatabtn, Qt::LeftButton);
    // The first switch happens within the click; the second is waited for below.
    EXPECT_TRUE(camera->isCaptureing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return switches.size() == 2; }, 30000)) << switches.join(' ').toStdString();
    // Both switches name the same camera: a refresh must not move to the first one in the list.
    EXPECT_EQ(switches, (QStringList {back, back}));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        GUID s {};
        int i = -1;
        camera->getFormat(s, i);
        return i == 1;
    }));
    EXPECT_EQ(items(ui.FromcomboBox), (QStringList {"YUY2 640*480", "YUY2 1280*720"}));
    EXPECT_EQ(ui.FromcomboBox->currentText(), "YUY2 1280*720");
    EXPECT_TRUE(camera->isCaptureing());

    // Another camera while running: the capture moves first; its formats
    // keep the stored one when offered, here the first item otherwise.
    ui.CamercomboBox->setCurrentIndex(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return switches.size() == 3; }, 30000));
    // The log grows by one only, so changing the camera while it runs takes a single switch.
    EXPECT_EQ(switches.back(), front);
    ASSERT_TRUE(QTest::qWaitFor([&] { return selection().name == front; }, 30000));
    EXPECT_EQ(items(ui.FromcomboBox), (QStringList {"MJPG 1920*1080", "YUY2 1280*720"}));
    // Front Cam offers the stored YUY2 1280x720 as its second item, so that one is kept and not
    // the first, MJPG 1920x1080.
    EXPECT_EQ(ui.FromcomboBox->currentText(), "YUY2 1280*720");

    // With the camera running and both lists filled, opening the tab again
    // changes nothing.
    const QStringList before = items(ui.FromcomboBox);
    p.onInitCameraPageData();
    EXPECT_EQ(items(ui.FromcomboBox), before);
    EXPECT_EQ(ui.CamercomboBox->currentText(), "Front Cam");
}

TEST_F(EffectPageCamera, RunningCameraFillsBothListsWithoutSwitching)
{
    std::wstring running = front.toStdWString();
    // Started on the camera itself, not through the device, so the switch log stays empty unless
    // the page asks for a switch.
    camera->startCapture(running);
    ASSERT_TRUE(camera->isCaptureing());

    // The stored format is not offered: no format item is current.
    store({front, "RGB24", 800, 600});
    VideoEffectWidget& p = makeWithCamera();
    Ui_VideoEffectWidget& ui = p.form();
    EXPECT_EQ(ui.CamercomboBox->currentText(), "Front Cam");
    // Checked without waiting: with the camera running, the formats are listed by the time the
    // page is built.
    EXPECT_EQ(items(ui.FromcomboBox), (QStringList {"MJPG 1920*1080", "YUY2 1280*720"}));
    EXPECT_EQ(ui.FromcomboBox->currentIndex(), -1);
    EXPECT_TRUE(switches.isEmpty());
    // Although no format item is current, the page still reports the stored format and does not
    // lose it.
    EXPECT_EQ(selection(), (CameraChoice {front, "RGB24", 800, 600}));

    // A stored format the camera offers is current.
    page.reset();
    store({front, "YUY2", 1280, 720});
    VideoEffectWidget& again = makeWithCamera();
    EXPECT_EQ(again.form().FromcomboBox->currentText(), "YUY2 1280*720");
    EXPECT_TRUE(switches.isEmpty());
}

namespace {

// Cameras whose names a device reports with line breaks in them.
class NamedCameras : public CameraPanelDevice {
public:
    std::vector<Device> devices() override
    {
        return {{QStringLiteral("Desk\nCamera"), QStringLiteral("id-1")},
            {QStringLiteral("Studio\r\nCam <b>HD</b>"), QStringLiteral("id-2")},
            {QStringLiteral("Line\u2028Two\rThree\tFour"), QStringLiteral("id-3")}};
    }
    bool isCapturing() override { return false; }
    std::vector<CameraFormatList::Format> allFormats() override { return {}; }
    std::vector<CameraFormatList::Format> probe(const QString&) override { return {}; }
    void setFormat(const QString&, int) override { }
    void stopCamera() override { }
    void switchToCamera(const QString&) override { }
    void showPropertyWindow() override { }
};

} // namespace

// A device's name with line breaks shows on one line in Select Camera, each
// break as a space and markup as the characters it is; the choice still
// names the device.
TEST_F(EffectPageCamera, ACameraNameWithLineBreaksShowsOnOneLine)
{
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language);
        SettingConfig::instance().setLanguage(language);
        QTranslator catalogue;
        ASSERT_TRUE(catalogue.load(
            QLatin1String(language == 0 ? "ovelacamera_zh" : "ovelacamera_en"), QStringLiteral(VANTIRO_VERSION_DIR)));
        QCoreApplication::installTranslator(&catalogue);
        // Has to be set before make(), which hands it to the page through hooks().
        cameraDevice = std::make_shared<NamedCameras>();
        VideoEffectWidget& p = make();
        Ui_VideoEffectWidget& ui = p.form();
        // A carriage return and line feed together give one space, as do a lone carriage return,
        // the Unicode line separator and the tab.
        EXPECT_EQ(
            items(ui.CamercomboBox), (QStringList {"Desk Camera", "Studio Cam <b>HD</b>", "Line Two Three Four"}));
        ui.CamercomboBox->setCurrentIndex(1);
        EXPECT_EQ(ui.CamercomboBox->currentData(Qt::UserRole).toString(), "id-2");
        p.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p, 30000));
        saveScreenshot(
            ui.cameraSetting, language == 0 ? "camera-name-one-line-chinese" : "camera-name-one-line-english");
        // Removing a translator sends a language change to the widgets, so the page is destroyed
        // before that.
        page.reset();
        QCoreApplication::removeTranslator(&catalogue);
    }
}

namespace {

// A webcam that is on or off as the test says, and counts the times its
// settings window was asked for.
class SwitchedCamera : public NamedCameras {
public:
    bool isCapturing() override { return on; }
    void showPropertyWindow() override { ++settingsWindows; }
    bool on = false;
    int settingsWindows = 0;
};

} // namespace

// Quality opens the webcam's own settings, which exist only while it runs:
// with the camera off the page says, in the user's language, what Quality
// needs instead of doing nothing; with it on the settings open, no tip.
TEST_F(EffectPageCamera, QualityWithTheCameraOffSaysItNeedsTheCameraOn)
{
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language);
        SettingConfig::instance().setLanguage(language);
        const ScreenTexts texts(language);
        ASSERT_TRUE(texts.loaded());
        // Kept under its own type so the test can flip on and read the counter while the page
        // holds the same object as a plain camera device.
        auto device = std::make_shared<SwitchedCamera>();
        cameraDevice = device;
        VideoEffectWidget& p = make();
        p.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p, 30000));
        p.form().btnAdjust->click();
        EXPECT_EQ(device->settingsWindows, 0);
        MessageTipWidget* tip = p.qualityTip();
        ASSERT_NE(tip, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tip, 30000));
        EXPECT_FALSE(tip->text(1).isEmpty());
        EXPECT_FALSE(tip->text(2).isEmpty());
        // Empty lists mean that no text of the tip is cut off and none is in the other language.
        EXPECT_EQ(ScreenTexts::cut(tip), QStringList());
        EXPECT_EQ(ScreenTexts::otherLanguage(tip, language), QStringList());
        saveScreenshot(tip, language == 0 ? "quality-camera-off-chinese" : "quality-camera-off-english");
        tip->sureButton()->click();
        EXPECT_FALSE(tip->isVisible());

        device->on = true;
        p.form().btnAdjust->click();
        EXPECT_EQ(device->settingsWindows, 1);
        // The pointer from the first click is read again here, so the tip has to outlive being
        // closed.
        EXPECT_FALSE(tip->isVisible());
        page.reset();
    }
}
