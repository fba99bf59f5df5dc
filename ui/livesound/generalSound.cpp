/*
 * Draws one sound and keeps its play progress and the state of its file. The item has no play
 * clock of its own: its user calls setPlaying and then advancePlayTick every kTickMs, and
 * playVoiceEnd tells when the ticks have run out. A download sets state 2 and runs a timer for the
 * loading picture until onDownloadFinished sets state 0 or 1.
 */
#include "ui/livesound/generalSound.h"

#include "app/qtpost/qt_post.h"
#include "platform/netpull/HttpTools.h"
#include "ui/livesound/core/LiveLibrary.h"
#include "ui/livesound/core/SoundPaths.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>

generalSound::generalSound(QWidget* parent, bool keysEnabled, int key)
    : QWidget(parent)
    , m_key(key)
{
    setObjectName(QStringLiteral("generalSound"));
    resize(94, 30);
    setWindowTitle(tr("generalSound"));
    lbKeyBg = new QLabel(this);
    lbKeyBg->setGeometry(0, 0, 21, 20);
    lbKeyBg->setPixmap(QPixmap(QStringLiteral(":/Resources/Delegate/voice_hotkey.png")));
    keyLabel = new QLabel(this);
    keyLabel->setGeometry(2, 0, 16, 16);
    QFont font = keyLabel->font();
    font.setPointSize(9);
    keyLabel->setFont(font);
    keyLabel->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);"));
    keyLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (QLabel* label : {lbKeyBg, keyLabel})
        label->setTextFormat(Qt::PlainText);
    keyLabel->raise();
    setAcceptDrops(false);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    keyLabel->setText(QString::number(key));
    m_keysEnabled = keysEnabled;
    // The key's value is not looked at here, so code that makes an item with key -1 has to call
    // setKeyEnabled afterwards to hide the badge.
    lbKeyBg->setVisible(keysEnabled);
    keyLabel->setVisible(keysEnabled);
    m_mask.load(QStringLiteral(":/Resources/Delegate/voice_effect_mask.png"));
    m_background.load(QStringLiteral(":/Resources/Delegate/voice_effect_bg.png"));
    m_unloadedMask.load(QStringLiteral(":/Resources/Delegate/voice_unload_mask.png"));
    m_downloadIcons.load(QStringLiteral(":/Resources/Delegate/voice_download_icon.png"));
    m_loadingStrip.load(QStringLiteral(":/Resources/Delegate/voice_loading_img.png"));
}

generalSound::~generalSound() = default;

void generalSound::setSoundInfo(int key, const QString& name, int seconds, const QString& path, int downloadState)
{
    m_key = key;
    m_name = name;
    m_seconds = seconds;
    m_path = path;
    m_downloadState = downloadState;
    keyLabel->setText(QString::number(key));
    // The length in ticks of 20 ms: 3 seconds give 3 * 1000 / 20 = 150. A length of 0 gives 0
    // ticks, and paintEvent then draws no mask.
    m_maxTicks = seconds * 1000 / kTickMs;
}

void generalSound::getSoundInfo(SoundItemInfo& out) const
{
    out.key = m_key;
    out.seconds = m_seconds;
    out.path = m_path;
    out.name = m_name;
    out.downloadState = m_downloadState;
}

// Empties the item but keeps m_key, so an emptied quick slot can still tell which key the next
// sound dropped on it gets.
void generalSound::clearSound()
{
    m_name.clear();
    m_path.clear();
    if (m_playing) {
        // Reset before the signal, so a slot that asks isPlaying already sees a stopped sound.
        m_playing = false;
        emit playVoiceEnd(false);
    }
    m_tick = 0;
    m_maxTicks = 0;
    m_seconds = 0;
    update();
}

void generalSound::setKeyEnabled(bool enabled)
{
    m_keysEnabled = enabled;
    const bool shown = m_key >= 0 && enabled;
    lbKeyBg->setVisible(shown);
    keyLabel->setVisible(shown);
}

bool generalSound::keyBadgeShown() const
{
    // isHidden reads the label's own flag; isVisible would also be false while the window is not
    // shown.
    return !lbKeyBg->isHidden();
}

// Changes the number alone. Call setKeyEnabled afterwards, because that is where a negative key
// hides the badge.
void generalSound::setKey(int key)
{
    m_key = key;
    keyLabel->setText(QString::number(key));
}

void generalSound::setPlaying(bool playing, int tick)
{
    m_playing = playing;
    m_tick = tick;
    update();
}

void generalSound::advancePlayTick()
{
    // Tested before the increment: with m_maxTicks at 150 the tick climbs to 151 and the next call
    // ends the run.
    if (m_tick > m_maxTicks) {
        m_playing = false;
        m_tick = 0;
        emit playVoiceEnd(false);
        return;
    }
    ++m_tick;
    update();
}

void generalSound::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area(0, 0, kWidth, kHeight);
    painter.drawPixmap(0, 0, m_background);
    if (m_playing && m_maxTicks != 0) {
        // The left edge of the mask: at tick 75 of 150 it is 70 * 75 / 150 = 35, so the mask
        // covers x 35 to 69. From tick 150 on x is at least 70 and nothing is left to cover.
        const int x = kWidth * m_tick / m_maxTicks;
        if (x < kWidth)
            painter.drawTiledPixmap(QRect(QPoint(x, 0), QPoint(kWidth - 1, kHeight - 1)), m_mask);
    }
    painter.setPen(QColor(78, 90, 161));
    const QFontMetrics metrics(QApplication::font());
    painter.drawText(area, Qt::AlignCenter, metrics.elidedText(m_name, Qt::ElideRight, 60));
    if (m_downloadState == 2) {
        painter.drawPixmap(0, 0, m_unloadedMask);
        painter.drawPixmap(22, 5, m_loadingFrame);
    } else if (m_downloadState == 1 && hover != 1) {
        painter.drawPixmap(0, 0, m_unloadedMask);
        // The sheet is cut into three equal frames; the first is drawn for hover 0, the second for
        // hover 2.
        const int frameWidth = m_downloadIcons.width() / 3;
        painter.drawPixmap(
            26, 6, m_downloadIcons, hover == 2 ? frameWidth : 0, 0, frameWidth, m_downloadIcons.height());
    }
}

void generalSound::startDownload()
{
    if (m_path.isEmpty())
        return;
    // The target is the sound's own path, which the list named: it must be
    // a plain file in a group folder of the library.
    const std::optional<QString> url
        = SoundPaths::downloadUrl(LiveLibrary::serverAddress(), m_path, LiveLibrary::libraryFolder());
    if (!url) {
        m_downloadState = 1;
        update();
        return;
    }
    ov::http::tools::http_info request;
    request.kind = ov::http::tools::http_kind_download;
    request.urls.push_back(url->toStdString());
    request.folder = LiveLibrary::cacheFolder().toStdString();
    request.file = QString(m_path).replace(QLatin1Char('\\'), QLatin1Char('/')).toStdString();
    // The item may be gone when the reply comes (its group deleted, the
    // window closed): the completion finds it only while it lives.
    QPointer<generalSound> self(this);
    // The reply is passed on through qt_post, and self is tested inside the posted call, since the
    // item can go between the two.
    request.callback = [self](ov::http::tools::http_result result, ov::http::tools::http_body) {
        const int status = std::get<0>(result);
        qt_post::instance().post([self, status]() {
            if (self)
                self->onDownloadFinished(status);
        });
    };
    ov::http::tools::start();
    ov::http::client::start();
    unsigned id = 0;
    ov::http::tools::http_send(id, request);
    m_downloadState = 2;
    if (!m_animationTimer) {
        m_animationTimer = new QTimer(this);
        connect(m_animationTimer, &QTimer::timeout, this, &generalSound::onChangePixmap);
    }
    m_animationTimer->start(250);
}

void generalSound::onChangePixmap()
{
    ++m_frameIndex;
    if (m_frameIndex > 2)
        m_frameIndex = 0;
    // A strip 60 high gives bands of 20, so index 2 copies from y 40.
    const int band = m_loadingStrip.height() / 3;
    m_loadingFrame = m_loadingStrip.copy(0, band * m_frameIndex, m_loadingStrip.width(), band);
    update();
}

void generalSound::onDownloadFinished(int status)
{
    // Two values, 0 and 105, count as success; any other brings the download button back.
    m_downloadState = (status == 0 || status == 105) ? 0 : 1;
    m_frameIndex = 0;
    if (m_animationTimer) {
        m_animationTimer->stop();
        m_animationTimer->deleteLater();
        // Cleared at once, so the next startDownload makes a new timer instead of starting one
        // that is about to be deleted.
        m_animationTimer = nullptr;
    }
    update();
}
