#pragma once

#include <QByteArray>
#include <QString>

// The file side of keeping the live-effect library current. The library
// folder "LiveEffect" of the configuration folder holds "liveSystem.xml"
// (the sounds, with the user's own group and quick keys) and "version.ini"
// (the package's version). A new package is unpacked beside the library and
// swapped in only when it is whole, and the user's own music and quick keys
// go over into it; a failed update leaves the old library as it was.
class LiveLibrary {
public:
    enum class Step {
        RequestVersion, // both files there: ask the server for its version
        Load, // the list is there without a version: use it as it stands
        Download, // no list, or one of the user's own music only: fetch the package
    };
    enum class Reply {
        NoNetwork, // the check failed: show the retry button
        Load, // same version: use the library on disk
        Download, // another version: fetch the package
    };
    enum class Install {
        Installed, // the new library is in place
        NoPackage, // the download reported success but left no file: nothing changes
        Failed, // the package could not be unpacked or is not a library: nothing changes
    };

    static QString configFolder();
    static QString libraryFolder();
    static QString listFile();
    static QString versionFile();
    static QString quickFile();
    static QString packageTarget();
    static QString cacheFolder();
    // The effect server's address ("service_address/effect_server" of the
    // settings file, for a server of one's own).
    static QString serverAddress();

    // The first step of a check; `localVersion` is "config/ver" of the
    // version file (empty when missing) when both files are there.
    static Step check(QString& localVersion, QString& logLine);
    // The list holds a group of the library, not only the user's own music
    // (which the user can add before any library came).
    static bool listHoldsLibrary();

    // The server's version reply (status 0 and 105 are success; the body a
    // JSON object with an integer "code" and a string "version").
    static Reply judgeVersionReply(int status, const QByteArray* body, const QString& localVersion, QString& logLine);

    // Puts the downloaded package in place of the library. On success the
    // package and every "*.zip" of the cache folder are removed; on failure
    // the package stays and `error` says what went wrong.
    static Install install(const QString& packagePath, QString& error);

private:
    static bool isLibraryList(const QString& path);
    static void removeCachedPackages();
};
