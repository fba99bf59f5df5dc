#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The signed description of one update package. The server publishes the
// manifest text and its Ed25519 signature; the updater trusts a package
// only when the signature holds under the built-in key and the package's
// size and SHA-256 are the manifest's.
//
// Text form (INI, group "package"): name, version, size (decimal bytes),
// sha256 (64 hex digits).
struct PackageManifest
{
    std::string name;
    std::string version;
    std::uint64_t size = 0;
    std::string sha256; // lower-case hex

    // Nothing when a field is missing or malformed.
    static std::optional<PackageManifest> parse(std::string_view text);

    // True when `signature` (64 bytes) is the Ed25519 signature of `text`
    // under `publicKey` (32 raw bytes).
    static bool signatureHolds(std::string_view text, std::string_view signature, std::string_view publicKey);

    // The public key that signs this product's updates, 32 raw bytes.
    static std::string builtInPublicKey();
};
