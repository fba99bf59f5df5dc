#pragma once

#include <string>
#include <vector>

// The version folders beside the launcher. Each update adds one; once a
// version has started, only it and the version it replaced stay ("previous"
// in "version.ini"), so that a version that fails can still be gone back
// to. Anything that is not such a folder is never touched.
class VersionFolders
{
public:
    static constexpr const char* kMainLibraryName = "libvantirodll.so";
    // The version whose library lies in the product folder itself.
    static constexpr const char* kFolderlessVersion = "1.0.2014.8888";

    // Whether the installed version can be started: "version.ini" names a
    // version whose main library is there.
    static bool startable(const std::string& productFolder);
    // Why it cannot: the first of "version.ini" (or the version it names),
    // the version's folder and its main library that is missing or cannot be
    // read (its path); empty when all are there.
    static std::string missingPart(const std::string& productFolder);
    // "version.ini" is there and can be read, but names no version (its
    // `ver` empty, missing, or no version at all): the cause to name when
    // nothing could be started, rather than a missing file.
    static bool namesNoVersion(const std::string& productFolder);

    // The newest version whose folder holds its main library; empty when
    // there is none. What "version.ini" should name when its own text is no
    // version at all.
    static std::string newestInstalled(const std::string& productFolder);

    // After `running` has started: removes the folders of versions older
    // than it (a folder named as a version that holds a main library),
    // except the previous one. Returns the names removed.
    static std::vector<std::string> removeOlder(const std::string& productFolder, const std::string& running);
};
