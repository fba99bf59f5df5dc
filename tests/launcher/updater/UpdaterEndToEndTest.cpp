#include "launcher/updater/VerifiedPackage.h"
#include "tests/launcher/updater/TestHttpsServer.h"
#include "tests/launcher/updater/UpdaterUser.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A tar.gz holding one file.
void writePackage(const fs::path& path, const std::string& name, const std::string& content)
{
    char h[512] = {};
    std::snprintf(h, 100, "%s", name.c_str());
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
    gzFile f = gzopen(path.c_str(), "wb");
    gzwrite(f, tar.data(), static_cast<unsigned>(tar.size()));
    gzclose(f);
}

struct Signer
{
    Signer()
    {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &key);
        EVP_PKEY_CTX_free(ctx);
        unsigned char raw[32];
        std::size_t n = 32;
        EVP_PKEY_get_raw_public_key(key, raw, &n);
        for (unsigned char c : raw) {
            char two[3];
            std::snprintf(two, 3, "%02x", c);
            publicHex += two;
        }
    }
    ~Signer() { EVP_PKEY_free(key); }
    Signer(const Signer&) = delete;
    Signer& operator=(const Signer&) = delete;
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
    std::string publicHex;
};

// Whether a process of this user runs the program file `path`.
bool imageRuns(const std::string& path)
{
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::error_code ec;
        if (fs::read_symlink(entry.path() / "exe", ec) == path)
            return true;
    }
    return false;
}

// Waits until a started program has replaced the starter's image.
bool waitForImage(const std::string& path)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (imageRuns(path))
            return true;
        ::poll(nullptr, 0, 10);
    }
    return false;
}

class UpdaterEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.started()) << server.error();
        log = env.root() + "/appmain.log";
        // An English user: the updater speaks English from its own
        // catalogues, also while the version folder it repairs is missing.
        writeFile(env.vantiroConfigDir() + "/settingConfig.ini", "[language]\ntype=1\n");
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            const char* value = std::getenv(name);
            savedDisplays.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("VANTIRO_TEST_APPMAIN_LOG", log.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("VANTIRO_TEST_APPMAIN_LOG");
        // The next case has the display it was given.
        for (const auto& [name, value] : savedDisplays) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }

    // Without a display the updater works without its window, as in a silent
    // run; refusals then end without the failure box a user would close.
    static void withoutDisplay()
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }

    // An installation root whose launcher asks `serverUrl` and trusts `keyHex`.
    std::string makeRoot(const std::string& name, const std::string& installed, const std::string& serverUrl,
                         const std::string& keyHex)
    {
        const std::string root = env.root() + "/" + name;
        fs::create_directories(root);
        fs::copy_file(VANTIRO_TEST_LAUNCHER, root + "/vantiro");
        writeFile(root + "/version.ini", "[config]\nver=" + installed + "\n");
        if (!installed.empty())
            fs::copy_file(VANTIRO_TEST_FAKE_APPMAIN, (fs::create_directories(root + "/" + installed),
                                                      root + "/" + installed + "/libvantirodll.so"));
        writeFile(root + "/updater.ini", "[updater]\nserver1=" + serverUrl + "\nserver2=" + serverUrl
                                             + "\npublicKey=" + keyHex + "\ncaFile=" + server.caFile() + "\n");
        return root;
    }

    // Publishes `version` on the server; `tamper` spoils one thing.
    void publish(const std::string& version, const std::string& tamper = "")
    {
        const std::string name = "vantiro-" + version + ".tar.gz";
        const fs::path package = fs::path(server.root()) / "mirror" / name;
        fs::create_directories(package.parent_path());
        writePackage(package, "libvantirodll.so", readAll(VANTIRO_TEST_FAKE_APPMAIN));
        const int fd = ::open(package.c_str(), O_RDONLY);
        const std::string sha = VerifiedPackage::sha256Hex(fd);
        ::close(fd);
        const auto size = fs::file_size(package);
        std::string manifest = "[package]\nname=" + name + "\nversion=" + version + "\nsize=" + std::to_string(size)
                               + "\nsha256=" + sha + "\n";
        const Signer stranger;
        std::string signature = (tamper == "key" ? stranger : signer).sign(manifest);
        if (tamper == "manifest")
            manifest.replace(manifest.find("sha256=") + 7, 1, manifest[manifest.find("sha256=") + 7] == 'a' ? "b" : "a");
        if (tamper == "package") {
            std::string bytes = readAll(package);
            bytes[bytes.size() / 2] ^= 0x20;
            writeFile(package, bytes);
        }
        writeFile(package.string() + ".manifest", manifest);
        writeFile(package.string() + ".manifest.sig", signature);
        writeFile(fs::path(server.root()) / "kutaupdate" / "updateconfig.php",
            "[OvelaCameraUpdate]\r\nName=" + name + "\r\nVersion=" + version + "\r\nfilesize="
                + std::to_string(tamper == "size" ? size + 1 : size) + "\r\n[config]\r\nshowversion=" + version
                + "\r\nconfig0=" + server.url("/mirror") + "\r\n[comment]\r\nb\r\n1. new\r\ne\r\n");
    }

    // The folder the restarted product was loaded from, as it logged it.
    std::string productFolderRun()
    {
        const std::string product = restartedProductLog();
        const std::size_t at = product.rfind("folder=");
        return at == std::string::npos ? std::string() : product.substr(at + 7, product.find('\n', at) - at - 7);
    }

    // Waits until the restarted product has written its log.
    std::string restartedProductLog()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (readAll(log).empty() && std::chrono::steady_clock::now() < deadline)
            ::poll(nullptr, 0, 20);
        return readAll(log);
    }

    std::vector<std::pair<const char*, std::optional<std::string>>> savedDisplays;
    TestHttpsServer server;
    TempXdgEnv env;
    Signer signer;
    std::string log;
};

TEST_F(UpdaterEndToEnd, AnEmptyInstallationUpdatesAndRestartsIntoTheNewVersion)
{
    publish("2.1.0.0");
    const std::string root = makeRoot("root", "", server.url(""), signer.publicHex);
    // Under the test display the update shows its window; the restart comes from the window.
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    const UpdaterSeen seen = runAsAUser(root + "/vantiro", {});
    const std::string& out = seen.output;
    ASSERT_EQ(seen.rc, 0) << out;
    EXPECT_NE(out.find("the window shows version \"2.1.0.0\""), std::string::npos) << out;
    EXPECT_NE(out.find("installed version 2.1.0.0"), std::string::npos) << out;
    EXPECT_NE(readAll(root + "/version.ini").find("ver=2.1.0.0"), std::string::npos);
    const std::string product = restartedProductLog();
    EXPECT_NE(product.find("folder=" + fs::canonical(root + "/2.1.0.0").string() + "\n"), std::string::npos)
        << product << out;
}

TEST_F(UpdaterEndToEnd, RefusedUpdatesKeepTheInstalledVersion)
{
    withoutDisplay();
    struct Case
    {
        const char* what;
        const char* offered;
        const char* tamper;
        bool plainHttp;
        const char* says;
    } cases[] = {
        {"tampered package", "2.1.0.0", "package", false, "does not have the manifest's SHA-256"},
        {"tampered manifest", "2.1.0.0", "manifest", false, "not signed by the update key"},
        {"wrong key", "2.1.0.0", "key", false, "not signed by the update key"},
        {"offered size differs from the signed one", "2.1.0.0", "size", false, "gives the size"},
        {"older version", "1.9.0.0", "", false, "not newer than the installed 2.0.0.0"},
        {"plain HTTP address", "2.1.0.0", "", true, "not an https:// address"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        publish(c.offered, c.tamper);
        const std::string url = c.plainHttp ? "http" + server.url("").substr(5) : server.url("");
        const std::string root = makeRoot("root" + std::to_string(++index), "2.0.0.0", url, signer.publicHex);
        std::string out;
        EXPECT_EQ(ChildProcess::run(root + "/vantiro", {"-update", "-install"}, &out), 0) << out;
        EXPECT_EQ(readAll(root + "/version.ini"), "[config]\nver=2.0.0.0\n") << out;
        EXPECT_FALSE(fs::exists(root + "/" + c.offered)) << out;
        EXPECT_TRUE(fs::exists(root + "/2.0.0.0/libvantirodll.so")) << out;
        EXPECT_EQ(out.find("installed version"), std::string::npos) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
}

TEST_F(UpdaterEndToEnd, ASecondUpdaterLeavesTheWorkToTheFirst)
{
    withoutDisplay();
    publish("2.1.0.0");
    const std::string root = makeRoot("root", "2.0.0.0", server.url(""), signer.publicHex);
    // This test holds the updater's lock, as a running updater would.
    const std::string folder = env.dataHome() + "/vantiro/install";
    fs::create_directories(folder);
    const int lock = ::open((folder + "/updater.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    std::string out;
    EXPECT_EQ(ChildProcess::run(root + "/vantiro", {"-update", "-install"}, &out), 0) << out;
    EXPECT_NE(out.find("another updater is at work"), std::string::npos) << out;
    EXPECT_EQ(readAll(root + "/version.ini"), "[config]\nver=2.0.0.0\n");
    ::close(lock);
    EXPECT_EQ(ChildProcess::run(root + "/vantiro", {"-update", "-install"}, &out), 0) << out;
    EXPECT_NE(out.find("installed version 2.1.0.0"), std::string::npos) << out;
}

TEST_F(UpdaterEndToEnd, KillEndsOnlyNamedProgramsOfItsOwnFolder)
{
    const std::string root = makeRoot("root", "2.0.0.0", server.url(""), signer.publicHex);
    const std::string elsewhere = env.root() + "/elsewhere";
    fs::create_directories(elsewhere);
    for (const std::string& folder : {root, elsewhere})
        fs::copy_file("/usr/bin/sleep", folder + "/sleeper");
    fs::copy_file("/usr/bin/sleep", root + "/other");
    ChildProcess mine, foreign, unnamed;
    ASSERT_TRUE(mine.start(root + "/sleeper", {"120"}));
    ASSERT_TRUE(foreign.start(elsewhere + "/sleeper", {"120"}));
    ASSERT_TRUE(unnamed.start(root + "/other", {"120"}));
    for (const std::string& program : {root + "/sleeper", elsewhere + "/sleeper", root + "/other"})
        ASSERT_TRUE(waitForImage(program)) << program;
    std::string out;
    EXPECT_EQ(ChildProcess::run(root + "/vantiro", {"-kill:SLEEPER vantiro-none"}, &out), 0) << out;
    mine.wait();
    EXPECT_EQ(mine.termSignal(), SIGTERM);
    EXPECT_TRUE(imageRuns(elsewhere + "/sleeper"));
    EXPECT_TRUE(imageRuns(root + "/other"));
}

} // namespace

TEST_F(UpdaterEndToEnd, EachUpdateEndsInWhatTheUserShouldSeeAndTheRightVersionRuns)
{
    struct Case
    {
        const char* what;
        const char* installed;
        bool installedBroken; // its library is gone: the launcher repairs it
        const char* offered;
        const char* tamper;
        std::vector<std::string> args; // none: the user starts the program
        const char* status; // the window's last status line
        const char* box; // in the box the updater ends with ("": no box)
        const char* runsAfter;
    };
    const Case cases[] = {
        {"good update", "2.0.0.0", false, "2.1.0.0", "", {"-update", "-install"}, "Installed, starting...", "",
            "2.1.0.0"},
        {"tampered package", "2.0.0.0", false, "2.1.0.0", "package", {"-update", "-install"},
            "Refused: the downloaded package is damaged.", "Vantiro 2.0.0.0 starts as before.", "2.0.0.0"},
        {"wrong signature", "2.0.0.0", false, "2.1.0.0", "key", {"-update", "-install"},
            "Refused: the update is not signed by Vantiro.", "Vantiro 2.0.0.0 starts as before.", "2.0.0.0"},
        {"older version", "2.0.0.0", false, "1.9.0.0", "", {"-update", "-install"},
            "Refused: version 1.9.0.0 is older than 2.0.0.0.", "Vantiro 2.0.0.0 starts as before.", "2.0.0.0"},
        {"repair of the installed version", "2.1.0.0", true, "2.1.0.0", "", {}, "Installed, starting...", "",
            "2.1.0.0"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        publish(c.offered, c.tamper);
        const std::string root = makeRoot("root" + std::to_string(++index), c.installed, server.url(""),
                                          signer.publicHex);
        // An older version's folder, one update further back.
        fs::create_directories(root + "/1.0.0.0");
        fs::copy_file(VANTIRO_TEST_FAKE_APPMAIN, root + "/1.0.0.0/libvantirodll.so");
        if (c.installedBroken)
            fs::remove(root + "/" + c.installed + "/libvantirodll.so");
        fs::remove(log);
        const UpdaterSeen shown = runAsAUser(root + "/vantiro", c.args);
        EXPECT_EQ(shown.rc, 0) << shown.output;
        EXPECT_EQ(shown.status, c.status) << shown.output;
        if (*c.box) {
            EXPECT_NE(shown.box.find(c.box), std::string::npos) << shown.output;
        } else {
            EXPECT_TRUE(shown.box.empty()) << shown.output;
        }
        EXPECT_EQ(productFolderRun(), fs::canonical(root + "/" + c.runsAfter).string()) << shown.output;
        EXPECT_TRUE(fs::exists(root + "/" + std::string(c.installed))) << "the version before stays";
        EXPECT_FALSE(fs::exists(root + "/1.0.0.0")) << "an older version's folder goes once a version has started";
    }
}

TEST_F(UpdaterEndToEnd, StallingServersAreGivenUpAfterTheirTimeOutAndSaidSo)
{
    publish("2.1.0.0");
    // A configuration under /stall/ names the stalling mirror.
    const std::string offer = readAll(fs::path(server.root()) / "kutaupdate" / "updateconfig.php");
    std::string stalledOffer = offer;
    stalledOffer.replace(stalledOffer.find(server.url("/mirror")), server.url("/mirror").size(),
                         server.url("/stall/mirror"));
    writeFile(fs::path(server.root()) / "stalledmirror" / "kutaupdate" / "updateconfig.php", stalledOffer);

    // A port where nothing listens: the second server refuses at once.
    const std::string refusing = "https://127.0.0.1:1";
    struct Case
    {
        const char* what;
        std::string server;
        const char* status;
        const char* box;
    };
    const Case cases[] = {
        {"stalled configuration server", server.url("/stall"), "The update server did not answer within 10 seconds.",
            "Vantiro 2.0.0.0 starts as before."},
        {"stalled mirror", server.url("/stalledmirror"), "The download stopped: nothing came for 10 seconds.",
            "The update package could not be downloaded!"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string root = makeRoot("stall" + std::to_string(++index), "2.0.0.0", c.server, signer.publicHex);
        writeFile(root + "/updater.ini", "[updater]\nserver1=" + c.server + "\nserver2=" + refusing
                                             + "\npublicKey=" + signer.publicHex + "\ncaFile=" + server.caFile()
                                             + "\n");
        fs::remove(log);
        const UpdaterSeen shown = runAsAUser(root + "/vantiro", {"-update", "-install"});
        EXPECT_EQ(shown.rc, 0) << shown.output;
        EXPECT_EQ(shown.status, c.status) << shown.output;
        EXPECT_NE(shown.box.find(c.box), std::string::npos) << shown.output;
        // Ten seconds and the user's reading; not the minute a stalled
        // request took before.
        EXPECT_LT(shown.took.count(), 45) << shown.output;
        EXPECT_EQ(productFolderRun(), fs::canonical(root + "/2.0.0.0").string()) << shown.output;
        EXPECT_EQ(readAll(root + "/version.ini"), "[config]\nver=2.0.0.0\n");
    }
}

TEST_F(UpdaterEndToEnd, ADisplayThatIsGoneMeansAnUpdateWithoutItsWindow)
{
    publish("2.1.0.0");
    const std::string root = makeRoot("root", "2.0.0.0", server.url(""), signer.publicHex);
    setenv("DISPLAY", ":4242", 1);
    std::string out;
    EXPECT_EQ(ChildProcess::run(root + "/vantiro", {"-update", "-install"}, &out), 0) << out;
    EXPECT_NE(out.find("updating without a window"), std::string::npos) << out;
    EXPECT_NE(out.find("installed version 2.1.0.0"), std::string::npos) << out;
}

// A copied installation whose version folder (or the main library in it) is
// gone, on a day the update server cannot be reached: the box says that the
// program cannot start and what is missing, in the user's language, and the
// start ends with a failure status instead of 0 with nothing running.
TEST_F(UpdaterEndToEnd, AnInstallationThatCannotStartSaysWhyAndEndsWithAFailure)
{
    const std::string refusing = "https://127.0.0.1:1";
    struct Case {
        const char* what;
        const char* language; // settingConfig.ini's type: 0 Chinese, 1 English
        const char* gone; // below the version folder's parent
        const char* says;
        const char* cause;
    };
    const Case cases[] = {
        {"English, the version folder renamed", "1", "2.0.0.0", "Vantiro cannot start: %1 is missing or cannot be read.",
            "The update server cannot be reached."},
        {"Chinese, the main library gone", "0", "2.0.0.0/libvantirodll.so", "Vantiro 无法启动：%1 缺失或无法读取。",
            "无法连接更新服务器。"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(env.vantiroConfigDir() + "/settingConfig.ini", std::string("[language]\ntype=") + c.language + "\n");
        const std::string root = makeRoot("broken" + std::to_string(++index), "2.0.0.0", refusing, signer.publicHex);
        const std::string missing = root + "/" + c.gone;
        if (std::string(c.gone).find('/') == std::string::npos)
            fs::rename(missing, root + "/2.0.0.0-copy");
        else
            fs::remove(missing);
        fs::remove(log);
        const UpdaterSeen shown = runAsAUser(root + "/vantiro", {});
        EXPECT_EQ(shown.rc, 1) << shown.output;
        std::string says = c.says;
        says.replace(says.find("%1"), 2, missing);
        EXPECT_EQ(shown.box.rfind(says, 0), 0u) << shown.output;
        EXPECT_NE(shown.box.find(c.cause), std::string::npos) << shown.output;
        EXPECT_TRUE(readAll(log).empty()) << "a product started";
    }
    // version.ini there, naming no version, and no version installed to name
    // instead: the box says so, not that the file is missing.
    for (const char* language : {"1", "0"}) {
        SCOPED_TRACE(language);
        writeFile(env.vantiroConfigDir() + "/settingConfig.ini", std::string("[language]\ntype=") + language + "\n");
        const std::string root = makeRoot(std::string("unnamed") + language, "2.0.0.0", refusing, signer.publicHex);
        fs::remove_all(root + "/2.0.0.0");
        writeFile(root + "/version.ini", "[config]\nver=\n");
        fs::remove(log);
        const UpdaterSeen shown = runAsAUser(root + "/vantiro", {});
        EXPECT_EQ(shown.rc, 1) << shown.output;
        std::string says = std::string(language) == "1"
            ? "Vantiro cannot start: %1 names no version, and no version is installed beside it."
            : "Vantiro 无法启动：%1 未指明版本，旁边也没有已安装的版本。";
        says.replace(says.find("%1"), 2, root + "/version.ini");
        EXPECT_EQ(shown.box.rfind(says, 0), 0u) << shown.box;
        EXPECT_EQ(shown.box.find("missing"), std::string::npos) << shown.box;
        EXPECT_NE(shown.output.find("names no version"), std::string::npos) << shown.output;
        EXPECT_TRUE(readAll(log).empty()) << "a product started";
    }
    writeFile(env.vantiroConfigDir() + "/settingConfig.ini", "[language]\ntype=1\n");
}
