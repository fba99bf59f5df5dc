#include "app/zip/ZipReader.h"

#include "tests/support/TempXdgEnv.h"
#include "tests/app/zip/ZipFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace {
class ZipExtractTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return env.root() + "/" + name; }

    // An archive of "first.txt" followed by one item of the given stored name.
    std::string archiveWith(const std::string& tag, const std::string& storedName)
    {
        const std::string archive = path(tag + ".zip");
        std::string quoted;
        for (char c : storedName)
            quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
        EXPECT_TRUE(craftZip(archive, "z.writestr('first.txt', b'first')\nz.writestr('" + quoted + "', b'evil')"));
        return archive;
    }

    TempXdgEnv env;
};
} // namespace

TEST_F(ZipExtractTest, ArchivesMadeByZipUnpackByteExact)
{
    std::mt19937 generator(3);
    std::string noise(70000, '\0');
    for (char& c : noise)
        c = static_cast<char>(generator());
    const std::pair<std::string, std::string> files[] = {
        {"text.txt", std::string(20000, 'a') + "end"},
        {"noise.bin", noise},
        {"empty.txt", ""},
        {"d1/d2/deep.txt", "deep"},
    };
    for (const auto& [name, bytes] : files)
        writeWholeFile(path("src/" + name), bytes);
    ASSERT_TRUE(runZip(path("src"), {"-q", "-r", "../plain.zip", "."}));
    ASSERT_TRUE(runZip(path("src"), {"-q", "-r", "-P", "secret", "../locked.zip", "."}));

    const struct {
        const char* archive;
        const char* password;
        bool unpacks;
    } cases[] = {
        {"plain.zip", "", true},
        {"locked.zip", "secret", true},
        {"locked.zip", "wrong", false},
        {"locked.zip", "", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string dest = path("dest" + std::to_string(n++));
        EXPECT_EQ(extractZipToFolder(path(c.archive), dest, c.password), c.unpacks) << c.archive << c.password;
        if (!c.unpacks)
            continue;
        EXPECT_EQ(listTree(dest), listTree(path("src")));
        for (const auto& [name, bytes] : files)
            EXPECT_EQ(readWholeFile(dest + "/" + name), bytes) << name;
    }
}

TEST_F(ZipExtractTest, NamesThatClimbOutWriteNothingOutsideAndFail)
{
    const char* climbing[] = {
        "../evil.txt",
        "a/../../evil.txt",
        "dir/..",
        "..\\evil.txt",
        "x\\..\\..\\evil.txt",
        "C:\\x\\..\\..\\evil.txt",
        "..",
    };
    int n = 0;
    for (const char* name : climbing) {
        const std::string tag = "case" + std::to_string(n++);
        const std::string archive = archiveWith(tag, name);
        const std::string dest = path(tag + "/dest/inner");
        fs::create_directories(path(tag + "/dest"));
        EXPECT_FALSE(extractZipToFolder(archive, dest, "")) << name;
        EXPECT_EQ(listTree(path(tag)), (std::vector<std::string> {"dest/", "dest/inner/", "dest/inner/first.txt"}))
            << name;
    }
}

TEST_F(ZipExtractTest, AbsoluteDriveAndCutNamesLandInsideTheFolder)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/abs/evil.txt", "abs/evil.txt"},
        {"\\\\server\\share\\f.txt", "server/share/f.txt"},
        {"C:\\a\\..\\b.txt", "b.txt"},
        {"a/b/../../../evil.txt", "evil.txt"},
    };
    int n = 0;
    for (const auto& [stored, landed] : cases) {
        const std::string tag = "case" + std::to_string(n++);
        const std::string dest = path(tag + "/dest");
        fs::create_directories(path(tag));
        EXPECT_TRUE(extractZipToFolder(archiveWith(tag, stored), dest, "")) << stored;
        EXPECT_EQ(readWholeFile(dest + "/" + landed), "evil") << stored;
    }
    EXPECT_FALSE(fs::exists("/abs/evil.txt"));
}

TEST_F(ZipExtractTest, NamesStoredInAnotherCodePageLandUnderUtf8Names)
{
    // Python writes ASCII names as they are; the marker bytes then become
    // what a Windows packer stores for "é" and "ä" (code page 437).
    const std::string marked = "dir@/caf#.txt";
    std::string archive = readWholeFile(archiveWith("cp437", marked));
    for (auto at = archive.find(marked); at != std::string::npos; at = archive.find(marked, at))
        archive.replace(at, marked.size(), "dir\x84/caf\x82.txt");
    writeWholeFile(path("cp437.zip"), archive);
    const std::string dest = path("cp437-dest");
    ASSERT_TRUE(extractZipToFolder(path("cp437.zip"), dest, ""));
    EXPECT_EQ(listTree(dest), (std::vector<std::string> {"dir\xc3\xa4/", "dir\xc3\xa4/caf\xc3\xa9.txt", "first.txt"}));
}

TEST_F(ZipExtractTest, LinksAreNeitherFollowedNorMade)
{
    const std::string dest = path("dest");
    fs::create_directories(dest);
    fs::create_directories(path("outside"));
    writeWholeFile(path("outside/file.txt"), "untouched");
    fs::create_directory_symlink(path("outside"), dest + "/linkdir");
    fs::create_symlink(path("outside/file.txt"), dest + "/linkfile.txt");

    EXPECT_FALSE(extractZipToFolder(archiveWith("throughdir", "linkdir/planted.txt"), dest, ""));
    EXPECT_FALSE(extractZipToFolder(archiveWith("ontofile", "linkfile.txt"), dest, ""));
    EXPECT_EQ(listTree(path("outside")), (std::vector<std::string> {"file.txt"}));
    EXPECT_EQ(readWholeFile(path("outside/file.txt")), "untouched");

    ASSERT_TRUE(craftZip(path("link.zip"), R"(
i = zipfile.ZipInfo('made-link')
i.create_system = 3
i.external_attr = 0o120777 << 16
z.writestr(i, b'/etc/passwd')
)"));
    EXPECT_TRUE(extractZipToFolder(path("link.zip"), dest, ""));
    EXPECT_FALSE(fs::is_symlink(dest + "/made-link"));
    EXPECT_EQ(readWholeFile(dest + "/made-link"), "/etc/passwd");
}

TEST_F(ZipExtractTest, DamagedItemsFail)
{
    std::string stored;
    for (int i = 0; i < 200; ++i)
        stored += "line " + std::to_string(i) + "\n";
    writeWholeFile(path("src/a.txt"), stored);
    ASSERT_TRUE(runZip(path("src"), {"-q", "../deflated.zip", "a.txt"}));
    ASSERT_TRUE(runZip(path("src"), {"-q", "-0", "../stored.zip", "a.txt"}));
    for (const char* name : {"deflated.zip", "stored.zip"}) {
        std::string archive = readWholeFile(path(name));
        archive[firstItemDataOffset(archive) + 40] ^= 0x55;
        writeWholeFile(path(name), archive);
        EXPECT_FALSE(extractZipToFolder(path(name), path("dest"), "")) << name;
    }
    // A stored item decodes anyway; only its CRC tells.
    const std::string archive = readWholeFile(path("stored.zip"));
    ZipHandle* h = openZipMemory(archive.data(), archive.size(), nullptr);
    std::string bytes(stored.size(), '\0');
    EXPECT_EQ(unzipItemToMemory(h, 0, bytes.data(), bytes.size()), kZipCorrupt);
    closeZip(h);
}

TEST_F(ZipExtractTest, ItemsThatInflateToAnotherSizeThanDeclaredFail)
{
    // Both headers declare `size` bytes with the CRC of that many, while the
    // data inflates to 10000.
    for (int declared : {100, 20000}) {
        const std::string archive = path("sized" + std::to_string(declared) + ".zip");
        ASSERT_TRUE(craftZip(archive,
            R"(
z.writestr('big.txt', b'a' * 10000)
z.close()
size = )" + std::to_string(declared)
                + R"(
d = bytearray(open(sys.argv[1], 'rb').read())
c = d.find(b'PK\x01\x02')
crc = zlib.crc32(b'a' * size)
struct.pack_into('<I', d, 22, size)
struct.pack_into('<I', d, 14, crc)
struct.pack_into('<I', d, c + 16, crc)
struct.pack_into('<I', d, c + 24, size)
open(sys.argv[1], 'wb').write(d)
)"));
        EXPECT_FALSE(extractZipToFolder(archive, path("dest"), "")) << declared;
        ZipHandle* h = openZipFile(archive, nullptr);
        ASSERT_TRUE(h);
        std::string bytes(declared, '\0');
        EXPECT_EQ(unzipItemToMemory(h, 0, bytes.data(), bytes.size()), kZipCorrupt);
        closeZip(h);
    }
}

TEST_F(ZipExtractTest, ArchivesPastTheLimitsAreRefusedBeforeWriting)
{
    // Two items whose directory records promise 3.75 GiB each.
    ASSERT_TRUE(craftZip(path("huge.zip"), R"(
z.writestr('a.txt', b'a')
z.writestr('b.txt', b'b')
z.close()
d = bytearray(open(sys.argv[1], 'rb').read())
c = d.find(b'PK\x01\x02')
while c >= 0:
    struct.pack_into('<I', d, c + 24, 0xF0000000)
    c = d.find(b'PK\x01\x02', c + 4)
open(sys.argv[1], 'wb').write(d)
)"));
    // One item behind a Zip64 end record that counts 65537.
    ASSERT_TRUE(craftZip(path("many.zip"), R"(
z.writestr('a.txt', b'a')
z.close()
d = bytearray(open(sys.argv[1], 'rb').read())
e = d.rfind(b'PK\x05\x06')
size, offset = struct.unpack_from('<II', d, e + 12)
record = struct.pack('<IQHHIIQQQQ', 0x06064b50, 44, 45, 45, 0, 0, 65537, 65537, size, offset)
locator = struct.pack('<IIQI', 0x07064b50, 0, e, 1)
end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 0xFFFF, 0xFFFF, size, offset, 0)
open(sys.argv[1], 'wb').write(d[:e] + record + locator + end)
)"));
    for (const char* name : {"huge.zip", "many.zip"}) {
        EXPECT_FALSE(extractZipToFolder(path(name), path("dest"), "")) << name;
        EXPECT_FALSE(fs::exists(path("dest"))) << name;
    }
    ZipHandle* h = openZipFile(path("many.zip"), nullptr);
    ASSERT_TRUE(h) << "the Zip64 end record must be readable, or the count limit goes untested";
    ZipEntry entry;
    EXPECT_EQ(readZipEntry(h, -1, &entry), kZipOk);
    EXPECT_EQ(entry.index, 65537);
    closeZip(h);
}

TEST_F(ZipExtractTest, AnItemThatCannotBeWrittenStopsAndFails)
{
    ASSERT_TRUE(craftZip(path("four.zip"), R"(
for n in range(1, 5):
    z.writestr('%d.txt' % n, str(n))
)"));
    fs::create_directories(path("dest/3.txt"));
    EXPECT_FALSE(extractZipToFolder(path("four.zip"), path("dest"), ""));
    EXPECT_EQ(listTree(path("dest")), (std::vector<std::string> {"1.txt", "2.txt", "3.txt/"}));

    writeWholeFile(path("not.zip"), "no archive here");
    EXPECT_FALSE(extractZipToFolder(path("not.zip"), path("dest2"), ""));
    EXPECT_FALSE(extractZipToFolder(path("missing.zip"), path("dest2"), ""));
}

// A small archive that unpacks to far more than it holds is refused by the
// ratio of its items or of the whole archive, and items past a kind's size
// limit by their size, before anything is written; real content of the same
// kinds unpacks.
TEST_F(ZipExtractTest, BombsAreRefusedByRatioAndByEachKindsSizes)
{
    // 8 MiB of zeros deflate to a few KiB.
    ASSERT_TRUE(craftZip(path("bomb.zip"), "z.writestr('zeros.bin', bytes(8 << 20))\n"));
    // 2 MiB that do not compress, as pictures and sounds do not.
    ASSERT_TRUE(craftZip(path("picture.zip"), "import os\nz.writestr('noise.bin', os.urandom(2 << 20))\n"));
    // Text that compresses well but stays under the floor of the ratio test.
    ASSERT_TRUE(craftZip(path("text.zip"), "z.writestr('list.xml', b'<a/>' * 200000)\n"));
    // The same bomb split into items of exactly the floor: 1 GiB from 1 MB.
    ASSERT_TRUE(craftZip(path("split.zip"), "for n in range(1024):\n    z.writestr('%d.bin' % n, bytes(1 << 20))\n"));
    // Many lists of a package, each compressing well, all together far above
    // the floor: the whole keeps the ratio of real text.
    ASSERT_TRUE(craftZip(path("lists.zip"), R"(
import random
r = random.Random(7)
for n in range(64):
    z.writestr('list%d.xml' % n, ''.join('<Effect><name>e%d</name><path>p%d.png</path></Effect>\n'
                                         % (r.randrange(10**6), r.randrange(10**6)) for _ in range(2000)))
)"));
    // One item whose records declare 200 MiB packed into 200 MiB: no ratio,
    // only its size tells.
    ASSERT_TRUE(craftZip(path("large.zip"), R"(
z.writestr('big.bin', b'b', compress_type=zipfile.ZIP_STORED)
z.close()
d = bytearray(open(sys.argv[1], 'rb').read())
c = d.find(b'PK\x01\x02')
struct.pack_into('<II', d, c + 20, 200 << 20, 200 << 20)
open(sys.argv[1], 'wb').write(d)
)"));
    const struct {
        const char* archive;
        const ZipLimits* limits;
        bool unpacks;
    } cases[] = {
        {"bomb.zip", &kZipDefaultLimits, false},
        {"bomb.zip", &kZipLibraryLimits, false},
        {"bomb.zip", &kZipPackageLimits, false},
        {"picture.zip", &kZipPackageLimits, true},
        {"text.zip", &kZipPackageLimits, true},
        {"split.zip", &kZipLibraryLimits, false},
        {"split.zip", &kZipDefaultLimits, false},
        {"lists.zip", &kZipLibraryLimits, true},
        {"large.zip", &kZipPackageLimits, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        const std::string dest = path("dest");
        fs::remove_all(dest);
        EXPECT_EQ(extractZipToFolder(path(c.archive), dest, "", *c.limits), c.unpacks);
        if (!c.unpacks) {
            EXPECT_FALSE(fs::exists(dest)) << "nothing is written for a refused archive";
        }
    }
    // The same large item is over one kind's limit and within another's.
    EXPECT_FALSE(zipItemWithinLimits(200u << 20, 200u << 20, kZipPackageLimits));
    EXPECT_TRUE(zipItemWithinLimits(200u << 20, 200u << 20, kZipLibraryLimits));
}

// Archives whose records lie about what their items were packed into pass
// every check made on each record alone:
// - items of exactly the floor claim 16 KiB each, zeros after them making
//   the claims point inside the file: the first item's data ends before its
//   claim is used up, and nothing more is written;
// - one large item claims 512 KiB, in an archive far smaller than that;
// - one item's data (1 MiB at a ratio of 50) under 200 directory records:
//   200 MiB from an archive of a few KiB.
// The archive's real size gives the last two away before anything is written.
TEST_F(ZipExtractTest, ArchivesWhoseRecordsClaimMoreThanTheirDataHoldsAreRefused)
{
    const std::string ratioOf50 = "bytes(1 << 20)[:-(20 << 10)] + __import__('random').Random(1).randbytes(20 << 10)";
    const struct {
        const char* name;
        std::string items;
        unsigned claimed;
        bool padded;
        unsigned sharedBy;
        const char* said;
        std::uintmax_t mostWritten;
    } cases[] = {
        {"floor.zip", "[('z%d.bin' % i, bytes(1 << 20)) for i in range(4)]", 16 << 10, true, 1,
            "item 0 (z0.bin): Zipfile is corrupt", 1 << 20},
        {"large.zip", "[('z0.bin', bytes(32 << 20))]", 512 << 10, false, 1,
            "it unpacks to 33554432 bytes from an archive of ", 0},
        {"shared.zip", "[('z.bin', " + ratioOf50 + ")]", 0, false, 200,
            "it unpacks to 209715200 bytes from an archive of ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(craftZipClaimingPackedSizes(path(c.name), c.items, c.claimed, c.padded, c.sharedBy));
        const std::string dest = path(std::string("dest-") + c.name);
        std::string why;
        EXPECT_FALSE(extractZipToFolder(path(c.name), dest, "", kZipLibraryLimits, &why));
        EXPECT_NE(why.find(c.said), std::string::npos) << why;
        std::uintmax_t written = 0;
        if (fs::exists(dest))
            for (const auto& item : fs::recursive_directory_iterator(dest))
                written += item.is_regular_file() ? item.file_size() : 0;
        EXPECT_LE(written, c.mostWritten);
    }

    // Read item by item, the lie is an error too, never data.
    ZipHandle* h = openZipFile(path("floor.zip"), nullptr);
    ASSERT_TRUE(h);
    std::string bytes(1 << 20, '\0');
    std::int32_t result = kZipMoreData;
    while (result == kZipMoreData)
        result = unzipItemToMemory(h, 0, bytes.data(), bytes.size());
    EXPECT_EQ(result, kZipCorrupt);
    closeZip(h);
}
