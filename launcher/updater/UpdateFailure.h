#pragma once

#include <string>

// Why an update run ended without installing anything: the window tells the
// user in words of its own, the log in the detail's.
struct UpdateFailure {
    enum class Kind {
        ServerSilent, // an update server took longer than the time-out to answer
        NoServer, // no update server could be reached or answered
        UpToDate, // the server offers the installed version
        Older, // the server offers a version older than the installed one
        NotSigned, // the manifest is not signed by the update key, or incomplete
        NameDiffers, // the signed manifest names another package than the server offers
        VersionDiffers, // the signed manifest is of another version than the server offers
        SizeDiffers, // the signed manifest gives another size than the server offers
        Damaged, // the package is not the one its signed manifest describes
        MirrorSilent, // a mirror stopped sending for longer than the time-out
        NoMirror, // no mirror delivered the package
        NotInstalled, // the package could not be unpacked or put in place
        NoPackage, // the server offers no package (and none is stored)
    };

    // An update server or mirror that sends nothing for this long is given up.
    static constexpr int kTimeoutSeconds = 10;

    Kind kind = Kind::NoServer;
    std::string detail;
    std::string offered; // the version the server offers, when known
    std::string installed; // the installed version, when known
    // The installed version cannot start either (a failed repair): the user
    // is told so, and why, and the run ends with a non-zero status.
    bool cannotStart = false;
    std::string missing {}; // what is gone of the installed version; empty: it is there but does not load
    // `missing` is "version.ini", which is there but names no version.
    bool namesNoVersion = false;
};
