#pragma once

#include <string>

// A folder only this user can write to, so nobody else can plant a file in
// it or swap one for a link that sends our reads or writes elsewhere. The
// checks look at the folder itself, never through a link at its name, but
// for a link of this user's own (a data folder kept on another disk): the
// folder it leads to is checked instead, alike by every operation.
class OwnFolder {
public:
    // Makes `folder` (and what is missing above it) and checks that it is a
    // real folder of this user, mode 0700 (or a link of this user's to such
    // a folder); a wider mode is narrowed, and
    // `narrowedFrom` (when given) gets the mode it had, else stays 0. False
    // with `error` saying why when it is not, or cannot be made so.
    static bool make(const std::string& folder, std::string& error, unsigned* narrowedFrom = nullptr);

    // Changes nothing: true when `folder` is a real folder of this user that
    // no other user can write to. `error` says why not (also when missing).
    static bool check(const std::string& folder, std::string& error);
    // The same, keeping the folder open: its descriptor (the caller closes
    // it), so that what is opened in it later is opened in the folder that
    // was checked, whatever happens to the names above it. -1 when it fails.
    static int openChecked(const std::string& folder, std::string& error);

    // The same for a file opened as `fd` (named `path` in `error`): a plain
    // file of this user that no other user can write to.
    static bool checkFile(int fd, const std::string& path, std::string& error);

    // A mode as four octal digits ("0755").
    static std::string modeText(unsigned mode);
};
