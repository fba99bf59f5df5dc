#include "ui/mainscreen/PushDataStream.h"

#include "app/settings/SettingConfig.h"
#include "app/shell/HalvaneInterface.h"
#include "app/shell/OvelaCameraApp.h"
#include "src/audio/KalaOK.h"
#include "src/pipeline/VideoDataProcess.h"
#include "src/recorder/Record.h"
#include "ui/mainscreen/MessageTipWidget.h"
#include "ui/mainscreen/core/ClockTexts.h"
#include "ui/mainscreen/core/PushSettings.h"
#include "widgets/OVButton.h"
#include "widgets/OVComboBox.h"
#include "widgets/OVLineEdit.h"

#include <QApplication>
#include <QIntValidator>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

namespace {

constexpr int kUsagePushStream = 2;

QLabel* makeLabel(QWidget* parent, const char* name, const QRect& geometry, const QString& style, const QString& text)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setStyleSheet(style);
    label->setText(text);
    return label;
}

} // namespace

PushDataStream::PushDataStream(QWidget* parent)
    : QWidget(parent)
{
    buildForm();
    durationTimer = new QTimer(this);
    durationTimer->setInterval(1000);
    connect(durationTimer, &QTimer::timeout, this, &PushDataStream::onUpdateTime);
    loadStoredValues();
    // Connected only now, so that loading the stored values writes nothing.
    connect(leCodeRate, &QLineEdit::textChanged, this, &PushDataStream::onSaveData);
    connect(leStreamUrl, &QLineEdit::textChanged, this, &PushDataStream::onSaveData);
    connect(cbxResolution, qOverload<int>(&QComboBox::currentIndexChanged), this, &PushDataStream::onSaveData);
    connect(btnStartPush, &QPushButton::clicked, this, &PushDataStream::onStartPushStream);
}

PushDataStream::~PushDataStream() = default;

void PushDataStream::buildForm()
{
    setObjectName(QStringLiteral("PushDataStream"));
    resize(460, 580);
    setWindowTitle(tr("PushDataStream"));
    const QString grey = QStringLiteral("color: rgb(144, 144, 144);");
    const QString dark = QStringLiteral("color: rgb(80,79,89);");

    lbPush = makeLabel(this, "lbPush", QRect(50, 50, 65, 16), dark, tr("Streaming"));
    lbLine = makeLabel(this, "lbLine", QRect(90, 57, 340, 1), QString(), QString());
    lbLine->setFixedSize(340, 1);
    lbLine->setPixmap(QPixmap(QStringLiteral(":/Resources/submainui_image/line.png")));

    lbCodeRate = makeLabel(this, "lbCodeRate", QRect(50, 105, 80, 16), grey, tr("BitRate(kb/s)"));
    leCodeRate = new OVLineEdit(this);
    leCodeRate->setObjectName(QStringLiteral("leCodeRate"));
    leCodeRate->setGeometry(150, 100, 260, 26);
    leCodeRate->setValidator(new QIntValidator(0, PushSettings::kMaxBitRate, leCodeRate));

    lbResolution = makeLabel(this, "lbResolution", QRect(50, 155, 80, 16), grey, tr("Resolution"));
    cbxResolution = new OVComboBox(this);
    cbxResolution->setObjectName(QStringLiteral("cbxResolution"));
    cbxResolution->setGeometry(150, 150, 260, 26);
    cbxResolution->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    cbxResolution->addItems(PushSettings::resolutions());

    lbStreamUrl = makeLabel(this, "lbStreamUrl", QRect(50, 205, 80, 16), grey, tr("URL"));
    leStreamUrl = new OVLineEdit(this);
    leStreamUrl->setObjectName(QStringLiteral("leStreamUrl"));
    leStreamUrl->setGeometry(150, 200, 260, 26);

    lbTime = makeLabel(this, "lbTime", QRect(50, 255, 80, 16), grey, tr("Duration"));
    lbTimeShow = makeLabel(this, "lbTimeShow", QRect(150, 255, 100, 16), dark, QStringLiteral("00:00:00"));
    QFont timeFont = lbTimeShow->font();
    timeFont.setPointSize(10);
    lbTimeShow->setFont(timeFont);

    btnStartPush = new OVButton(this);
    btnStartPush->setObjectName(QStringLiteral("btnStartPush"));
    btnStartPush->setGeometry(175, 380, 110, 40);
    btnStartPush->setCheckable(true);
    btnStartPush->setCursor(Qt::PointingHandCursor);
    btnStartPush->setButtonType(6);
    btnStartPush->setIconPixmap(SettingConfig::instance().language() != 0
            ? QStringLiteral(":/Resources/english_image/btnPushStream.png")
            : QStringLiteral(":/Resources/submainui_image/btnPushStream.png"));
}

void PushDataStream::loadStoredValues()
{
    PushStreamConfig config;
    SettingConfig::instance().pushStreamConfig(config);
    leCodeRate->setText(QString::number(config.codeRate));
    cbxResolution->setCurrentIndex(
        config.resolution >= 0 && config.resolution < cbxResolution->count() ? config.resolution : -1);
    leStreamUrl->setText(config.streamUrl);
}

void PushDataStream::onSaveData()
{
    PushStreamConfig config;
    config.codeRate = leCodeRate->text().toInt();
    config.resolution = cbxResolution->currentIndex();
    config.streamUrl = leStreamUrl->text();
    SettingConfig::instance().setPushStreamConfig(config);
}

void PushDataStream::onStartPushStream()
{
    if (btnStartPush->isChecked())
        startPush();
    else
        stopPush();
}

void PushDataStream::startPush()
{
    // An empty or zero bit rate would reach the encoder as no rate at all:
    // nothing starts, and the user is told the range.
    const std::optional<int> bitRate = PushSettings::bitRate(leCodeRate->text());
    if (!bitRate) {
        btnStartPush->setChecked(false);
        showFailTip(tr("bit rate must be %1 to %2 kb/s").arg(PushSettings::kMinBitRate).arg(PushSettings::kMaxBitRate));
        return;
    }
    // Without an address there is nowhere to push to: nothing starts, and
    // the user is asked for one.
    if (leStreamUrl->text().trimmed().isEmpty()) {
        btnStartPush->setChecked(false);
        showFailTip(tr("please enter the push url"));
        leStreamUrl->setFocus();
        return;
    }
    emit ePushStreamState(true);
    QSize size = PushSettings::parseResolution(cbxResolution->currentText());
    // The recorder drops the blanks at the address's ends (one pasted from a
    // page often has them) and refuses one left in front of its path, for
    // an address from the settings file or another caller as for this one.
    const QString address = leStreamUrl->text();

    HalvaneInterface& engine = HalvaneInterface::instance();
    const auto& record = engine.record();
    if (const auto& pipeline = engine.videoDataProcess()) {
        pipeline->setRtmpResolution(size.width(), size.height());
        pipeline->useRtmpResolution(true);
    }
    if (record) {
        record->setRtmpUrl(address.toUtf8().toStdString());
        record->start_rtmp_push(size, *bitRate);
    }
    setInputsEnabled(false);
}

void PushDataStream::stopPush()
{
    HalvaneInterface& engine = HalvaneInterface::instance();
    const auto& record = engine.record();
    if (record)
        record->stop_rtmp_push();
    const bool recording = record && record->is_recording();
    // A recording under way encodes at the push's size (the recorder took it
    // for both): its pictures stay at that size until it ends, or they would
    // shrink into its frame with bars all round. The main screen returns to
    // the clients' size when the recording stops.
    if (const auto& pipeline = engine.videoDataProcess(); pipeline && !recording)
        pipeline->useRtmpResolution(false);
    durationTimer->stop();
    pushSeconds = 0;
    lbTimeShow->setText(QStringLiteral("00:00:00"));
    emit ePushStreamState(false);
    setInputsEnabled(true);
}

void PushDataStream::setInputsEnabled(bool enabled)
{
    leCodeRate->setEnabled(enabled);
    leStreamUrl->setEnabled(enabled);
    cbxResolution->setEnabled(enabled);
}

void PushDataStream::onPushResult(int result)
{
    switch (result) {
    case 0:
        if (auto* app = qobject_cast<OvelaCameraApp*>(QCoreApplication::instance()))
            app->sendUsageEvent(kUsagePushStream, QStringLiteral("pushstream"));
        // A start the user already took back reports too: the idle page
        // keeps its clock at zero.
        if (btnStartPush->isChecked())
            durationTimer->start();
        break;
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        // A failure that crossed the user's own stop is none to them: the
        // idle page stays as the stop left it.
        if (!btnStartPush->isChecked())
            break;
        btnStartPush->click();
        showFailTip(result == 3 ? tr("push stream failed, server login is not supported")
                : result == 4   ? tr("push stream failed, the server's certificate is not trusted")
                : result == 5   ? tr("push stream failed, the url is longer than %1 bytes")
                                    .arg(Record::kMaxAddressLength)
                : result == 6   ? tr("push stream failed, the server refused the stream key")
                : result == 7   ? tr("push stream failed, a url with a login is not supported")
                : result == 8   ? tr("push stream failed, the url's server part has a space")
                : result == 9   ? tr("push stream failed, IPv6 addresses are not supported")
                                : tr("push stream failed, please check url"));
        break;
    case 2:
        if (btnStartPush->isChecked())
            btnStartPush->click();
        break;
    default:
        break;
    }
}

void PushDataStream::showFailTip(const QString& text)
{
    if (!failTip)
        failTip = new MessageTipWidget(this, 2);
    // "Streaming failed" on the first line and the reason on the second, as
    // the program's other two-line tips: one line would take a smaller font
    // for the longer reasons.
    QString title;
    QString reason = text;
    for (const QString& mark : {QStringLiteral(". "), QStringLiteral("，")}) {
        const int at = text.indexOf(mark);
        if (at > 0) {
            title = text.left(at);
            reason = text.mid(at + mark.size()).trimmed();
            while (reason.endsWith(QLatin1Char('.')) || reason.endsWith(QChar(0x3002)))
                reason.chop(1);
            break;
        }
    }
    failTip->setTexts(title, reason, QString(), false);
    const QPoint local(width() / 2 - failTip->width() / 2, height() / 2 - failTip->height() / 2);
    failTip->move(mapToGlobal(local));
    failTip->showWindow();
}

void PushDataStream::onUpdateTime()
{
    ++pushSeconds;
    lbTimeShow->setText(ClockTexts::elapsedText(pushSeconds));
}
