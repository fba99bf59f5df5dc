/*
 * Checks which recordings count as playable, above all those cut short. ffmpeg makes four clips
 * once for the suite; the tests read their bytes, cut them at or between box boundaries, write the
 * result to a folder of their own and ask whether it plays. The clips are shared, so a test must
 * not change them. /usr/bin/ffmpeg with libx264 has to be installed.
 */
#include "ui/panels/PlayableRecording.h"

#include "tests/support/ChildProcess.h"
#include "tests/ui/panels/MediaTestFiles.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Clips as recorders write them, at the size users record: a second of
// 1280 x 720 at 30 fps with a key frame every half second, and sound.
class PlayableRecordingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        const auto make = [](const char* name, std::vector<std::string> extra, bool picture = true) {
            std::vector<std::string> args {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=1000:d=1"};
            // Without these arguments the output holds sound alone, which must not count as
            // playable.
            if (picture)
                args.insert(args.end(),
                    {"-f", "lavfi", "-i", "testsrc=s=1280x720:r=30:d=1", "-c:v", "libx264", "-preset", "ultrafast",
                        "-g", "15", "-pix_fmt", "yuv420p"});
            args.insert(args.end(), {"-c:a", "aac"});
            // ffmpeg applies output options to the file named after them, so these must come
            // before the path.
            args.insert(args.end(), extra.begin(), extra.end());
            args.push_back((folder->path() + "/" + name).toStdString());
            std::string log;
            EXPECT_EQ(ChildProcess::run("/usr/bin/ffmpeg", args, &log), 0) << log;
        };
        make("plain.mp4", {});
        // A fragment starts at each key frame: 15 frames apart at 30 fps, one second gives two
        // fragments, behind an index without samples.
        make("fragments.mp4", {"-movflags", "frag_keyframe+empty_moov+default_base_moof"});
        make("clip.flv", {});
        make("sound.mp4", {}, false);
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    static QByteArray bytes(const char* name)
    {
        QFile file(folder->path() + "/" + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    }
    // Where a top-level box of that type begins (its size field).
    static qsizetype boxAt(const QByteArray& file, const char* type, qsizetype from = 0)
    {
        // The size field is the four bytes before the type, hence the step back by 4. A type that
        // is not found gives -1, as does one too near the start to have a size.
        const qsizetype at = file.indexOf(type, from);
        return at < 4 ? -1 : at - 4;
    }
    // Writes `content` as a file of that name; its path.
    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = cuts.path() + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // The file closes as it leaves scope, so its bytes are written before the caller uses the
        // path.
        return path;
    }

    static QTemporaryDir* folder;
    // Made anew for each test, unlike `folder`.
    QTemporaryDir cuts;
};

QTemporaryDir* PlayableRecordingTest::folder = nullptr;

} // namespace

TEST_F(PlayableRecordingTest, AnMp4PlaysWithAPictureInItsIndexOrInAWholeFragment)
{
    const QByteArray plain = bytes("plain.mp4");
    const QByteArray fragments = bytes("fragments.mp4");
    const qsizetype index = boxAt(plain, "moov");
    const qsizetype firstFragment = boxAt(fragments, "moof");
    // Starting 8 bytes on skips the first box's size and type, which would otherwise be found
    // again.
    const qsizetype secondFragment = boxAt(fragments, "moof", firstFragment + 8);
    ASSERT_GT(index, 0);
    ASSERT_GT(firstFragment, 0);
    ASSERT_GT(secondFragment, firstFragment);
    // An index counts only when complete; with fragments, one whole fragment is enough whatever
    // follows it. Halfway between the two `moof` boxes lies inside the first fragment, so that cut
    // leaves none whole, while secondFragment + 100 still leaves one.
    struct Case {
        const char* what;
        QByteArray content;
        bool plays;
    } cases[] = {
        {"whole, index at the end", plain, true},
        {"cut before its index (the disk filled)", plain.left(index), false},
        {"index cut in the middle", plain.left(plain.size() - 20), false},
        {"fragmented, whole", fragments, true},
        {"fragmented, only the empty index (nothing recorded)", fragments.left(firstFragment), false},
        {"fragmented, cut in its first fragment", fragments.left((firstFragment + secondFragment) / 2), false},
        {"fragmented, one whole fragment", fragments.left(secondFragment), true},
        {"fragmented, cut in its second fragment", fragments.left(secondFragment + 100), true},
        {"sound only", bytes("sound.mp4"), false},
        {"empty", QByteArray(), false},
        {"not an MP4", QByteArray("just a few words of text, not a movie"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayableRecording::plays(write("rec.mp4", c.content)), c.plays) << c.what;
}

TEST_F(PlayableRecordingTest, AnFlvPlaysFromItsFirstWholeKeyFrame)
{
    const QByteArray flv = bytes("clip.flv");
    const QByteArray headerOnly = flv.left(13); // the header and the first previous-tag size
    // The first 100 bytes end before the first key frame is complete; half the file holds it
    // whole.
    struct Case {
        const char* what;
        QByteArray content;
        bool plays;
    } cases[] = {
        {"whole", flv, true},
        {"cut in the middle", flv.left(flv.size() / 2), true},
        {"only its header and first tags", flv.left(100), false},
        {"only its header", headerOnly, false},
        {"empty", QByteArray(), false},
        {"not an FLV", QByteArray("FLX\x01\x05\0\0\0\x09\0\0\0\0", 13), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayableRecording::plays(write("rec.flv", c.content)), c.plays) << c.what;
}

TEST_F(PlayableRecordingTest, OtherTypesPlayWhenTheyHoldAnythingAndBoxSizesAreNotTrusted)
{
    // A .mkv is not looked into: four bytes are enough, none are not.
    EXPECT_FALSE(PlayableRecording::plays(write("film.mkv", QByteArray())));
    EXPECT_TRUE(PlayableRecording::plays(write("film.mkv", QByteArray("\x1a\x45\xdf\xa3", 4))));
    EXPECT_FALSE(PlayableRecording::plays(cuts.path() + "/missing.mp4"));
    // A movie index that claims to be larger than the file (64-bit size),
    // and one whose size is smaller than its own header.
    const QByteArray huge("\0\0\0\x01moov\x7f\xff\xff\xff\xff\xff\xff\xff", 16);
    // A 32-bit size of 1 says that the real one follows as 64 bits. Here that is the largest
    // signed value, so adding it to an offset would overflow, while the file has only 16 + 64 = 80
    // bytes.
    EXPECT_FALSE(PlayableRecording::plays(write("huge.mp4", huge + QByteArray(64, '\0'))));
    // A size of 4 cannot even hold the 8 bytes of size and type; stepping on by it would land
    // inside the same header.
    const QByteArray tiny("\0\0\0\x04moov\0\0\0\0", 12);
    EXPECT_FALSE(PlayableRecording::plays(write("tiny.mp4", tiny)));
}
