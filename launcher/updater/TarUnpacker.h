#pragma once

#include <string>
#include <string_view>

// Unpacks a gzip-compressed tar package into a folder that it creates
// itself, private to the user (0700). Only plain files and folders are
// taken; every entry must stay inside the new folder: absolute names, ".."
// parts, links, devices and a second entry of one name each fail the whole
// unpack, and the half-made folder is removed.
class TarUnpacker
{
public:
    // `fd` is read from its current position and left open. `target` must
    // not exist yet. On failure returns false with `error` set.
    static bool unpack(int fd, const std::string& target, std::string& error);

    // True when `name` is a relative entry name that cannot leave its folder.
    static bool entryNameStaysInside(std::string_view name);
};
