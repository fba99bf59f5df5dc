#pragma once

#include <string>

// The folder of the user's locks and local sockets (the single-instance
// mutex and its show request, the shared frame area's locks):
// $XDG_RUNTIME_DIR when it holds an absolute path, else a private folder of
// our own, "vantiro-runtime-<uid>" under a base folder (/tmp). Either is used
// only when it is a folder of this user that no other user can enter (mode
// 0700 or narrower; a link of this user's own may lead to it): in a folder
// others can write to, another user could plant a lock or a socket under
// our names and keep the program from starting, or take its requests.
class RuntimeFolder {
public:
    // The folder to use, or empty with `problem` (when given) saying why it
    // is refused and what to do.
    static std::string find(const std::string& fallbackBase, std::string* problem = nullptr);

    // Empty when `folder` is such a folder; else why not.
    static std::string problemOf(const std::string& folder);
};
