/*
 * Builds the archives for the zip tests by running external programs, and offers two helpers to
 * inspect the results. The crafting functions put together a Python script as text and pass the
 * archive's path as its argument, so quoting in the path does not matter. Both runners report
 * success only for a result of 0.
 */
#include "tests/app/zip/ZipFixtures.h"

#include "platform/win32/Process.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
bool runQuietly(const std::string& program, const std::vector<std::string>& args, const std::string& folder)
{
    return Process::wait(Process::start(program, args, folder), 60000) == 0;
}
} // namespace

bool runZip(const std::string& folder, const std::vector<std::string>& args)
{
    return runQuietly("/usr/bin/zip", args, folder);
}

bool craftZip(const std::string& path, const std::string& body)
{
    // The body is pasted in as it is, so its statements must start in the first column. It may
    // close z itself and then patch the file, because closing a ZipFile twice does nothing.
    const std::string script = "import sys, zipfile, struct, zlib\n"
                               "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
        + body + "\nz.close()\n";
    return runQuietly("/usr/bin/python3", {"-c", script, path}, {});
}

bool craftZipClaimingPackedSizes(
    const std::string& path, const std::string& items, unsigned claimedPacked, bool padded, unsigned sharedBy)
{
    // z is closed first because the script then overwrites the file with records it packs itself.
    // The claimed size goes into local and directory records alike, so the two agree. Four items
    // claiming 16 KiB get 64 KiB of padding.
    return craftZip(path,
        "z.close()\nitems = " + items + "\nclaimed = " + std::to_string(claimedPacked)
            + "\npadded = " + (padded ? "True" : "False") + "\nshared = " + std::to_string(sharedBy) + R"(
out = bytearray(); cd = bytearray(); count = 0
for name, data in items:
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = c.compress(data) + c.flush()
    size = claimed if claimed and len(data) >= 1 << 20 else len(packed)
    crc = zlib.crc32(data)
    offset = len(out)
    local = (name + '%03d' % 0 if shared > 1 else name).encode()
    out += struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, 8, 0, 0x21, crc, size, len(data), len(local), 0) + local
    out += packed
    for n in range(shared):
        central = (name + '%03d' % n if shared > 1 else name).encode()
        cd += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 20, 0, 8, 0, 0x21, crc, size, len(data),
                          len(central), 0, 0, 0, 0, 0, offset) + central
        count += 1
if padded:
    out += bytes(claimed * len(items))
start = len(out)
out += cd + struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, count, count, len(cd), start, 0)
open(sys.argv[1], 'wb').write(out)
)");
}

std::size_t firstItemDataOffset(const std::string& archive)
{
    // The cast to unsigned char keeps bytes from 0x80 up from turning negative.
    auto little16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(archive[at]))
            | static_cast<std::size_t>(static_cast<unsigned char>(archive[at + 1])) << 8;
    };
    // The local header has 30 fixed bytes, with the name length at 26 and the extra length at 28.
    // A 5-byte name without extra field gives 35.
    return 30 + little16(26) + little16(28);
}

std::vector<std::string> listTree(const std::string& folder)
{
    std::vector<std::string> paths;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        std::string relative = fs::relative(item.path(), folder).string();
        // is_directory follows links, so a link to a folder is excluded here and listed without
        // the slash.
        if (item.is_directory() && !item.is_symlink())
            relative += '/';
        paths.push_back(relative);
    }
    // Directory iteration has no fixed order, and the tests compare whole lists.
    std::sort(paths.begin(), paths.end());
    return paths;
}
