/*
 * Reads the INI text that describes a package and checks an Ed25519 signature over such a text.
 * The two steps know nothing of each other: parse() accepts unsigned text just as well, so its
 * result means something only after signatureHolds() has succeeded on the same bytes.
 * UpdateInstaller::install() keeps that order and then hands the parsed manifest to the check of
 * the package itself.
 */
#include "launcher/updater/PackageManifest.h"

#include "launcher/updater/UpdateConfigText.h"

#include <openssl/evp.h>

#include <charconv>
#include <memory>

namespace {

// The release signing key's public half. Its private half never enters the
// tree; scripts/make-update signs with a key file given to it.
constexpr unsigned char kReleaseKey[32] = {
    0xf6, 0xae, 0x31, 0x90, 0x77, 0xc4, 0xaf, 0x5f, 0x1f, 0x9c, 0x40, 0x6c, 0xba, 0x3e, 0x3f, 0xa2,
    0x8a, 0xeb, 0xdd, 0x2e, 0x46, 0x87, 0xd1, 0x76, 0xb1, 0x49, 0xfd, 0xf7, 0x63, 0xf9, 0x6f, 0xc9,
};

// An empty text passes, so the caller has to check the length of 64 as well.
bool isLowerHex(std::string_view s)
{
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

std::optional<PackageManifest> PackageManifest::parse(std::string_view text)
{
    PackageManifest m;
    m.name = UpdateConfigText::value(text, "package", "name", "", 259);
    m.version = UpdateConfigText::value(text, "package", "version", "", 63);
    // Twenty characters just hold the largest 64-bit value, 18446744073709551615; a longer text
    // comes back as the empty default and is refused below.
    const std::string size = UpdateConfigText::value(text, "package", "size", "", 20);
    m.sha256 = UpdateConfigText::value(text, "package", "sha256", "", 64);
    if (m.name.empty() || m.version.empty() || size.empty() || m.sha256.size() != 64 || !isLowerHex(m.sha256))
        return std::nullopt;
    // A name is a plain file name on the mirror, never a path.
    if (m.name.find('/') != std::string::npos || m.name == "." || m.name == "..")
        return std::nullopt;
    // from_chars() skips no blanks and takes no sign, and it stops at the first character that is
    // not a digit: "12x" yields 12 without an error, so the end pointer has to be compared too.
    const auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), m.size);
    if (ec != std::errc() || end != size.data() + size.size() || m.size == 0)
        return std::nullopt;
    return m;
}

bool PackageManifest::signatureHolds(std::string_view text, std::string_view signature, std::string_view publicKey)
{
    if (signature.size() != 64 || publicKey.size() != 32)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.data()), publicKey.size()),
        EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Ed25519 does its own hashing, so the digest argument stays null and the whole text is
    // verified in one call.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(text.data()), text.size())
           == 1;
}

std::string PackageManifest::builtInPublicKey()
{
    return std::string(reinterpret_cast<const char*>(kReleaseKey), sizeof kReleaseKey);
}
