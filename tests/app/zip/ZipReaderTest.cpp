/*
 * Exercises reading zip archives end to end: archives are written by a zip program or a script,
 * opened through the reader and compared with the bytes that went in. A handle comes from a file,
 * memory or a descriptor; items are then found by name, read by index to memory, a file or a
 * descriptor, and the handle is closed. Two pieces of state matter between calls: a handle
 * remembers how far a chunked memory read has come, and the last result outlives a failed open
 * that gave no handle.
 */
#include "app/zip/ZipReader.h"

#include "tests/support/TempXdgEnv.h"
#include "tests/app/zip/ZipFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// The fixed seed gives the same bytes on each run, and such noise hardly compresses, so the item
// stays large inside the archive too.
std::string randomBytes(std::size_t size)
{
    std::mt19937 generator(7);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator());
    return bytes;
}

// The size has to be the item's full length: a shorter buffer ends in kZipMoreData, which counts
// as failed here.
std::string readItem(ZipHandle* h, std::int32_t index, std::size_t size)
{
    std::string bytes(size, '\0');
    return unzipItemToMemory(h, index, bytes.data(), size) == kZipOk ? bytes : std::string("<failed>");
}

// Builds a fresh source tree and two archives of it, one plain and one locked, before each test.
// The expected contents stay in text and data for comparison.
class ZipReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(path("src/sub"));
        // 3005 bytes of mostly one letter, so that the packed size is sure to be smaller than the
        // plain one.
        text = std::string(3000, 'x') + "hello";
        data = randomBytes(50000);
        writeWholeFile(path("src/Hello.txt"), text);
        writeWholeFile(path("src/sub/data.bin"), data);
        writeWholeFile(path("src/empty.txt"), "");
        // Zipping "." from inside src keeps the stored names relative to it, such as
        // "sub/data.bin". A failed assertion in SetUp keeps the test body from running.
        ASSERT_TRUE(runZip(path("src"), {"-q", "-r", "../a.zip", "."}));
        ASSERT_TRUE(runZip(path("src"), {"-q", "-r", "-P", "secret", "../locked.zip", "."}));
    }

    std::string path(const std::string& name) const { return env.root() + "/" + name; }

    // Matches case exactly. A missing name is reported as a test failure and gives -1, which
    // callers pass on without checking.
    std::int32_t indexOf(ZipHandle* h, const std::string& name)
    {
        std::int32_t index = -1;
        EXPECT_EQ(findZipItem(h, name, false, &index, nullptr), kZipOk) << name;
        return index;
    }

    TempXdgEnv env;
    std::string text;
    std::string data;
};
} // namespace

TEST_F(ZipReaderTest, ListsFindsAndReadsFromFileMemoryAndDescriptor)
{
    const std::string archive = readWholeFile(path("a.zip"));
    const int fd = ::open(path("a.zip").c_str(), O_RDONLY);
    // The openers are lambdas so that each handle is made in its own round, after the previous one
    // has been closed. The archive string outlives the loop because the memory opener is handed a
    // pointer to its bytes.
    const std::function<ZipHandle*()> openers[] = {
        [&] { return openZipFile(path("a.zip"), nullptr); },
        [&] { return openZipMemory(archive.data(), archive.size(), nullptr); },
        [&] { return openZipHandle(fd, nullptr); },
    };
    for (const auto& open : openers) {
        ZipHandle* h = open();
        ASSERT_TRUE(zipHandleValid(h));
        ZipEntry entry;
        // Index -1 asks about the archive as a whole: the entry's index field then holds the
        // number of items and its name is empty.
        ASSERT_EQ(readZipEntry(h, -1, &entry), kZipOk);
        EXPECT_EQ(entry.index, 4); // Hello.txt, sub/, sub/data.bin, empty.txt
        EXPECT_EQ(entry.name, "");
        // With four items the valid indexes are 0 to 3, so 4 is the first one too high; below
        // zero, -1 alone has a meaning.
        EXPECT_EQ(readZipEntry(h, 4, &entry), kZipBadArguments);
        EXPECT_EQ(readZipEntry(h, -2, &entry), kZipBadArguments);

        // Starts at a valid index so that the -1 seen after the failed search must have been
        // written by the search.
        std::int32_t index = 0;
        EXPECT_EQ(findZipItem(h, "hello.TXT", false, &index, &entry), kZipNotFound);
        EXPECT_EQ(index, -1);
        EXPECT_EQ(entry.index, -1);
        ASSERT_EQ(findZipItem(h, "hello.TXT", true, &index, &entry), kZipOk);
        EXPECT_EQ(entry.name, "Hello.txt");
        EXPECT_EQ(entry.uncompressedSize, static_cast<std::int64_t>(text.size()));
        EXPECT_LT(entry.compressedSize, entry.uncompressedSize);
        EXPECT_EQ(readItem(h, index, text.size()), text);
        EXPECT_EQ(readItem(h, indexOf(h, "sub/data.bin"), data.size()), data);
        EXPECT_EQ(closeZip(h), kZipOk);
    }
    ::close(fd);
}

// 50000 bytes through a 16000-byte buffer take three full chunks and a last one of 2000, hence
// three kZipMoreData and then kZipOk.
TEST_F(ZipReaderTest, MemoryReadComesInBufferSizedChunks)
{
    ZipHandle* h = openZipFile(path("a.zip"), nullptr);
    ASSERT_TRUE(h);
    const std::int32_t index = indexOf(h, "sub/data.bin");
    std::string chunk(16000, '\0');
    std::string joined;
    std::int32_t result = kZipMoreData;
    std::vector<std::int32_t> results;
    // The limit of ten rounds keeps a reader that never finishes from hanging the test.
    while (result == kZipMoreData && results.size() < 10) {
        result = unzipItemToMemory(h, index, chunk.data(), chunk.size());
        results.push_back(result);
        // The last call fills just part of the buffer, so what is appended is cut to what is still
        // due: 50000 - 48000 = 2000 bytes.
        joined += chunk.substr(0, std::min(chunk.size(), data.size() - joined.size()));
    }
    EXPECT_EQ(results, (std::vector<std::int32_t> {kZipMoreData, kZipMoreData, kZipMoreData, kZipOk}));
    EXPECT_EQ(joined, data);

    // Any other operation ends a chunked read; resuming starts from the first byte.
    ZipEntry entry;
    // The second round is the telling one: the first left a read open at byte 16000, and without
    // the readZipEntry between them the next call would carry on from there.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(readZipEntry(h, 0, &entry), kZipOk);
        // Cleared so that bytes left from the round before cannot pass for a fresh read.
        chunk.assign(chunk.size(), '\0');
        ASSERT_EQ(unzipItemToMemory(h, index, chunk.data(), chunk.size()), kZipMoreData);
        EXPECT_EQ(chunk, data.substr(0, chunk.size()));
    }
    closeZip(h);
}

TEST_F(ZipReaderTest, UnzipsToFilesBelowTheBaseAndToDescriptors)
{
    ZipHandle* h = openZipFile(path("a.zip"), nullptr);
    ASSERT_TRUE(h);
    // Relative targets are resolved below this base, while an absolute target given by the caller
    // is used as it is.
    ASSERT_EQ(setExtractBase(h, path("out")), kZipOk);
    // The folders "deep/er" do not exist yet; extraction has to make them.
    EXPECT_EQ(unzipItemToFile(h, indexOf(h, "sub/data.bin"), "deep/er/data.bin"), kZipOk);
    EXPECT_EQ(readWholeFile(path("out/deep/er/data.bin")), data);
    EXPECT_EQ(unzipItemToFile(h, indexOf(h, "Hello.txt"), path("abs/hello.txt")), kZipOk);
    EXPECT_EQ(readWholeFile(path("abs/hello.txt")), text);
    EXPECT_EQ(unzipItemToFile(h, indexOf(h, "empty.txt"), "empty.txt"), kZipOk);
    EXPECT_TRUE(fs::is_regular_file(path("out/empty.txt")));
    EXPECT_EQ(fs::file_size(path("out/empty.txt")), 0u);
    // A folder item makes a directory at the target rather than a file.
    EXPECT_EQ(unzipItemToFile(h, indexOf(h, "sub/"), "made/folder"), kZipOk);
    EXPECT_TRUE(fs::is_directory(path("out/made/folder")));

    // Joined to the base this would land beside "out", the very place the next line looks at.
    EXPECT_EQ(unzipItemToFile(h, indexOf(h, "Hello.txt"), "../escaped.txt"), kZipCannotOpen);
    EXPECT_FALSE(fs::exists(path("escaped.txt")));

    const int fd = ::open(path("to-handle.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_EQ(unzipItemToHandle(h, indexOf(h, "sub/data.bin"), fd), kZipOk);
    // A folder has no bytes, so this succeeds and leaves the descriptor's file holding the data
    // from the call before.
    EXPECT_EQ(unzipItemToHandle(h, indexOf(h, "sub/"), fd), kZipOk);
    ::close(fd);
    EXPECT_EQ(readWholeFile(path("to-handle.bin")), data);
    closeZip(h);
}

TEST_F(ZipReaderTest, EncryptedItemsOpenOnlyWithTheirPassword)
{
    for (const char* password : {"secret", "wrong", "", static_cast<const char*>(nullptr)}) {
        // The null check comes first because building a std::string from a null pointer is
        // undefined.
        const bool right = password && std::string(password) == "secret";
        ZipHandle* h = openZipFile(path("locked.zip"), password);
        // Opening and searching work with any password, since item names are not encrypted; a
        // wrong one shows when the data is read.
        ASSERT_TRUE(h);
        std::int32_t index = -1;
        ASSERT_EQ(findZipItem(h, "sub/data.bin", false, &index, nullptr), kZipOk);
        std::string bytes(data.size(), '\0');
        const std::int32_t result = unzipItemToMemory(h, index, bytes.data(), bytes.size());
        if (right) {
            EXPECT_EQ(result, kZipOk);
        } else {
            // The archive's one check byte lets about one wrong password in
            // 256 through (its encryption header is new each run); the data
            // then fails to inflate. Either way nothing is given out.
            EXPECT_TRUE(result == kZipPassword || result == kZipFlation || result == kZipCorrupt) << std::hex << result;
            EXPECT_NE(bytes, data);
        }
        if (right) {
            EXPECT_EQ(bytes, data);
            EXPECT_EQ(readItem(h, indexOf(h, "Hello.txt"), text.size()), text);
        }
        closeZip(h);
    }
}

TEST_F(ZipReaderTest, AttributesAndTimesFollowTheWritersHost)
{
    // The DOS stamps have no zone, so the expected times hold for UTC.
    setenv("TZ", "UTC", 1);
    tzset();
    // Hosts are 3 for Unix, with the mode in the upper 16 bits of the attributes, and 0 for DOS,
    // with the attribute bits at the bottom. The "UT" extra field has a 5-byte body: a flag byte
    // of 1, saying that just the modification time follows, and that time in 4 bytes.
    ASSERT_TRUE(craftZip(path("attr.zip"), R"(
def item(name, system, attributes, extra=b''):
    i = zipfile.ZipInfo(name, (2020, 1, 2, 3, 4, 6))
    i.create_system = system
    i.external_attr = attributes
    i.extra = extra
    z.writestr(i, b'' if name.endswith('/') else name.encode())
item('folder/', 3, 0o40755 << 16)
item('rw.txt', 3, 0o100644 << 16)
item('ro.txt', 3, 0o100444 << 16)
item('dos.txt', 0, 0x01 | 0x02 | 0x20)
item('ut.txt', 3, 0o100644 << 16, struct.pack('<2sHBi', b'UT', 5, 1, 1000000000))
)"));
    ZipHandle* h = openZipFile(path("attr.zip"), nullptr);
    ASSERT_TRUE(h);
    // Unix modes are translated: a folder gives 0x10 | 0x20, a writable file 0x20, and one without
    // write permission 0x20 | 0x01. DOS bits pass through, so 0x01 | 0x02 | 0x20 stays 0x23.
    const std::uint32_t expected[] = {0x30, 0x20, 0x21, 0x23, 0x20};
    const ZipFileTime dos = unixTimeToFileTime(1577934246);
    for (std::int32_t i = 0; i < 5; ++i) {
        ZipEntry entry;
        ASSERT_EQ(readZipEntry(h, i, &entry), kZipOk);
        EXPECT_EQ(entry.attributes, expected[i]) << entry.name;
        EXPECT_EQ(entry.accessTime, dos) << entry.name;
        EXPECT_EQ(entry.creationTime, dos) << entry.name;
        // The extra field replaces the modification time alone; the other two times still come
        // from the DOS stamp.
        EXPECT_EQ(entry.modificationTime, entry.name == "ut.txt" ? unixTimeToFileTime(1000000000) : dos);
    }

    setExtractBase(h, path("out"));
    EXPECT_EQ(unzipItemToFile(h, 2, "ro.txt"), kZipOk);
    EXPECT_EQ(unzipItemToFile(h, 4, "ut.txt"), kZipOk);
    struct stat st { };
    ASSERT_EQ(::stat(path("out/ro.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    ASSERT_EQ(::stat(path("out/ut.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(st.st_atim.tv_sec, 1577934246);
    closeZip(h);
}

TEST_F(ZipReaderTest, FailuresAreCodesWithTexts)
{
    writeWholeFile(path("not.zip"), "plain text, no archive");
    EXPECT_EQ(openZipFile(path("not.zip"), nullptr), nullptr);
    char text[64];
    // The failed open returned no handle, so the reason has to be fetched through kZipLastResult.
    zipResultText(kZipLastResult, text, sizeof text);
    EXPECT_STREQ(text, "Couldn't create/open file");
    EXPECT_EQ(openZipFile(path("missing.zip"), nullptr), nullptr);

    // A pipe cannot seek, which reading a zip needs because its directory lies at the end.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    EXPECT_EQ(openZipHandle(pipeEnds[0], nullptr), nullptr);
    EXPECT_EQ(zipResultText(kZipLastResult, text, sizeof text), 38);
    EXPECT_STREQ(text, "Zip-bug: trying to seek the unseekable");
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);

    ZipHandle* h = openZipFile(path("a.zip"), nullptr);
    ASSERT_TRUE(h);
    EXPECT_EQ(findZipItem(h, "nothing", true, nullptr, nullptr), kZipNotFound);
    // The return value is the full length of the text even when it is cut: a buffer of 5 holds
    // "File" and the closing zero.
    EXPECT_EQ(zipResultText(kZipLastResult, text, 5), 29);
    EXPECT_STREQ(text, "File");
    // A null buffer of size 0 asks for the length alone. Fetching a text leaves the last result as
    // it was, so it is 29 again.
    EXPECT_EQ(zipResultText(kZipLastResult, nullptr, 0), 29);
    EXPECT_EQ(unzipItemToMemory(h, 99, text, sizeof text), kZipBadArguments);
    EXPECT_EQ(closeZip(h), kZipOk);
    zipResultText(0x1234, text, sizeof text);
    EXPECT_STREQ(text, "unknown zip result code");

    EXPECT_EQ(closeZip(nullptr), kZipBadArguments);
    // This handle lives on the stack, so closeZip has to refuse its kind before freeing anything.
    ZipHandle foreign;
    foreign.kind = 2;
    ZipEntry entry;
    EXPECT_FALSE(zipHandleValid(&foreign));
    EXPECT_FALSE(zipHandleValid(nullptr));
    EXPECT_EQ(readZipEntry(&foreign, 0, &entry), kZipModeMixed);
    EXPECT_EQ(unzipItemToFile(&foreign, 0, "x"), kZipModeMixed);
    EXPECT_EQ(closeZip(&foreign), kZipModeMixed);
}
