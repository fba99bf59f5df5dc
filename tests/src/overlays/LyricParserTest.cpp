/*
 * Feeds lyric text to CLyric and compares the parsed lines, header fields and lookups with fixed
 * results. Most cases pass bytes straight to LoadBytes; the encoding cases write real files and go
 * through Load, so that path and byte detection are covered as well. The helpers build the same
 * text in other encodings and turn the parsed lines into pairs that compare as a whole, order
 * included.
 */
#include "src/overlays/CLyric.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <fstream>
#include <iconv.h>

namespace {

std::vector<std::pair<std::uint32_t, std::wstring>> linesOf(const CLyric& lyric)
{
    std::vector<std::pair<std::uint32_t, std::wstring>> out;
    for (const auto& line : lyric.lines())
        out.emplace_back(line.time, line.text);
    return out;
}

std::string writeFile(const QTemporaryDir& dir, const std::string& name, const std::string& bytes)
{
    const std::string path = dir.path().toStdString() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string utf16le(const std::u16string& text)
{
    // Starts with the little-endian byte order mark, then puts the low byte of each unit first:
    // U+7B2C becomes 2C 7B.
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        out.push_back(char(c & 0xFF));
        out.push_back(char(c >> 8));
    }
    return out;
}

std::string toGbk(const std::string& utf8)
{
    iconv_t cd = iconv_open("GBK", "UTF-8");
    // Twice the input is ample room, as GBK needs at most two bytes a character. iconv lowers
    // outLeft by what it writes: one three-byte character gives 6 bytes of room, 4 left over, and
    // a final size of 2.
    std::string out(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size(), outLeft = out.size();
    char* o = out.data();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace

TEST(LyricParser, TimeTagsGiveMilliseconds)
{
    struct Case {
        const char* tag;
        long expected; // -1: no line
    };
    // The number of fraction digits sets their unit: .5, .50 and .500 are all 500 ms, and .03 is
    // 30 ms. Four digits add nothing. In the last case 999999999 minutes are far more milliseconds
    // than 32 bits hold, hence the clamp.
    const Case cases[] = {
        {"00:12.5", 12500},
        {"00:12.50", 12500},
        {"00:12.500", 12500},
        {"00:12.5000", 12000},
        {"00:12.00666677777777777777777", 12000}, // a fraction too long to read is none
        {"01:02", 62000},
        {"1:02.03", 62030},
        {"ab:02.00", -1}, // minutes must start with a digit
        {"00:x2.00", -1},
        {":05", 5000}, // no minutes
        {"999999999999:00", long(UINT32_MAX)}, // nine digits of minutes count, clamped
    };
    for (const Case& c : cases) {
        CLyric lyric;
        lyric.LoadBytes(std::string("[") + c.tag + "]text\n", 0);
        SCOPED_TRACE(c.tag);
        if (c.expected < 0) {
            EXPECT_TRUE(lyric.lines().empty());
        } else {
            ASSERT_EQ(lyric.lines().size(), 1u);
            EXPECT_EQ(long(lyric.lines()[0].time), c.expected);
            EXPECT_EQ(lyric.lines()[0].text, L"text");
        }
    }
}

TEST(LyricParser, HeaderTagsOffsetsAndOrder)
{
    CLyric lyric;
    // The offset is subtracted from each time: 10000 becomes 9500, and 300 would become -200 but
    // stops at 0. A line with two tags yields two entries. Sorting keeps file order for equal
    // times, so "third" stays ahead of the later line at 19500.
    lyric.LoadBytes("[ti:Song]\r\n[ar:Singer]\r\n[al:Album]\r\n[by:Maker]\r\n[offset:500]\r\n"
                    "[00:00.30]early\r\n"
                    "[00:20.00]third\r\n"
                    "[00:10.00][00:30.00]twice\r\n"
                    "[00:20.00]same time, later in the file\r\n"
                    "[offset:9000]\r\n"
                    "no tag here\r\n"
                    "[x]short tag\r\n",
        0);
    EXPECT_EQ(lyric.title, L"Song");
    EXPECT_EQ(lyric.artist, L"Singer");
    EXPECT_EQ(lyric.album, L"Album");
    EXPECT_EQ(lyric.author, L"Maker");
    EXPECT_EQ(lyric.offset, 500) << "an offset after the first timed line is ignored";
    const std::vector<std::pair<std::uint32_t, std::wstring>> expected {
        {0, L"early"},
        {9500, L"twice"},
        {19500, L"third"},
        {19500, L"same time, later in the file"},
        {29500, L"twice"},
    };
    EXPECT_EQ(linesOf(lyric), expected);

    // The line index walks forward; before the first line it is -1.
    EXPECT_EQ(lyric.lineAt(0, 0), -1);
    EXPECT_EQ(lyric.lineAt(9499, 0), 0);
    EXPECT_EQ(lyric.lineAt(9500, 0), 1);
    EXPECT_EQ(lyric.lineAt(25000, 0), 3);
    EXPECT_EQ(lyric.lineAt(99999, 0), 4);
    CLyric::Line line;
    EXPECT_FALSE(lyric.lineText(5, line));
    EXPECT_TRUE(lyric.lineText(4, line));
    EXPECT_EQ(line.time, 29500u);
}

TEST(LyricParser, LimitsOfLinesAndLength)
{
    std::string many;
    for (int i = 0; i < 5100; ++i)
        many += "[00:" + std::to_string(i % 60) + ".00]line " + std::to_string(i) + "\n";
    CLyric lyric;
    lyric.LoadBytes(many, 0);
    EXPECT_EQ(lyric.lines().size(), 5000u);

    // An 8-bit line keeps 511 bytes; its text at most 126 characters.
    const std::string longText(600, 'a');
    // Loading again replaces the 5000 lines from before. The cut-off end of the long line must not
    // become an entry of its own, so "b" is the second of two.
    lyric.LoadBytes("[00:01.00]" + longText + "\n[00:02.00]b\n", 0);
    ASSERT_EQ(lyric.lines().size(), 2u);
    EXPECT_EQ(lyric.lines()[0].text.size(), 126u);
    EXPECT_EQ(lyric.lines()[1].text, L"b");

    // A UTF-16 line longer than 511 units is read in two parts: the rest
    // holds no tag and is skipped.
    std::u16string wide = u"[00:01.00]" + std::u16string(600, u'w') + u"\n[00:02.00]c\n";
    lyric.LoadBytes(utf16le(wide), 0);
    ASSERT_EQ(lyric.lines().size(), 2u);
    // The tag takes 10 of the 511 units; the 126-character limit of 8-bit text does not apply
    // here.
    EXPECT_EQ(lyric.lines()[0].text.size(), 511u - 10u);
    EXPECT_EQ(lyric.lines()[1].text, L"c");
}

TEST(LyricParser, ReadsUtf16Utf8AndGbkFiles)
{
    QTemporaryDir dir;
    const std::string song = "[ti:歌名]\n[00:01.00]第一行\n[00:02.00]second\n";
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"utf8.lrc", song},
        {"utf8bom.lrc", "\xEF\xBB\xBF" + song},
        {"gbk.lrc", toGbk(song)},
        {"utf16.lrc", utf16le(QString::fromStdString(song).toStdU16String())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLyric lyric;
        ASSERT_TRUE(lyric.Load(QString::fromStdString(writeFile(dir, c.name, c.bytes)).toStdWString(), 0));
        EXPECT_TRUE(lyric.loaded());
        EXPECT_EQ(lyric.title, L"歌名");
        const std::vector<std::pair<std::uint32_t, std::wstring>> expected {{1000, L"第一行"}, {2000, L"second"}};
        EXPECT_EQ(linesOf(lyric), expected);
    }
    CLyric lyric;
    EXPECT_FALSE(lyric.Load(L"/nonexistent/song.lrc", 0));
    // A failed load must also leave no lines behind.
    EXPECT_FALSE(lyric.Load(QString::fromStdString(writeFile(dir, "one.lrc", "[")).toStdWString(), 0))
        << "fewer than two bytes";
    EXPECT_TRUE(lyric.lines().empty());
}
