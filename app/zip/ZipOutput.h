#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/zip/ZipTimes.h"

// Where unpacked items land. Folders below a base folder are made and opened
// one component at a time and never through a symbolic link, and files are
// created without following one, so nothing an archive names (nor a link
// planted in the destination) can steer a write out of the base folder.

// Opens `base` (made when missing, one level) and then each of `components`
// below it, making those that are missing. Returns the deepest folder's
// descriptor, -1 when a folder cannot be made or is a link.
int openFolderBelow(const std::string& base, const std::vector<std::string>& components);

// Makes every missing folder of an absolute path the caller chose (links in
// it are the caller's own) and opens it; -1 on failure.
int openCallerFolder(const std::string& absoluteFolder);

// Creates or replaces `name` in the folder `folderFd` for writing; a link of
// that name is refused. Read-only items get no write permission. -1 on failure.
int createOutputFile(int folderFd, const std::string& name, bool readOnly);

// Writes all of `data`; false on failure.
bool writeFully(int fd, const void* data, std::size_t size);

// Access and modification times (Linux keeps no creation time).
void setFileTimes(int fd, ZipFileTime access, ZipFileTime modification);
