#pragma once

#include <string>
#include <vector>

// Archives for the reader's tests, made at test time: by Info-ZIP's zip, or
// crafted with Python's zipfile for what zip never writes.

// Runs /usr/bin/zip with `args` in `folder`; true when it succeeded.
bool runZip(const std::string& folder, const std::vector<std::string>& args);

// Writes the archive `path` by running `body` (Python statements) with
// `z` an open zipfile.ZipFile (deflated by default); zipfile, struct and zlib
// are imported.
bool craftZip(const std::string& path, const std::string& body);

// Writes the archive `path` of the items `items` (a Python expression giving
// (name, bytes) pairs, deflated) whose records claim that each item of at
// least 1 MiB was packed into `claimedPacked` bytes (0: its true size).
// `padded` puts zeros after the items so that the claims point inside the
// file, as a careful liar would; `sharedBy` gives every item's data that many
// directory records (the names then end in 000, 001, ...).
bool craftZipClaimingPackedSizes(const std::string& path, const std::string& items, unsigned claimedPacked,
    bool padded = true, unsigned sharedBy = 1);

// Offset of the first item's data: after its local header, name and extra field.
std::size_t firstItemDataOffset(const std::string& archive);

// Every path below `folder` (relative, sorted), folders with a trailing '/'.
std::vector<std::string> listTree(const std::string& folder);
