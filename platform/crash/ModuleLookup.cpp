/*
 * Finds the file behind an address by reading the process's memory map in pieces and testing it
 * line by line. faultModuleInfo joins the pieces into lines, and matchLine takes each apart with
 * parseHex and skipField; the first match ends the search. The caller's path and offset are
 * written only on a match.
 */
#include "platform/crash/ModuleLookup.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ov::crash {
namespace {

// Leaves p on the first character that is no hex digit; false when there was no digit at all.
bool parseHex(const char*& p, const char* end, std::uintptr_t* value)
{
    std::uintptr_t v = 0;
    const char* start = p;
    for (; p < end; ++p) {
        char c = *p;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        v = (v << 4) | std::uintptr_t(digit);
    }
    *value = v;
    return p > start;
}

void skipField(const char*& p, const char* end)
{
    while (p < end && *p != ' ')
        ++p;
    while (p < end && *p == ' ')
        ++p;
}

// One line: "start-end perms offset dev inode      path".
bool matchLine(
    const char* line, const char* end, std::uintptr_t address, char* path, std::size_t pathSize, std::uintptr_t* offset)
{
    const char* p = line;
    std::uintptr_t start, stop, fileOffset;
    if (!parseHex(p, end, &start) || p >= end || *p != '-')
        return false;
    ++p;
    // The end address is exclusive: an address equal to stop belongs to the next mapping, if there
    // is one.
    if (!parseHex(p, end, &stop) || address < start || address >= stop)
        return false;
    skipField(p, end); // to permissions
    skipField(p, end); // to offset
    if (!parseHex(p, end, &fileOffset))
        return false;
    skipField(p, end); // to device
    skipField(p, end); // to inode
    skipField(p, end); // to path
    // Anonymous memory has no path and entries such as [stack] do not begin with a slash, so both
    // are refused here.
    if (p >= end || *p != '/' || !pathSize)
        return false;
    std::size_t n = 0;
    while (p < end && n + 1 < pathSize)
        path[n++] = *p++;
    // A path that is too long is cut and still counts as found. The offset is relative to the
    // file, not the mapping: address 0x1800 in 0x1000-0x3000 with file offset 0x2000 gives 0x2800.
    path[n] = '\0';
    *offset = address - start + fileOffset;
    return true;
}

} // namespace

bool faultModuleInfo(std::uintptr_t address, char* path, std::size_t pathSize, std::uintptr_t* offset)
{
    int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Lines are gathered in a fixed buffer; one longer than it (a very long
    // path) is skipped.
    char buffer[8192];
    std::size_t used = 0;
    bool skipping = false;
    bool found = false;
    for (;;) {
        ssize_t got = read(fd, buffer + used, sizeof buffer - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        used += std::size_t(got);
        std::size_t begin = 0;
        for (std::size_t i = 0; i < used; ++i) {
            if (buffer[i] != '\n')
                continue;
            if (!skipping && matchLine(buffer + begin, buffer + i, address, path, pathSize, offset)) {
                found = true;
                break;
            }
            // The newline ends an overlong line, so the next line is tested again.
            skipping = false;
            begin = i + 1;
        }
        if (found)
            break;
        // A full buffer without a newline must be emptied, since a read of zero bytes would look
        // like the end of the table. The rest of that line is then passed over up to its newline.
        if (begin == 0 && used == sizeof buffer) {
            skipping = true;
            used = 0;
            continue;
        }
        // The unfinished line moves to the front, where the next read continues it.
        for (std::size_t i = begin; i < used; ++i)
            buffer[i - begin] = buffer[i];
        used -= begin;
    }
    close(fd);
    return found;
}

} // namespace ov::crash
