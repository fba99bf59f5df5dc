/*
 * Gives the live-sound tests their one-time application setup, a bounded wait that keeps Qt events
 * flowing, and a builder for library lists in XML.
 */
#include "tests/ui/livesound/LiveSoundSupport.h"

#include "app/qtpost/qt_post.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QResource>

void ensureLiveSoundApp()
{
    // A static initialiser runs once per process, so each test may call this. The application
    // object comes first, before resources and the dispatcher.
    static const bool ready = [] {
        ensureWidgetApp();
        QResource::registerResource(QStringLiteral(VANTIRO_RCC));
        qt_post::instance().init();
        return true;
    }();
    (void)ready;
}

bool waitFor(const std::function<bool()>& done, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    // The condition is tested before the deadline, so a result from the last round of events still
    // counts.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

std::string liveListXml(const std::vector<std::pair<std::string, std::vector<FixtureSound>>>& groups)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LiveEffects>";
    for (const auto& [type, sounds] : groups) {
        xml += "<musics musicType=\"" + type + "\">";
        for (const FixtureSound& s : sounds) {
            // Animations get .swf files, other groups .mp3: "a" in "animate" becomes "a.swf".
            const std::string file = type == "animate" ? s.name + ".swf" : s.name + ".mp3";
            // Names go in unescaped, so fixtures must avoid XML special characters.
            xml += "<music><name>" + s.name + "</name><englishname>en-" + s.name + "</englishname><path>" + file
                + "</path><time>2</time><keyValue>" + std::to_string(s.key) + "</keyValue></music>";
        }
        xml += "</musics>";
    }
    return xml + "</LiveEffects>\n";
}
