/*
 * Takes a made-up build through the whole update path: openssl makes a signing key, the
 * MAKE_UPDATE script packs and signs the build, and UpdateInstaller::install() unpacks the result
 * into a product folder. The public key the script prints is what the installer gets, so the two
 * sides must agree on key, signature and manifest. Two further script runs with bad arguments must
 * fail.
 */
#include "launcher/updater/UpdateInstaller.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the manifest and signature bytes as they are. A file that cannot be opened
// gives an empty string, which then fails the comparison at the caller.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Turns two digits into one byte: "0aff" gives 0x0a and 0xff. An odd last digit is dropped, and
// std::stoi throws on a pair that does not start with a number.
std::string fromHex(const std::string& hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

TEST(MakeUpdate, BuildsAPackageThatTheUpdaterInstalls)
{
    TempXdgEnv env;
    const fs::path top = env.root();
    fs::create_directories(top / "build/3.0.0.0/lib");
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // script reads it.
    std::ofstream(top / "build/3.0.0.0/libvantirodll.so") << "library";
    std::ofstream(top / "build/3.0.0.0/lib/data.bin") << "data";
    fs::create_symlink("libvantirodll.so", top / "build/3.0.0.0/libvantirodll.so.3");
    const std::string key = (top / "key.pem").string();
    std::string out;
    ASSERT_EQ(ChildProcess::run("/usr/bin/openssl", {"genpkey", "-algorithm", "ed25519", "-out", key}, &out), 0)
        << out;

    ASSERT_EQ(ChildProcess::run("/usr/bin/python3",
                                {MAKE_UPDATE, "--from", (top / "build/3.0.0.0").string(), "--version", "3.0.0.1",
                                 "--key", key, "--out", (top / "out").string(), "--mirror", "https://m.example/v"},
                                &out),
              0)
        << out;
    // The script's output must begin with the public key as 64 hex digits, which make the 32 bytes
    // of an Ed25519 key. Shorter output gives fewer bytes and stops at the size check.
    const std::string publicKey = fromHex(out.substr(0, 64));
    ASSERT_EQ(publicKey.size(), 32u) << out;
    EXPECT_NE(readAll(top / "out/updateconfig.php").find("config0=https://m.example/v\r\n"), std::string::npos);

    fs::create_directories(top / "product");
    std::ofstream(top / "product/version.ini") << "[config]\nver=3.0.0.0\n";
    const std::string package = (top / "out/vantiro-3.0.0.1.tar.gz").string();
    // The package goes in as a path, but the manifest and signature as their contents.
    UpdateInstaller::Package p{package, readAll(package + ".manifest"), readAll(package + ".manifest.sig"), publicKey};
    std::string version, error;
    ASSERT_TRUE(UpdateInstaller::install((top / "product").string(), p, version, error)) << error;
    // The new version gets a folder of its own, named after it, inside the product folder.
    EXPECT_EQ(readAll(top / "product/3.0.0.1/libvantirodll.so"), "library");
    EXPECT_EQ(readAll(top / "product/3.0.0.1/libvantirodll.so.3"), "library"); // a link travels as a copy
    EXPECT_EQ(readAll(top / "product/3.0.0.1/lib/data.bin"), "data");

    // Refused: a version that is not dotted numbers, a plain-HTTP mirror.
    EXPECT_NE(ChildProcess::run("/usr/bin/python3", {MAKE_UPDATE, "--from", (top / "build/3.0.0.0").string(),
                                                     "--version", "3.x", "--key", key, "--out", (top / "o2").string()},
                                &out),
              0);
    // The form of the arguments matches the accepted run except for the mirror's http scheme, so
    // that is what must cause the failure.
    EXPECT_NE(ChildProcess::run("/usr/bin/python3",
                                {MAKE_UPDATE, "--from", (top / "build/3.0.0.0").string(), "--version", "3.0.0.2",
                                 "--key", key, "--out", (top / "o3").string(), "--mirror", "http://m/v"},
                                &out),
              0);
}

} // namespace
