/*
 * Opens a package, compares its size and SHA-256 with the manifest and hands out the open
 * descriptor, rewound, only when both agree. Each object owns at most one descriptor, with -1 for
 * none; moving passes it on and the destructor closes it.
 */
#include "launcher/updater/VerifiedPackage.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

VerifiedPackage::VerifiedPackage(VerifiedPackage&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

VerifiedPackage& VerifiedPackage::operator=(VerifiedPackage&& other) noexcept
{
    // Without this test, assigning an object to itself would close the descriptor it is to keep.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

VerifiedPackage::~VerifiedPackage()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::string VerifiedPackage::sha256Hex(int fd)
{
    // The smart pointer frees the context on each of the early returns below.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return {};
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the read before any byte came; the same read is tried again.
            if (errno == EINTR)
                continue;
            return {};
        }
        if (n == 0)
            break;
        EVP_DigestUpdate(ctx.get(), buffer, static_cast<std::size_t>(n));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1)
        return {};
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0xA7 becomes "a7".
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

VerifiedPackage VerifiedPackage::open(const std::string& path, const PackageManifest& manifest, std::string& error)
{
    VerifiedPackage package;
    // A link as the last part of the path makes the open fail, and programs started later do not
    // inherit the descriptor.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open the package " + path + ": " + std::strerror(errno);
        return package;
    }
    // From here `opened` owns the descriptor, so each failing return below closes it and hands
    // back the empty `package`.
    VerifiedPackage opened;
    opened.fd_ = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "the package " + path + " is not a regular file";
        return package;
    }
    // Comparing sizes costs nothing and spares hashing a file that cannot match.
    if (static_cast<std::uint64_t>(st.st_size) != manifest.size) {
        error = "the package " + path + " has " + std::to_string(st.st_size) + " bytes, the manifest announces "
                + std::to_string(manifest.size);
        return package;
    }
    if (sha256Hex(fd) != manifest.sha256) {
        error = "the package " + path + " does not have the manifest's SHA-256";
        return package;
    }
    // Hashing left the position at the end; the unpacker must start at byte 0.
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        error = "cannot rewind the package " + path;
        return package;
    }
    return opened;
}
