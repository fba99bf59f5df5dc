// The update unpacker on any tar archive (gzip-compressed here, as packages
// come): it must end, never write outside the version folder it makes, and
// leave nothing behind when it refuses.
#include "launcher/updater/TarUnpacker.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string g_root;

// Every entry below the scratch root except the version folder.
bool onlyTheVersionFolder(const std::string& target)
{
    for (const auto& entry : fs::directory_iterator(g_root)) {
        if (entry.path().string() != target)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/fuzz-update-tar-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    g_root = pattern;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    uLongf packedSize = compressBound(uLong(size)) + 32;
    std::string packed(packedSize, '\0');
    // A gzip wrapper, as the packages have.
    z_stream zs {};
    if (deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        std::abort();
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = uInt(size);
    zs.next_out = reinterpret_cast<Bytef*>(packed.data());
    zs.avail_out = uInt(packed.size());
    deflate(&zs, Z_FINISH);
    packed.resize(zs.total_out);
    deflateEnd(&zs);

    const int fd = memfd_create("package", MFD_CLOEXEC);
    if (fd < 0 || write(fd, packed.data(), packed.size()) != ssize_t(packed.size()) || lseek(fd, 0, SEEK_SET) != 0)
        std::abort();
    const std::string target = g_root + "/2.0.0.1";
    std::string error;
    const bool unpacked = TarUnpacker::unpack(fd, target, error);
    close(fd);
    if (!onlyTheVersionFolder(target))
        std::abort();
    if (!unpacked && fs::exists(target))
        std::abort(); // a refused package leaves nothing
    std::error_code ec;
    fs::remove_all(target, ec);
    return 0;
}
