/*
 * Tests the usage report at two levels. The first tests call UsageReport directly with fixed facts
 * and a fixed time, so the expected JSON fields and timestamps can be written out in full. The
 * later ones drive UsageSender over loopback, either against a server that records each request or
 * against one that accepts connections and stays mute. Reports travel on threads of their own, so
 * a test has to wait on the ticket or destroy the sender before it looks at what arrived.
 */
#include "app/stats/UsageReport.h"
#include "app/stats/UsageSender.h"

#include "tests/platform/netpull/LoopbackHttpServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// All five values differ, so a document that swaps two of the facts fails the field checks.
const UsageFacts kFacts {QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"), QStringLiteral("203.0.113.9"),
    QStringLiteral("123"), QStringLiteral("1.0.0.0"), QStringLiteral("1.0.0.1")};

// The 250 ms make the timestamp carry a fraction, and the date gives the index name in the sender
// tests.
const QDateTime kNoon(QDate(2026, 3, 5), QTime(12, 30, 15, 250));

// A parse error is reported but does not stop the test: the caller then gets an empty object, and
// its own field checks fail too.
QJsonObject parse(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << body.toStdString();
    return document.object();
}

// A server that takes connections but never answers.
class SilentServer {
public:
    // Port 0 lets the kernel pick a free port, so getsockname has to follow bind to learn which
    // one it was. There is no accept call: the kernel completes the handshake for connections
    // waiting in the backlog, so a client connects, sends its request and then waits for a reply.
    SilentServer()
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_fd, 16);
        socklen_t size = sizeof address;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() { close(m_fd); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }

private:
    int m_fd = -1;
    int m_port = 0;
};

} // namespace

TEST(UsageReport, EveryEventTypeGivesItsDocument)
{
    struct Case {
        int type;
        const char* userType;
        const char* extraKey; // null: none
    };
    // Quotes, a line break and a backslash all need escaping in JSON, so the text survives parsing
    // only if the document escapes it.
    const QString text = QStringLiteral("say \"hi\"\nand\\bye");
    // The text ends up in one of three places: after a colon in user_type (3, 5, 6, 7), under a
    // key of its own (2, 12), or nowhere.
    const Case cases[] = {
        {0, "start_vantiro", nullptr},
        {1, "quit_vantiro", nullptr},
        {2, "appname_used", "app_name"},
        {3, "smart_beauty:say \"hi\"\nand\\bye", nullptr},
        {4, "start_camera", nullptr},
        {5, "effects:say \"hi\"\nand\\bye", nullptr},
        {6, "highColor:say \"hi\"\nand\\bye", nullptr},
        {7, "matArg:say \"hi\"\nand\\bye", nullptr},
        {8, "start_recordscreen", nullptr},
        {9, "start_recordcamera", nullptr},
        {10, "start_savephoto", nullptr},
        {12, "resolution", "resolution"},
    };
    for (const Case& c : cases) {
        const QJsonObject root = parse(UsageReport::document(c.type, text, kFacts, kNoon));
        const QJsonObject user = root.value(QStringLiteral("user")).toObject();
        EXPECT_EQ(user.value(QStringLiteral("user_type")).toString(), QString::fromUtf8(c.userType)) << c.type;
        EXPECT_EQ(user.value(QStringLiteral("user_mac")).toString(), kFacts.deviceId);
        EXPECT_EQ(user.value(QStringLiteral("user_ip")).toString(), kFacts.publicAddress);
        EXPECT_EQ(user.value(QStringLiteral("channel_install")).toString(), kFacts.channelId);
        EXPECT_EQ(user.value(QStringLiteral("firstVersion")).toString(), kFacts.firstVersion);
        EXPECT_EQ(user.value(QStringLiteral("currentVersion")).toString(), kFacts.currentVersion);
        EXPECT_EQ(root.value(QStringLiteral("@timestamp")).toString(), QStringLiteral("2026-03-05T12:30:15.250000"));
        // Six keys are common to all types: user_type plus the five facts. Counting them catches a
        // stray key that the lookups above would miss.
        EXPECT_EQ(user.size(), c.extraKey ? 7 : 6) << c.type;
        if (c.extraKey) {
            EXPECT_EQ(user.value(QString::fromLatin1(c.extraKey)).toString(), text) << c.type;
        }
    }
}

TEST(UsageReport, ResolutionCarriesItsNameTwice)
{
    const QJsonObject user = parse(UsageReport::document(12, QStringLiteral("%1*%2").arg(1280).arg(720), kFacts, kNoon))
                                 .value(QStringLiteral("user"))
                                 .toObject();
    EXPECT_EQ(user.value(QStringLiteral("user_type")).toString(), QStringLiteral("resolution"));
    EXPECT_EQ(user.value(QStringLiteral("resolution")).toString(), QStringLiteral("1280*720"));
}

TEST(UsageReport, TypesWithoutDocumentGiveAnEmptyBody)
{
    // 11 is a gap inside the range of known types, 13 lies just past its end.
    for (int type : {11, 13, -1, 99})
        EXPECT_TRUE(UsageReport::document(type, QStringLiteral("x"), kFacts, kNoon).isEmpty()) << type;
}

TEST(UsageReport, TimestampLeavesOutAZeroFraction)
{
    EXPECT_EQ(UsageReport::timestamp(QDateTime(QDate(2016, 9, 5), QTime(14, 3, 27))),
        QStringLiteral("2016-09-05T14:03:27"));
    // Milliseconds are padded to six digits: 123 becomes .123000.
    EXPECT_EQ(UsageReport::timestamp(QDateTime(QDate(2016, 9, 5), QTime(14, 3, 27, 123))),
        QStringLiteral("2016-09-05T14:03:27.123000"));
}

TEST(UsageSender, ReportIsPostedUnderTheDailyIndexWithAFreshId)
{
    LoopbackHttpServer server;
    UsageSender sender([] { return kNoon; });
    sender.setBaseUrl(QString::fromStdString(server.url("/")));
    // Waiting for each ticket before the next send keeps the requests in the order of the types,
    // which the indexes into received below rely on.
    for (int type : {0, 2, 11}) {
        auto ticket = sender.send(type, QStringLiteral("zoom \"meetings\"\n"), kFacts);
        ASSERT_TRUE(ticket);
        ASSERT_TRUE(ticket->wait(std::chrono::seconds(10)));
    }
    const auto received = server.received();
    ASSERT_EQ(received.size(), 3u);
    // A recorded request reads as method, path and body, parted by spaces. The date stands twice
    // in the path, followed by a lower-case id in braces.
    const QRegularExpression pattern(QStringLiteral(
        "^POST /ovelacamera_2026-03-05/ovelacamera_2026-03-05/\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\} "));
    QStringList ids;
    for (const std::string& line : received) {
        const QString text = QString::fromStdString(line);
        EXPECT_TRUE(pattern.match(text).hasMatch()) << line;
        ids << text.section(QLatin1Char(' '), 1, 1);
    }
    // The paths differ in nothing but the id, so three left after removing duplicates means three
    // different ids.
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), 3);
    const QString first = QString::fromStdString(received[0]);
    // Taking everything from the second space on keeps the spaces inside the body.
    EXPECT_EQ(parse(first.section(QLatin1Char(' '), 2).toUtf8())
                  .value(QStringLiteral("user"))
                  .toObject()
                  .value(QStringLiteral("user_type"))
                  .toString(),
        QStringLiteral("start_vantiro"));
    // Event 11: a request with an empty body.
    EXPECT_EQ(QString::fromStdString(received[2]).section(QLatin1Char(' '), 2), QString());
    EXPECT_EQ(sender.running(), 0);
}

TEST(UsageSender, DailyEventGoesOutOncePerDate)
{
    LoopbackHttpServer server;
    QDateTime now = kNoon;
    // The clock reads now by reference, so each step below moves the sender's time.
    auto sender = std::make_unique<UsageSender>([&now] { return now; });
    sender->setBaseUrl(QString::fromStdString(server.url("/")));
    // The caller keeps this between calls. sendDaily compares it with the current date and updates
    // it.
    QString lastDate;
    struct Step {
        QDateTime at;
        bool sends;
    };
    const Step steps[] = {
        {kNoon, true},
        {kNoon.addSecs(3600), false},
        {kNoon.addDays(1), true},
        {kNoon.addDays(1).addSecs(60), false},
    };
    for (const Step& step : steps) {
        now = step.at;
        EXPECT_EQ(sender->sendDaily(lastDate, kFacts), step.sends) << step.at.toString().toStdString();
        EXPECT_EQ(lastDate, step.at.date().toString(QStringLiteral("yyyy-MM-dd")));
    }
    // Without this, received() could run before both requests have arrived.
    sender.reset(); // joins the report threads
    // The two reports travel on threads of their own, in either order.
    auto received = server.received();
    // The lines first differ in the date, so sorting puts 03-05 before 03-06 whichever came first.
    std::sort(received.begin(), received.end());
    ASSERT_EQ(received.size(), 2u);
    EXPECT_NE(received[0].find("/ovelacamera_2026-03-05/"), std::string::npos);
    EXPECT_NE(received[1].find("/ovelacamera_2026-03-06/"), std::string::npos);
    EXPECT_NE(received[1].find("start_camera"), std::string::npos);
}

TEST(UsageSender, SilentServerCostsOneBoundedRequestAndLeavesNoThread)
{
    SilentServer server;
    const auto started = std::chrono::steady_clock::now();
    {
        UsageSender sender;
        sender.setBaseUrl(server.url());
        auto ticket = sender.send(1, QString(), kFacts);
        ASSERT_TRUE(ticket);
        // True means the request gave up by itself within the two seconds.
        EXPECT_TRUE(ticket->wait(std::chrono::milliseconds(2000)));
    }
    // Taken after the inner scope, so the sender's destructor counts too: it may add only what is
    // left of the 2500 ms.
    const auto spent = std::chrono::steady_clock::now() - started;
    EXPECT_LT(spent, std::chrono::milliseconds(2500));
}
