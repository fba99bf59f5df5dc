/*
 * Checks the steps an update package passes before it is installed: the signed manifest, the
 * version comparison, the size and hash of the file, and the unpacking. The helpers make the input
 * on the spot: a fresh key pair signs manifest texts, and a tar writer with gzip output builds
 * good and hostile archives in a temporary folder. The unpacking tests hand over an open
 * descriptor and a target folder, then look at both the result and what is left on disk. A refused
 * archive must leave no target folder behind, yet a folder that existed before must stay.
 */
#include "launcher/updater/PackageManifest.h"
#include "launcher/updater/TarUnpacker.h"
#include "launcher/updater/VerifiedPackage.h"
#include "launcher/updater/VersionOrder.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One archive member. The type is the tar type flag: '0' a file, '1' a hard link, '2' a symbolic
// link, '3' a character device, '5' a folder, 'x' a pax header for the entry that follows. The
// link is the target of a link entry and stays empty otherwise.
struct Entry
{
    Entry(std::string n, char t, std::string d, std::string l = "", unsigned m = 0644)
        : name(std::move(n)), type(t), data(std::move(d)), link(std::move(l)), mode(m)
    {
    }
    std::string name;
    char type;
    std::string data;
    std::string link;
    unsigned mode;
};

// A small tar writer, so that the tests can also build archives that no
// honest packer would make.
std::string tarOf(const std::vector<Entry>& entries)
{
    std::string out;
    for (const Entry& e : entries) {
        // Each header is one 512-byte block. Starting from zeros ends the text fields and leaves
        // the unused ones empty.
        char h[512] = {};
        std::snprintf(h, 100, "%s", e.name.c_str());
        // Numbers are octal text: seven digits and a NUL fill the 8-byte field, so 0755 becomes
        // "0000755".
        std::snprintf(h + 100, 8, "%07o", e.mode);
        std::snprintf(h + 108, 8, "%07o", 0);
        std::snprintf(h + 116, 8, "%07o", 0);
        std::snprintf(h + 124, 12, "%011llo", static_cast<unsigned long long>(e.data.size()));
        std::snprintf(h + 136, 12, "%011o", 0);
        h[156] = e.type;
        std::snprintf(h + 157, 100, "%s", e.link.c_str());
        // Magic and version take exactly 8 bytes. The literal is split because "\000" in one piece
        // would be read as a single octal escape and swallow the version's two zeros.
        std::memcpy(h + 257, "ustar\0" "00", 8);
        // The checksum counts its own field as eight spaces, so they must be in place before the
        // sum, and the other fields must be filled by then.
        std::memset(h + 148, ' ', 8);
        unsigned sum = 0;
        // Unsigned, so that name bytes above 127 add to the sum instead of lowering it.
        for (unsigned char c : h)
            sum += c;
        // Six digits and a NUL overwrite seven of the eight spaces; the last space stays, as the
        // format has it.
        std::snprintf(h + 148, 8, "%06o", sum);
        out.append(h, 512);
        out += e.data;
        // Pads the data to a whole block: 7 bytes get 505 zeros. The outer remainder keeps a full
        // last block, or an empty entry, from getting 512 more.
        out.append((512 - e.data.size() % 512) % 512, '\0');
    }
    // Two blocks of zeros mark the end of the archive.
    out.append(1024, '\0');
    return out;
}

// Returns void because the ASSERT macros leave the function with a plain return. That ends this
// helper, not the test that called it.
void writeGz(const fs::path& path, const std::string& bytes)
{
    gzFile f = gzopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(gzwrite(f, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
    gzclose(f);
}

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Owns a folder for the length of a scope. The destructor deletes it with its content, also when
// an ASSERT leaves the test early.
class TempDir
{
public:
    TempDir()
    {
        // mkdtemp writes the chosen name into this array, so it cannot be a string literal.
        char pattern[] = "/tmp/vantiro-updater-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A new Ed25519 key pair for each object, freed with it. The public half is kept as its 32 raw
// bytes, the form in which signatureHolds takes it.
struct KeyPair
{
    KeyPair()
    {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &key);
        EVP_PKEY_CTX_free(ctx);
        publicKey.resize(32);
        std::size_t n = 32;
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(publicKey.data()), &n);
    }
    ~KeyPair() { EVP_PKEY_free(key); }
    std::string sign(const std::string& text) const
    {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // No digest is named because Ed25519 hashes the message itself; for the same reason the
        // text is signed in one call and not fed in pieces. The signature has 64 bytes.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        std::string sig(64, '\0');
        std::size_t n = 64;
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &n,
                       reinterpret_cast<const unsigned char*>(text.data()), text.size());
        EVP_MD_CTX_free(ctx);
        return sig;
    }
    EVP_PKEY* key = nullptr;
    std::string publicKey;
};

std::string manifestText(const std::string& version, std::uint64_t size, const std::string& sha)
{
    return "[package]\nname=vantiro-" + version + ".tar.gz\nversion=" + version + "\nsize=" + std::to_string(size)
           + "\nsha256=" + sha + "\n";
}

// Hashes through an open descriptor with the package class's own function, which gives the hash in
// the form the manifest parser accepts.
std::string shaOfFile(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::string sha = VerifiedPackage::sha256Hex(fd);
    ::close(fd);
    return sha;
}

TEST(Manifest, SignatureHoldsOnlyForTheSignedTextAndKey)
{
    const KeyPair signer, other;
    const std::string text = manifestText("2.0.0.1", 10, std::string(64, 'a'));
    const std::string sig = signer.sign(text);
    EXPECT_TRUE(PackageManifest::signatureHolds(text, sig, signer.publicKey));

    std::string tamperedText = text;
    // Five characters past the match stands the first digit, so the signed size of 10 becomes 90
    // while the text keeps its length.
    tamperedText[text.find("size=10") + 5] = '9';
    std::string tamperedSig = sig;
    // One flipped bit must be enough to break the signature. The checks below also try a foreign
    // key, a signature one byte short and the key built into the program.
    tamperedSig[10] ^= 1;
    EXPECT_FALSE(PackageManifest::signatureHolds(tamperedText, sig, signer.publicKey));
    EXPECT_FALSE(PackageManifest::signatureHolds(text, tamperedSig, signer.publicKey));
    EXPECT_FALSE(PackageManifest::signatureHolds(text, sig, other.publicKey));
    EXPECT_FALSE(PackageManifest::signatureHolds(text, sig.substr(0, 63), signer.publicKey));
    EXPECT_FALSE(PackageManifest::signatureHolds(text, sig, PackageManifest::builtInPublicKey()));
}

TEST(Manifest, ParsesOnlyCompleteWellFormedText)
{
    const std::string sha(64, 'b');
    auto good = PackageManifest::parse(manifestText("3.1.0.7", 4096, sha));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->name, "vantiro-3.1.0.7.tar.gz");
    EXPECT_EQ(good->version, "3.1.0.7");
    EXPECT_EQ(good->size, 4096u);
    // Sizes past 4 GiB are whole.
    EXPECT_EQ(PackageManifest::parse(manifestText("1", 6000000000ULL, sha))->size, 6000000000ULL);

    // Each text differs from a good one in one point: no hash, a size that is no number, a size of
    // zero, a name that climbs out of its folder, a hash in capitals, and a size of twenty nines,
    // which is more than 64 bits can hold.
    const char* bad[] = {
        "[package]\nname=a\nversion=1\nsize=1\n",                                   // no hash
        "[package]\nname=a\nversion=1\nsize=x\nsha256=" "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n",
        "[package]\nname=a\nversion=1\nsize=0\nsha256=" "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n",
        "[package]\nname=../a\nversion=1\nsize=1\nsha256=" "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n",
        "[package]\nname=a\nversion=1\nsize=1\nsha256=" "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB\n",
        "[package]\nname=a\nversion=1\nsize=99999999999999999999999\nsha256="
        "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n",
    };
    for (const char* text : bad)
        EXPECT_FALSE(PackageManifest::parse(text)) << text;
}

TEST(Versions, OnlyANewerVersionIsTaken)
{
    struct Case
    {
        const char* candidate;
        const char* installed;
        bool newer;
    } cases[] = {
        {"2.0.0.1", "2.0.0.0", true}, {"2.0.0.0", "2.0.0.0", false}, {"1.9.9.9", "2.0.0.0", false},
        {"2.10", "2.9", true},        {"2.0.0.1", "2", true},        {"2", "2.0.0.0", false},
        {"3.1.0.7", "", true},        {"", "1.0", false},            {"2.x", "1.0", false},
        {"2..1", "1.0", false},       {"1.0.2014.8888", "3.0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionOrder::isNewer(c.candidate, c.installed), c.newer) << c.candidate << " vs " << c.installed;
}

TEST(VerifiedPackageTest, ChecksSizeAndHashOfTheOpenFile)
{
    TempDir dir;
    const fs::path file = dir.path() / "p.tar.gz";
    writeGz(file, tarOf({{"vantiro", '0', "program"}}));
    const auto size = fs::file_size(file);
    const std::string sha = shaOfFile(file);

    std::string error;
    auto ok = VerifiedPackage::open(file, *PackageManifest::parse(manifestText("2", size, sha)), error);
    EXPECT_TRUE(ok.valid()) << error;

    // One byte more than the file has; the error must speak of bytes, so the size and not the hash
    // was the reason.
    auto wrongSize = VerifiedPackage::open(file, *PackageManifest::parse(manifestText("2", size + 1, sha)), error);
    EXPECT_FALSE(wrongSize.valid());
    EXPECT_NE(error.find("bytes"), std::string::npos);

    std::string bytes = readAll(file);
    // Flips one bit and keeps the length, so the size check passes and the hash has to find the
    // change.
    bytes[bytes.size() / 2] ^= 0x40;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    auto tampered = VerifiedPackage::open(file, *PackageManifest::parse(manifestText("2", size, sha)), error);
    EXPECT_FALSE(tampered.valid());
    EXPECT_NE(error.find("SHA-256"), std::string::npos);

    const fs::path link = dir.path() / "link.tar.gz";
    fs::create_symlink(file, link);
    auto viaLink = VerifiedPackage::open(link, *PackageManifest::parse(manifestText("2", size, sha)), error);
    EXPECT_FALSE(viaLink.valid());
}

TEST(Unpack, MakesAPrivateFolderWithTheFiles)
{
    TempDir dir;
    const fs::path file = dir.path() / "p.tar.gz";
    // The archive has an entry for lib but none for data, so the unpacker has to make that parent
    // folder itself. The leading "./" must not show in the result.
    writeGz(file, tarOf({{"lib", '5', "", "", 0755},
                         {"lib/libvantirodll.so", '0', "library", "", 0755},
                         {"./data/readme.txt", '0', "text"}}));
    const int fd = ::open(file.c_str(), O_RDONLY);
    std::string error;
    const fs::path target = dir.path() / "2.0.0.1";
    ASSERT_TRUE(TarUnpacker::unpack(fd, target, error)) << error;
    ::close(fd);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // Access is for the owner alone. The library's 0755 in the archive likewise comes out as 0700:
    // the owner may run it, and the bits for group and others are dropped.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(readAll(target / "lib/libvantirodll.so"), "library");
    EXPECT_EQ(readAll(target / "data/readme.txt"), "text");
    ASSERT_EQ(::stat((target / "lib/libvantirodll.so").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Unpack, RefusesEntriesThatLeaveTheFolderAndLeavesNothing)
{
    struct Case
    {
        const char* what;
        std::vector<Entry> entries;
    } cases[] = {
        {"absolute", {{"/tmp/x", '0', "x"}}},
        {"dot-dot", {{"a/../../x", '0', "x"}}},
        {"symbolic link", {{"l", '2', "", "/etc"}, {"l/passwd", '0', "x"}}},
        {"hard link", {{"h", '1', "", "/etc/passwd"}}},
        {"device", {{"d", '3', ""}}},
        {"same name twice", {{"a", '0', "1"}, {"a", '0', "2"}}},
        {"empty name", {{"", '0', "x"}}},
    };
    for (const Case& c : cases) {
        // A folder for each case, so that what one case leaves cannot decide the next.
        TempDir dir;
        const fs::path file = dir.path() / "p.tar.gz";
        writeGz(file, tarOf(c.entries));
        const int fd = ::open(file.c_str(), O_RDONLY);
        std::string error;
        EXPECT_FALSE(TarUnpacker::unpack(fd, dir.path() / "v", error)) << c.what;
        ::close(fd);
        EXPECT_FALSE(fs::exists(dir.path() / "v")) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// A pax record's length counts the whole record, its digits included. A
// sign, a length that cannot hold the record or one past the header must
// end the reading of the records (the entry keeps the name in its own
// header), never send it back or round without end.
TEST(Unpack, PaxRecordsWithImpossibleLengthsEndTheirReading)
{
    // The length includes its own digits, so the count of digits grows until it agrees with the
    // total. For "path=b/c.txt" the rest is 14 bytes: one digit would make 15, which needs two,
    // and two digits make 16, which fits.
    auto record = [](const std::string& text) {
        const std::string line = " " + text + "\n";
        std::size_t digits = 1;
        while (std::to_string(line.size() + digits).size() != digits)
            ++digits;
        return std::to_string(line.size() + digits) + line;
    };
    struct Case
    {
        const char* what;
        std::string records;
        // The file that must hold the payload. A good record renames the entry to b/c.txt; after a
        // bad one the name stays a, even where a good record follows it.
        const char* landsAt;
    } cases[] = {
        {"well formed", record("path=b/c.txt"), "b/c.txt"},
        {"negative length", "-5 path=evil\n" + record("path=b/c.txt"), "a"},
        {"negative length after a record", record("mtime=1") + "-20 path=evil\n", "a"},
        {"length past the header", "999 path=evil\n", "a"},
        {"length inside its own digits", "2 path=evil\n", "a"},
        {"no digits", " path=evil\n", "a"},
        {"digits without end", std::string(40, '9') + " path=evil\n", "a"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path file = dir.path() / "p.tar.gz";
        // The pax header comes first because its records apply to the entry after it.
        writeGz(file, tarOf({{"PaxHeader", 'x', c.records}, {"a", '0', "payload"}}));
        const int fd = ::open(file.c_str(), O_RDONLY);
        std::string error;
        EXPECT_TRUE(TarUnpacker::unpack(fd, dir.path() / "v", error)) << c.what << ": " << error;
        ::close(fd);
        EXPECT_EQ(readAll(dir.path() / "v" / c.landsAt), "payload") << c.what;
    }
}

TEST(Unpack, RefusesCutAndForeignArchivesAndAnExistingFolder)
{
    TempDir dir;
    // 4608 bytes: a header of 512, 3000 of data with 72 of padding, and the end marker of 1024.
    const std::string whole = tarOf({{"a", '0', std::string(3000, 'z')}});
    struct Case
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut inside an entry", whole.substr(0, 1024)},
        {"no end marker", whole.substr(0, whole.size() - 1024)},
        {"not a tar", std::string(2048, 'q')},
    };
    for (const Case& c : cases) {
        const fs::path file = dir.path() / "p.tar.gz";
        writeGz(file, c.bytes);
        const int fd = ::open(file.c_str(), O_RDONLY);
        std::string error;
        EXPECT_FALSE(TarUnpacker::unpack(fd, dir.path() / "v", error)) << c.what;
        ::close(fd);
        EXPECT_FALSE(fs::exists(dir.path() / "v")) << c.what;
    }
    // The archive is whole this time, so the existing folder is the reason for the refusal.
    // Cleaning up after a failure must not remove a folder that the call did not make.
    fs::create_directory(dir.path() / "existing");
    fs::path file = dir.path() / "p.tar.gz";
    writeGz(file, whole);
    const int fd = ::open(file.c_str(), O_RDONLY);
    std::string error;
    EXPECT_FALSE(TarUnpacker::unpack(fd, dir.path() / "existing", error));
    ::close(fd);
    EXPECT_TRUE(fs::exists(dir.path() / "existing"));
}

TEST(Unpack, EntryNames)
{
    // Two dots are refused as a complete path part, not inside a name such as "a..b".
    for (const char* good : {"a", "a/b", "./a", "a/./b", "a/", "a..b", "..a"})
        EXPECT_TRUE(TarUnpacker::entryNameStaysInside(good)) << good;
    // "a/.." is refused although it would end inside the folder, and "." and "./" because they
    // name the folder itself.
    for (const char* bad : {"", "/a", "..", "../a", "a/..", "a/../b", ".", "./"})
        EXPECT_FALSE(TarUnpacker::entryNameStaysInside(bad)) << bad;
}

} // namespace
