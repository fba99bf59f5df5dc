#include "ui/mainscreen/PushDataStream.h"

#include "app/settings/SettingConfig.h"
#include "app/shell/HalvaneInterface.h"
#include "src/recorder/Record.h"
#include "tests/support/FreshSettings.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/NumberedMedia.h"
#include "tests/support/HeldPort.h"
#include "tests/support/HostileRtmpServer.h"
#include "tests/support/RtmpTestServer.h"
#include "tests/support/ScreenTexts.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/support/WidgetTestApp.h"
#include "ui/mainscreen/MessageTipWidget.h"
#include "widgets/OVButton.h"
#include "widgets/OVComboBox.h"
#include "widgets/OVLineEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFps = 30;

// Hands the recorder's push events to the page on the GUI thread, the way
// the main screen does.
void bridgeEvents(Record& record, PushDataStream* page, std::vector<int>* delivered = nullptr)
{
    QPointer<PushDataStream> guard(page);
    record.set_event_callback([guard, delivered](Record::record_event event, boost::any payload) {
        const int* reason = boost::any_cast<int>(&payload);
        const int failure = !reason               ? 1
            : *reason == Record::kLoginAsked      ? 3
            : *reason == Record::kNotTrusted      ? 4
            : *reason == Record::kAddressTooLong  ? 5
            : *reason == Record::kStreamRefused   ? 6
            : *reason == Record::kAddressHasLogin ? 7
            : *reason == Record::kAddressHasBlank ? 8
            : *reason == Record::kAddressIsIpv6   ? 9
                                                  : 1;
        const int result = event == Record::rtmp_connected ? 0
            : event == Record::rtmp_connect_failed         ? failure
            : event == Record::rtmp_send_failed            ? 2
                                                           : -1;
        QMetaObject::invokeMethod(
            qApp,
            [guard, result, delivered] {
                if (guard)
                    guard->onPushResult(result);
                if (delivered)
                    delivered->push_back(result);
            },
            Qt::QueuedConnection);
    });
}

// 1280 x 720 noise at 30 frames a second into the recorder: noise needs the
// whole bit rate, so the stream's rate shows the encoder's setting.
class NoiseFeeder {
public:
    explicit NoiseFeeder(Record& record)
        : thread_([this, record]() mutable {
            std::uint32_t seed = 2463534242u;
            auto next = std::chrono::steady_clock::now();
            while (!stop_) {
                QImage frame(kWidth, kHeight, QImage::Format_ARGB32);
                auto* words = reinterpret_cast<std::uint32_t*>(frame.bits());
                for (qsizetype i = 0, n = frame.sizeInBytes() / 4; i < n; ++i) {
                    seed ^= seed << 13;
                    seed ^= seed >> 17;
                    seed ^= seed << 5;
                    words[i] = seed | 0xff000000u;
                }
                record.add_video_data(frame);
                next += std::chrono::milliseconds(1000 / kFps);
                std::this_thread::sleep_until(next); // the frame clock, not a wait for an outcome
            }
        })
    {
    }
    ~NoiseFeeder()
    {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_ {false};
    std::thread thread_;
};

class PushDataStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureWidgetApp();
        freshSettings();
        record = boost::make_shared<Record>();
        HalvaneInterface::instance().record() = record;
    }
    void TearDown() override
    {
        if (record) {
            record->set_event_callback({});
            record->stop_rtmp_push();
            record->stop_record();
        }
        HalvaneInterface::instance().record().reset();
    }

    static QFileDevice::Permissions settingsMode()
    {
        return QFile::permissions(SettingConfig::settingFilePath())
            & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
                | QFileDevice::ExeOther);
    }

    TempXdgEnv env;
    boost::shared_ptr<Record> record;
};

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

TEST_F(PushDataStreamTest, FreshSettingsShowDefaultsAndEveryChangeIsSavedOwnerOnly)
{
    PushDataStream page;
    EXPECT_EQ(page.resolutionBox()->count(), 14);
    EXPECT_EQ(page.codeRateEdit()->text(), "2500");
    EXPECT_EQ(page.resolutionBox()->currentText(), "640*480");
    EXPECT_EQ(page.streamUrlEdit()->text(), "");
    EXPECT_EQ(page.timeLabel()->text(), "00:00:00");
    EXPECT_FALSE(QFile::exists(SettingConfig::settingFilePath())) << "loading wrote the settings";

    page.streamUrlEdit()->setText("rtmp://127.0.0.1/live/secret");
    page.resolutionBox()->setCurrentIndex(11);
    page.codeRateEdit()->setText("750");
    PushStreamConfig stored;
    SettingConfig::instance().pushStreamConfig(stored);
    EXPECT_EQ(stored.streamUrl, "rtmp://127.0.0.1/live/secret");
    EXPECT_EQ(stored.resolution, 11);
    EXPECT_EQ(stored.codeRate, 750);
    EXPECT_EQ(settingsMode(), kOwnerOnly);
    // Another owner of the file writes it later: it stays the owner's.
    SettingConfig::instance().setFrameRate(1);
    EXPECT_EQ(settingsMode(), kOwnerOnly);

    PushDataStream again;
    EXPECT_EQ(again.resolutionBox()->currentText(), "1080*1920");
    EXPECT_EQ(again.codeRateEdit()->text(), "750");
}

TEST_F(PushDataStreamTest, PushToALocalServerRunsTheClockAndLeavesTheRecordingRunning)
{
    RtmpTestServer server(env.root() + "/nginx");
    ASSERT_TRUE(server.ready());
    LogCapture log;
    const std::string key = "live-key-4711";

    PushDataStream page;
    bridgeEvents(*record, &page);
    QSignalSpy states(&page, &PushDataStream::ePushStreamState);
    page.codeRateEdit()->setText("500");
    page.resolutionBox()->setCurrentText("1280*720");
    page.streamUrlEdit()->setText(QString::fromStdString(server.url(key)));

    NoiseFeeder feeder(*record);
    // A recording runs before the push and must outlive its start and stop.
    const QString file = QString::fromStdString(env.root()) + "/during-push.mp4";
    record->set_record_file_path(file.toStdString());
    QSize recordSize(kWidth, kHeight);
    record->start_record(recordSize);
    ASSERT_TRUE(record->is_recording());

    page.startButton()->click();
    ASSERT_EQ(states.size(), 1);
    EXPECT_TRUE(states[0][0].toBool());
    EXPECT_FALSE(page.codeRateEdit()->isEnabled());
    EXPECT_FALSE(page.resolutionBox()->isEnabled());
    EXPECT_FALSE(page.streamUrlEdit()->isEnabled());

    ASSERT_TRUE(QTest::qWaitFor([&] { return page.timer()->isActive(); }, 10000)) << "no result 0";
    EXPECT_TRUE(record->is_rtmp_pusing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.timeLabel()->text() == "00:00:03"; }, 30000));
    EXPECT_EQ(page.tip(), nullptr);

    page.startButton()->click();
    ASSERT_EQ(states.size(), 2);
    EXPECT_FALSE(states[1][0].toBool());
    EXPECT_FALSE(page.timer()->isActive());
    EXPECT_EQ(page.timeLabel()->text(), "00:00:00");
    EXPECT_TRUE(page.codeRateEdit()->isEnabled());
    EXPECT_TRUE(page.streamUrlEdit()->isEnabled());
    EXPECT_TRUE(record->is_recording()) << "the push's stop ended the recording";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !record->is_rtmp_pusing(); }, 30000));
    record->stop_record();

    const MediaProbe recorded = probeMedia(file.toStdString(), "v:0");
    EXPECT_EQ(recorded.codecs, std::vector<std::string> {"h264"});
    // The server closes its file when the stream ends.
    MediaProbe pushed;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            pushed = probeMedia(server.recording(key), "v:0");
            return pushed.hasCodec("h264") && pushed.seconds > 2.0;
        },
        10000));
    EXPECT_EQ(pushed.width, kWidth);
    EXPECT_EQ(pushed.height, kHeight);
    // 500 kb/s typed is 500 kb/s sent: far below the sixteenfold rate an
    // encoder taking another unit would give noise. The rate is the
    // encoder's for 30 pictures a second; a busy machine that feeds or
    // encodes fewer sends fewer, so the bytes are counted per picture sent.
    const int pictures = int(decodeMedia(server.recording(key)).pictures.size());
    ASSERT_GT(pictures, 0);
    const double kbps = pushed.bytes * 8 / 1000 / (double(pictures) / kFps);
    EXPECT_LT(kbps, 1500) << kbps << " over " << pictures << " pictures";
    EXPECT_GT(kbps, 150) << kbps << " over " << pictures << " pictures";

    for (const auto& line : log.lines())
        EXPECT_EQ(line.find(key), std::string::npos) << line;
    EXPECT_EQ(settingsMode(), kOwnerOnly);
}

TEST_F(PushDataStreamTest, AClosedPortGivesResultOneAndTheTipEachTime)
{
    LogCapture log;
    const HeldPort closed;
    ASSERT_NE(closed.port(), 0);
    const QString address = QStringLiteral("rtmp://127.0.0.1:%1/live/hidden-key-99").arg(closed.port());

    PushDataStream page;
    bridgeEvents(*record, &page);
    QSignalSpy states(&page, &PushDataStream::ePushStreamState);
    page.streamUrlEdit()->setText(address);
    page.show();

    MessageTipWidget* firstTip = nullptr;
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        page.startButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page.startButton()->isChecked(); }, 10000)) << "no result 1";
        ASSERT_NE(page.tip(), nullptr);
        EXPECT_TRUE(page.tip()->isVisible());
        EXPECT_EQ(page.tip()->text(1), "push stream failed, please check url");
        EXPECT_TRUE(page.tip()->text(0).isEmpty());
        if (!firstTip)
            firstTip = page.tip();
        EXPECT_EQ(page.tip(), firstTip) << "a second tip window";
        EXPECT_FALSE(page.timer()->isActive());
        EXPECT_EQ(page.timeLabel()->text(), "00:00:00");
        EXPECT_TRUE(page.codeRateEdit()->isEnabled());
        page.tip()->hide();
    }
    ASSERT_EQ(states.size(), 4);
    EXPECT_TRUE(states[0][0].toBool());
    EXPECT_FALSE(states[1][0].toBool());
    saveScreenshot(&page, "push-page-failed");
    for (const auto& line : log.lines())
        EXPECT_EQ(line.find("hidden-key-99"), std::string::npos) << line;
    EXPECT_EQ(settingsMode(), kOwnerOnly);
}

// A push refused for a reason it can name: the page goes idle and its tip
// says why, in the user's language, not that the address is wrong. A server
// that asks for a login, one that refuses the stream key (at once, not at
// the connect's bound), an address longer than the push takes (counted as
// the tip counts, in bytes: 108 characters, most of them Chinese, are 268), one
// with a login in front of its host, one with a blank in front of its path,
// an IPv6 address.
TEST_F(PushDataStreamTest, AFailureThePushCanNameIsSaidSo)
{
    HostileRtmpServer login(HostileRtmpServer::Script::AskForCredentials);
    HostileRtmpServer refusing(HostileRtmpServer::Script::RefuseStreamName);
    ASSERT_TRUE(login.listening() && refusing.listening());
    const struct {
        const char* what;
        std::string url;
        QString tip;
        QString chineseTip;
    } cases[] = {
        {"login", login.url(), "Server login is not supported", QStringLiteral("不支持服务器要求的登录")},
        {"stream-key-refused", refusing.url(), "The server refused the stream key",
            QStringLiteral("服务器拒绝了推流密钥")},
        {"address-too-long", refusing.url(std::string(300, 'k')), "The URL is over 255 bytes",
            QStringLiteral("推流地址超过 255 字节")},
        {"address-too-long-in-chinese", refusing.url(QString(80, QChar(0x5bc6)).toStdString()),
            "The URL is over 255 bytes", QStringLiteral("推流地址超过 255 字节")},
        {"address-with-login", "rtmp://user:secret@127.0.0.1:" + std::to_string(refusing.port()) + "/live/key",
            "URLs with a login are not supported", QStringLiteral("不支持带登录信息的推流地址")},
        {"address-with-a-blank", "rtmp://127.0.0.2 :secret@127.0.0.1:" + std::to_string(refusing.port()) + "/live/key",
            "A space in the URL's server part", QStringLiteral("推流地址的服务器部分有空格")},
        {"ipv6-address", "rtmp://[::1]:" + std::to_string(refusing.port()) + "/live/key",
            "IPv6 addresses are not supported", QStringLiteral("不支持 IPv6 地址")},
    };
    for (const int language : {0, 1}) {
        SettingConfig::instance().setLanguage(language);
        const ScreenTexts texts(language);
        ASSERT_TRUE(texts.loaded());
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (language == 0 ? " in Chinese" : " in English"));
            PushDataStream page;
            bridgeEvents(*record, &page);
            page.streamUrlEdit()->setText(QString::fromStdString(c.url));
            page.show();
            page.startButton()->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !page.startButton()->isChecked(); }, 10000)) << "no result";
            ASSERT_NE(page.tip(), nullptr);
            EXPECT_TRUE(page.tip()->isVisible());
            // "Streaming failed" above the reason, each at the tip's own font.
            EXPECT_EQ(page.tip()->text(0), language == 0 ? QStringLiteral("推流失败") : QStringLiteral("Streaming failed"));
            EXPECT_EQ(page.tip()->text(1), language == 0 ? c.chineseTip : c.tip);
            EXPECT_EQ(page.tip()->findChild<QLabel*>(QStringLiteral("lbText_2"))->font().pixelSize(),
                page.tip()->findChild<QLabel*>(QStringLiteral("lbText_1"))->font().pixelSize());
            EXPECT_EQ(ScreenTexts::cut(page.tip()), QStringList());
            saveScreenshot(page.tip(), (std::string("push-failed-") + c.what + (language == 0 ? "-chinese" : "-english")).c_str());
            EXPECT_FALSE(page.timer()->isActive());
            EXPECT_TRUE(page.streamUrlEdit()->isEnabled());
            page.tip()->hide();
        }
    }
}

TEST_F(PushDataStreamTest, ABitRateOutsideTheRangeOrNoAddressStartsNothing)
{
    PushDataStream page;
    bridgeEvents(*record, &page);
    QSignalSpy states(&page, &PushDataStream::ePushStreamState);
    const struct {
        const char* rate;
        const char* url;
        const char* tip;
    } cases[] = {
        {"", "rtmp://127.0.0.1:1/live/x", "bit rate must be 1 to 10000 kb/s"},
        {"0", "rtmp://127.0.0.1:1/live/x", "bit rate must be 1 to 10000 kb/s"},
        {"100", "", "please enter the push url"},
        {"100", "   ", "please enter the push url"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rate) + " " + c.url);
        page.codeRateEdit()->setText(c.rate);
        page.streamUrlEdit()->setText(c.url);
        page.startButton()->click();
        EXPECT_FALSE(page.startButton()->isChecked());
        EXPECT_TRUE(page.codeRateEdit()->isEnabled());
        EXPECT_TRUE(page.streamUrlEdit()->isEnabled());
        ASSERT_NE(page.tip(), nullptr);
        EXPECT_TRUE(page.tip()->isVisible());
        EXPECT_EQ(page.tip()->text(1), c.tip);
        EXPECT_FALSE(record->is_rtmp_pusing());
    }
    EXPECT_EQ(states.size(), 0);
}

TEST_F(PushDataStreamTest, StartAndStopBeforeAnyResultEndIdle)
{
    const HeldPort closed;
    PushDataStream page;
    bridgeEvents(*record, &page);
    page.streamUrlEdit()->setText(QStringLiteral("rtmp://127.0.0.1:%1/live/x").arg(closed.port()));
    page.startButton()->click();
    page.startButton()->click();
    EXPECT_FALSE(page.startButton()->isChecked());
    EXPECT_FALSE(page.timer()->isActive());
    EXPECT_EQ(page.timeLabel()->text(), "00:00:00");
    EXPECT_TRUE(page.resolutionBox()->isEnabled());
    // A result that crossed the stop finds the page idle, and leaves it so:
    // the user stopped the push, so no tip says it failed.
    for (int late : {1, 3, 0}) {
        SCOPED_TRACE(late);
        page.onPushResult(late);
        EXPECT_FALSE(page.startButton()->isChecked());
        EXPECT_FALSE(page.timer()->isActive());
        EXPECT_EQ(page.tip(), nullptr);
    }
}

// While a push runs, none of its settings invites a change: the resolution
// box is greyed as the bit rate and the address are, and looks as before
// once the push ends.
TEST_F(PushDataStreamTest, WhileAPushRunsTheResolutionLooksAsDisabledAsTheOtherSettings)
{
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language);
        SettingConfig::instance().setLanguage(language);
        const ScreenTexts texts(language);
        ASSERT_TRUE(texts.loaded());
        const HeldPort closed;
        PushDataStream page;
        page.streamUrlEdit()->setText(QStringLiteral("rtmp://127.0.0.1:%1/live/x").arg(closed.port()));
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, 30000));
        OVComboBox* box = page.resolutionBox();
        // A point of the box's body between its text and its arrow.
        const QPoint body(box->width() - 60, box->height() / 2);
        const QImage idle = box->grab().toImage();
        page.startButton()->click();
        ASSERT_FALSE(box->isEnabled());
        const QImage pushing = box->grab().toImage();
        saveScreenshot(&page, language == 0 ? "live-pushing-chinese" : "live-pushing-english");
        EXPECT_LT(qGray(pushing.pixel(body)), qGray(idle.pixel(body)) - 10) << "the box's body is not greyed";
        page.startButton()->click();
        EXPECT_EQ(box->grab().toImage(), idle);
        EXPECT_EQ(ScreenTexts::cut(&page), QStringList());
    }
}

TEST_F(PushDataStreamTest, AStartTakenBackBeforeTheServerAnswersLeavesTheClockAtZero)
{
    RtmpTestServer server(env.root() + "/nginx");
    ASSERT_TRUE(server.ready());
    PushDataStream page;
    std::vector<int> delivered;
    bridgeEvents(*record, &page, &delivered);
    page.streamUrlEdit()->setText(QString::fromStdString(server.url("taken-back")));
    page.startButton()->click();
    page.startButton()->click();
    // The recorder's end waits for its connect: whatever the push reports
    // is on its way to the page by then.
    HalvaneInterface::instance().record().reset();
    record.reset();
    QCoreApplication::sendPostedEvents();
    // The stop ended the connect first (nothing to tell), or the server took
    // the stream just before: never a failure.
    EXPECT_TRUE(delivered.empty() || delivered == std::vector<int>({0})) << delivered.front();
    EXPECT_EQ(page.tip(), nullptr);
    EXPECT_FALSE(page.startButton()->isChecked());
    EXPECT_FALSE(page.timer()->isActive());
    EXPECT_EQ(page.timeLabel()->text(), "00:00:00");
}
