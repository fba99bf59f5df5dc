#include "launcher/updater/UpdateInstaller.h"
#include "launcher/updater/VerifiedPackage.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

// A one-file tar.gz: "libvantirodll.so" holding `content`.
std::string packageBytes(const std::string& content)
{
    char h[512] = {};
    std::snprintf(h, 100, "libvantirodll.so");
    std::snprintf(h + 100, 8, "%07o", 0755);
    std::snprintf(h + 108, 8, "%07o", 0);
    std::snprintf(h + 116, 8, "%07o", 0);
    std::snprintf(h + 124, 12, "%011zo", content.size());
    std::snprintf(h + 136, 12, "%011o", 0);
    h[156] = '0';
    std::memcpy(h + 257, "ustar\0" "00", 8);
    std::memset(h + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : h)
        sum += c;
    std::snprintf(h + 148, 8, "%06o", sum);
    std::string tar(h, 512);
    tar += content;
    tar.append((512 - content.size() % 512) % 512 + 1024, '\0');
    return tar;
}

struct Signer
{
    Signer()
    {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &key);
        EVP_PKEY_CTX_free(ctx);
        publicKey.resize(32);
        std::size_t n = 32;
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(publicKey.data()), &n);
    }
    ~Signer() { EVP_PKEY_free(key); }
    std::string sign(const std::string& text) const
    {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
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

class Install : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vantiro-install-XXXXXX";
        folder = ::mkdtemp(pattern);
        std::ofstream(folder / "version.ini") << "[config]\nver=2.0.0.0\n";
        fs::create_directory(folder / "2.0.0.0");
    }
    void TearDown() override { fs::remove_all(folder); }

    // A signed package of `version`; `tamper` changes one thing after signing.
    UpdateInstaller::Package package(const std::string& version, const std::string& tamper = "")
    {
        const fs::path path = folder / "package.tar.gz";
        gzFile f = gzopen(path.c_str(), "wb");
        const std::string tar = packageBytes("library " + version);
        gzwrite(f, tar.data(), static_cast<unsigned>(tar.size()));
        gzclose(f);
        const int fd = ::open(path.c_str(), O_RDONLY);
        const std::string sha = VerifiedPackage::sha256Hex(fd);
        ::close(fd);
        UpdateInstaller::Package p;
        p.path = path;
        p.manifestText = "[package]\nname=vantiro.tar.gz\nversion=" + version + "\nsize="
                         + std::to_string(fs::file_size(path)) + "\nsha256=" + sha + "\n";
        p.signature = signer.sign(p.manifestText);
        p.publicKey = signer.publicKey;
        if (tamper == "package")
            std::ofstream(path, std::ios::binary | std::ios::app) << "x";
        else if (tamper == "manifest")
            p.manifestText.replace(p.manifestText.find("version=") + 8, 1, "9");
        else if (tamper == "key")
            p.publicKey = Signer().publicKey;
        return p;
    }

    Signer signer;
    fs::path folder;
};

TEST_F(Install, UnpacksANewerVersionAndSwitchesToIt)
{
    std::string version, error;
    ASSERT_TRUE(UpdateInstaller::install(folder, package("2.1.0.0"), version, error)) << error;
    EXPECT_EQ(version, "2.1.0.0");
    EXPECT_EQ(UpdateInstaller::installedVersion(folder), "2.1.0.0");
    std::ifstream lib(folder / "2.1.0.0" / "libvantirodll.so");
    std::stringstream s;
    s << lib.rdbuf();
    EXPECT_EQ(s.str(), "library 2.1.0.0");
    struct stat st {};
    ASSERT_EQ(::stat((folder / "2.1.0.0").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(fs::exists(folder / "version.ini.new"));
}

TEST_F(Install, RefusedPackagesLeaveTheInstalledVersion)
{
    struct Case
    {
        const char* what;
        const char* version;
        const char* tamper;
    } cases[] = {
        {"tampered package", "2.1.0.0", "package"},
        {"tampered manifest", "2.1.0.0", "manifest"},
        {"wrong key", "2.1.0.0", "key"},
        {"older version", "1.9.0.0", ""},
        {"same version", "2.0.0.0", ""},
        {"the folderless version", "1.0.2014.8888", ""},
    };
    for (const Case& c : cases) {
        std::string version, error;
        EXPECT_FALSE(UpdateInstaller::install(folder, package(c.version, c.tamper), version, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(UpdateInstaller::installedVersion(folder), "2.0.0.0") << c.what;
        EXPECT_FALSE(fs::exists(folder / "2.1.0.0")) << c.what;
        EXPECT_FALSE(fs::exists(folder / ".2.1.0.0.unpacking")) << c.what;
    }
}

TEST_F(Install, ARepairReinstallsTheInstalledVersionAndNothingOlder)
{
    // The installed version's library is gone: the launcher cannot start it.
    std::ofstream(folder / "version.ini") << "[config]\nver=2.0.0.0\nprevious=1.9.0.0\n";
    struct Case {
        const char* what;
        const char* version;
        UpdateInstaller::Mode mode;
        bool installs;
        UpdateFailure::Kind why;
    };
    const Case cases[] = {
        {"an update refuses the same version", "2.0.0.0", UpdateInstaller::Mode::Update, false,
            UpdateFailure::Kind::UpToDate},
        {"a repair refuses an older one", "1.9.0.0", UpdateInstaller::Mode::Repair, false,
            UpdateFailure::Kind::Older},
        {"a repair takes the same version", "2.0.0.0", UpdateInstaller::Mode::Repair, true,
            UpdateFailure::Kind::NotInstalled},
    };
    for (const Case& c : cases) {
        std::string version, error;
        UpdateFailure::Kind why = UpdateFailure::Kind::NotInstalled;
        EXPECT_EQ(UpdateInstaller::install(folder, package(c.version), version, error, c.mode, &why), c.installs)
            << c.what << ": " << error;
        if (!c.installs) {
            EXPECT_EQ(why, c.why) << c.what;
        }
    }
    std::ifstream lib(folder / "2.0.0.0" / "libvantirodll.so");
    std::stringstream s;
    s << lib.rdbuf();
    EXPECT_EQ(s.str(), "library 2.0.0.0");
    EXPECT_EQ(UpdateInstaller::installedVersion(folder), "2.0.0.0");
    EXPECT_EQ(UpdateInstaller::previousVersion(folder), "1.9.0.0") << "a repair keeps the version named before";
    EXPECT_FALSE(fs::exists(folder / ".2.0.0.0.replaced"));
    EXPECT_FALSE(fs::exists(folder / ".2.0.0.0.unpacking"));
}

// "1.0.0.1." is no version: neither newer nor older than any, it would refuse
// every package for ever. Whatever signed version comes is put in place.
TEST_F(Install, AVersionTextThatIsNoVersionTakesTheSignedOne)
{
    for (const auto mode : {UpdateInstaller::Mode::Repair, UpdateInstaller::Mode::Update}) {
        std::ofstream(folder / "version.ini") << "[config]\nver=2.0.0.0.\nprevious=1.9.0.0\n";
        std::string version, error;
        UpdateFailure::Kind why = UpdateFailure::Kind::NotInstalled;
        EXPECT_TRUE(UpdateInstaller::install(folder, package("2.0.0.0"), version, error, mode, &why)) << error;
        EXPECT_EQ(UpdateInstaller::installedVersion(folder), "2.0.0.0");
        EXPECT_EQ(UpdateInstaller::previousVersion(folder), "1.9.0.0") << "the unreadable text is no version to keep";
    }
}

TEST_F(Install, AnUpdateNamesTheVersionItReplaces)
{
    std::string version, error;
    ASSERT_TRUE(UpdateInstaller::install(folder, package("2.1.0.0"), version, error)) << error;
    EXPECT_EQ(UpdateInstaller::previousVersion(folder), "2.0.0.0");
}

} // namespace
