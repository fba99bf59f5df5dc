/*
 * Polls the recorder after a stop, then ends sound capture and rendering once nothing finishes or
 * pushes any more; a renewed need for the sound cancels that.
 */
#include "ui/mainscreen/SoundCaptureEnd.h"

#include "app/shell/HalvaneInterface.h"
#include "src/audio/KalaOK.h"
#include "src/recorder/Record.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

namespace {

bool recording()
{
    const auto& record = HalvaneInterface::instance().record();
    return record && record->is_recording();
}

// A stopped recording's file, or a stopped push, still taking its last sound.
bool finishing()
{
    const auto& record = HalvaneInterface::instance().record();
    return record && (record->is_record_finishing() || record->is_rtmp_pusing());
}

void stopCapture()
{
    if (const auto& sound = HalvaneInterface::instance().kalaOK()) {
        sound->stopCapture();
        sound->stopRender();
    }
}

} // namespace

void SoundCaptureEnd::stopOnceTaken(QObject* context, std::function<bool()> wanted)
{
    auto* timer = new QTimer(context);
    timer->setInterval(kCheckMs);
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, since, wanted = std::move(wanted)] {
        // Tested before the time limit, so that a new recording or push keeps its sound even on
        // the last tick.
        if ((wanted && wanted()) || recording()) {
            timer->deleteLater();
            return;
        }
        // A recorder still finishing after 5950 ms gets another tick; from 6000 ms on the capture
        // ends regardless.
        if (finishing() && since->elapsed() < kLongestMs)
            return;
        timer->deleteLater();
        stopCapture();
    });
    timer->start();
}
