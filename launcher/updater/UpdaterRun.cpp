/*
 * Performs one updater run, either a one-shot service or the download and installation of a
 * package, and returns the exit code. An update takes the lock, asks two servers in turn for an
 * offer and tries the offered mirrors until one yields a package whose signed manifest agrees with
 * that offer. Manifest and signature are stored beside the package, and installation works from
 * those stored files. Failures once the lock is held go through `fail`, which decides on
 * restarting the product and on the exit code kCannotStart. An Observer, when set, is handed the
 * restart; otherwise it happens here.
 */
#include "launcher/updater/UpdaterRun.h"

#include "launcher/updater/DownloadState.h"
#include "launcher/updater/PackageDownload.h"
#include "launcher/updater/PackageManifest.h"
#include "launcher/updater/StateFiles.h"
#include "launcher/updater/UpdateConfigText.h"
#include "launcher/updater/UpdateInstaller.h"
#include "launcher/updater/VersionFolders.h"
#include "launcher/updater/VersionOrder.h"
#include "platform/basekit/AppPaths.h"
#include "platform/basekit/OwnFolder.h"
#include "platform/win32/Process.h"

#include <curl/curl.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::size_t kAnswerLimit = 2097152;

void say(const std::string& text)
{
    std::fprintf(stderr, "vantiro updater: %s\n", text.c_str());
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The manifest and its signature as they were stored beside the package.
constexpr std::size_t kManifestLimit = 65536;

std::string fromHex(const std::string& hex)
{
    // Odd lengths and pairs that are not hex give an empty result: "0aff" becomes the bytes 10 and
    // 255, "0g" nothing.
    if (hex.size() % 2 != 0)
        return {};
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = hex.substr(i, 2);
        const long v = std::strtol(pair.c_str(), &end, 16);
        // strtol alone would accept a leading space or sign, as in "+a", so the first character is
        // checked as well; the end check covers the second.
        if (*end != '\0' || !std::isxdigit(static_cast<unsigned char>(pair[0])))
            return {};
        out.push_back(static_cast<char>(v));
    }
    return out;
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// TimedOut is kept apart from Failed so that the user can be told of a silent server rather than
// of a missing one.
enum class Answer { Ok, TimedOut, Failed };

// A small HTTPS GET: the whole body when the server answers 200 within the
// limit and the time-out.
Answer httpsGet(const std::string& url, const std::string& caFile, std::size_t limit, std::string& body)
{
    if (url.rfind("https://", 0) != 0)
        return Answer::Failed;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return Answer::Failed;
    struct Sink
    {
        std::string* body;
        std::size_t limit;
    } sink{&body, limit};
    // Emptied first, since the server loop in run reuses one string; after a failure it may hold
    // part of an answer.
    body.clear();
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects need their own limit: up to five are followed, none of them away from https.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(c, CURLOPT_USERAGENT, "CEHTTP");
    // A server that takes longer than this has stalled: the user learns so
    // instead of waiting on.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(UpdateFailure::kTimeoutSeconds) * 1000);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    // Transfers may run on a thread beside the window's, where libcurl must not use signals for
    // its time-outs.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) -> size_t {
        auto* k = static_cast<Sink*>(u);
        // With a limit of 64, a body holding 60 bytes takes 4 more, but 5 would make 65 and end
        // the transfer: returning 0 for data makes libcurl fail with a write error.
        if (k->body->size() + s * n > k->limit)
            return 0; // longer answers are refused, never cut
        k->body->append(d, s * n);
        return s * n;
    });
    long status = 0;
    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_OPERATION_TIMEDOUT)
        return Answer::TimedOut;
    if (code != CURLE_OK)
        return Answer::Failed;
    // Error pages also arrive with CURLE_OK, so only the status tells them from an answer.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    return status == 200 ? Answer::Ok : Answer::Failed;
}

std::string urlEncode(const std::string& s)
{
    std::unique_ptr<char, decltype(&curl_free)> e(curl_easy_escape(nullptr, s.c_str(), static_cast<int>(s.size())),
                                                  curl_free);
    // A failed escape gives an empty string; "1.0+2" becomes "1.0%2B2".
    return e ? std::string(e.get()) : std::string();
}

void startProduct(const UpdaterOptions& options, const std::function<void()>& before)
{
    if (before)
        before();
    const std::string program = options.localPath + "/" + options.exeName;
    std::vector<std::string> args;
    // The child command line is passed as one argument, not split: "-a -b" reaches the product as
    // a single string.
    if (!options.childCommandLine.empty())
        args.push_back(options.childCommandLine);
    // Started as every program of ours is: the updater's own descriptors
    // (its downloads, its log) and signal state stay behind.
    if (Process::start(program, args) <= 0)
        say("cannot start " + program);
    else
        say("started " + program);
}

} // namespace

UpdaterRun::Settings UpdaterRun::settingsFor(const std::string& launcherFolder)
{
    Settings s;
    const std::string text = readFile(launcherFolder + "/updater.ini");
    // The members' own defaults stand in for servers the file does not name; key and CA file
    // default to empty.
    s.server1 = UpdateConfigText::value(text, "updater", "server1", s.server1, 1023);
    s.server2 = UpdateConfigText::value(text, "updater", "server2", s.server2, 1023);
    s.publicKey = fromHex(UpdateConfigText::value(text, "updater", "publicKey", "", 64));
    s.caFile = UpdateConfigText::value(text, "updater", "caFile", "", 4095);
    // Empty without a home folder: the run then refuses to work.
    s.installFolder = ov::common::tools::get_app_data_directory_utf8("vantiro/install");
    return s;
}

int UpdaterRun::endOwnProcesses(const std::string& names, const std::string& ownFolder)
{
    // Both sides are padded with spaces so that only whole names match: "vantiro Helper" becomes "
    // vantiro helper ", which contains " helper " but not " help ". Letter case is ignored for
    // names and folder.
    const std::string key = " " + lower(names) + " ";
    const std::string folder = lower(ownFolder);
    int ended = 0;
    struct DirCloser
    {
        void operator()(DIR* d) const { closedir(d); }
    };
    std::unique_ptr<DIR, DirCloser> proc(opendir("/proc"));
    if (!proc)
        return 0;
    while (dirent* e = readdir(proc.get())) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        // /proc also holds entries that are no processes; "self" stops strtol at its first letter.
        // The updater leaves itself out.
        if (*end != '\0' || pid <= 0 || pid == ::getpid())
            continue;
        const std::string dir = std::string("/proc/") + e->d_name;
        struct stat st {};
        // Only processes of this user count; one that ended since readdir fails the stat and is
        // passed over.
        if (::stat(dir.c_str(), &st) != 0 || st.st_uid != ::getuid())
            continue;
        char target[4096];
        const ssize_t n = ::readlink((dir + "/exe").c_str(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        const std::filesystem::path image(std::string(target, static_cast<std::size_t>(n)));
        if (key.find(" " + lower(image.filename().string()) + " ") == std::string::npos)
            continue;
        // parent_path has no trailing slash, so `ownFolder` must come without one to match.
        if (lower(image.parent_path().string()) != folder)
            continue;
        // SIGTERM only asks: the count is of signals sent, not of processes already gone.
        if (::kill(static_cast<pid_t>(pid), SIGTERM) == 0)
            ++ended;
    }
    return ended;
}

int UpdaterRun::run(const UpdaterOptions& options, const Settings& settings, const Observer& observer)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // The services need neither the install folder nor the lock, so they end before both.
    if (options.service == UpdaterOptions::Service::Kill) {
        endOwnProcesses(options.serviceArgument, options.localPath);
        return 0;
    }
    if (options.service == UpdaterOptions::Service::Request) {
        std::string body;
        if (httpsGet(options.serviceArgument, settings.caFile, kAnswerLimit, body) != Answer::Ok)
            say("the request to " + options.serviceArgument + " is not answered (https:// addresses only)");
        return 0;
    }
    if (!options.update && !options.install) {
        say("nothing to do: neither -update nor -install is given");
        return 0;
    }

    // Our files go only where nobody else can place or redirect them.
    if (settings.installFolder.empty()) {
        say("cannot work: " + ov::common::tools::user_folders_problem());
        return 0;
    }
    if (std::string error; !OwnFolder::make(settings.installFolder, error)) {
        say("cannot keep the update files: " + error);
        return 0;
    }
    // One updater at a time for this user.
    const int lock = ::open((settings.installFolder + "/updater.lock").c_str(),
                            O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        say("another updater is at work");
        return 0;
    }

    const std::string package = settings.installFolder + "/package.tar.gz";
    const std::string record = settings.installFolder + "/install.ini";
    // An empty key, which fromHex also gives for malformed text, selects the built-in one.
    const std::string key = settings.publicKey.empty() ? PackageManifest::builtInPublicKey() : settings.publicKey;
    const UpdateInstaller::Mode mode = options.repair ? UpdateInstaller::Mode::Repair : UpdateInstaller::Mode::Update;
    // Read under the lock, so no other updater switches the version between this and the
    // installation.
    const std::string installed = UpdateInstaller::installedVersion(options.localPath);

    // A visible run that was to install ends with the product started
    // again on the version installed now, as does a failed installation in
    // any run; never after a failed repair (the launcher could not start
    // that version: it would start this updater again, and again), nor when
    // the version's library is gone.
    const auto fail = [&](UpdateFailure failure, bool restart) {
        if (failure.installed.empty())
            failure.installed = installed;
        say("not updated: " + failure.detail);
        std::function<void()> afterwards;
        // With `restart`, an installing run starts the product again if its version is startable;
        // if not, the failure is marked cannotStart. A repair ignores `restart` and is marked in
        // each case, also when silent. A run that only downloads gets neither.
        const bool wanted = restart && options.install && !options.repair;
        // Copies are captured because an observer may call this after run has returned.
        if (wanted && VersionFolders::startable(options.localPath))
            afterwards = [options, before = settings.beforeProductStart] { startProduct(options, before); };
        else if (wanted || options.repair) {
            failure.cannotStart = true;
            failure.missing = VersionFolders::missingPart(options.localPath);
            failure.namesNoVersion = VersionFolders::namesNoVersion(options.localPath);
            const std::string why = failure.missing.empty() ? std::string("it does not load")
                : failure.namesNoVersion ? failure.missing + " names no version, and none is installed beside it"
                                         : failure.missing + " is missing or cannot be read";
            say("the installed version cannot start (" + why + "); the product is not started");
        }
        if (observer.failed)
            observer.failed(failure, afterwards);
        else if (afterwards)
            afterwards();
        return failure.cannotStart ? kCannotStart : 0;
    };

    auto installStored = [&]() {
        // Read back from disk, so a package left by an earlier run and one just downloaded take
        // the same way; install then checks them against each other.
        UpdateInstaller::Package p{package, StateFiles::read(package + ".manifest", kManifestLimit),
                                   StateFiles::read(package + ".manifest.sig", kManifestLimit), key};
        std::string version, error;
        if (observer.status)
            observer.status("正在安装...");
        if (observer.installing)
            observer.installing();
        UpdateFailure::Kind why = UpdateFailure::Kind::NotInstalled;
        // The package is removed whether or not this succeeds, so a refused one is not given to
        // the installer again by the next run.
        const bool done = UpdateInstaller::install(options.localPath, p, version, error, mode, &why);
        ::unlink(package.c_str());
        if (!done)
            return fail({why, error, {}, {}}, true);
        say("installed version " + version);
        if (observer.status)
            observer.status("安装完成,正在启动...");
        if (observer.installed)
            observer.installed([options, before = settings.beforeProductStart] { startProduct(options, before); });
        else
            startProduct(options, settings.beforeProductStart);
        return 0;
    };
    const auto packageStored = [&] { return ::access(package.c_str(), R_OK) == 0; };
    // An install without update never asks a server; it needs the package that an earlier update
    // run left.
    if (!options.update) {
        if (!packageStored())
            return fail({UpdateFailure::Kind::NoPackage, "no downloaded package to install", {}, {}}, true);
        return installStored();
    }

    if (observer.status)
        observer.status("正在下载...");
    const std::string path = "/kutaupdate/updateconfig.php?iniver=" + urlEncode(installed)
                             + "&updatever=&rnd=" + std::to_string(static_cast<std::int32_t>(std::time(nullptr)));
    std::string answer;
    bool answered = false;
    bool silent = false;
    // The second server is asked only if the first does not give Ok. `silent` stays set once one
    // has timed out, so a time-out is reported even if the other server failed in another way.
    for (const std::string& server : {settings.server1, settings.server2}) {
        if (server.rfind("https://", 0) != 0) {
            say("the update server " + server + " is not an https:// address; not asked");
            continue;
        }
        const Answer a = httpsGet(server + path, settings.caFile, kAnswerLimit, answer);
        if (a == Answer::Ok) {
            answered = true;
            break;
        }
        if (a == Answer::TimedOut) {
            silent = true;
            say("the update server " + server + " did not answer within "
                + std::to_string(UpdateFailure::kTimeoutSeconds) + " s");
        }
    }
    if (!answered) {
        say("no update server answers");
        if (options.visible)
            return fail({silent ? UpdateFailure::Kind::ServerSilent : UpdateFailure::Kind::NoServer,
                         silent ? "the update server did not answer in time" : "no update server answers", {}, {}},
                        true);
        // A failed transfer may have left part of a body here; once cleared, a silent run goes on
        // as if nothing were offered and can still install a stored package.
        answer.clear();
    }

    const std::string name = UpdateConfigText::value(answer, "OvelaCameraUpdate", "Name", "", 259);
    const std::string version = UpdateConfigText::value(answer, "OvelaCameraUpdate", "Version", "", 259);
    const std::string sizeText = UpdateConfigText::value(answer, "OvelaCameraUpdate", "filesize", "", 63);
    const long maxSpeed = std::atol(UpdateConfigText::value(answer, "config", "MaxSpeed", "0", 31).c_str());
    // Reported before the offer is judged, so the window is already open when the offer is
    // refused.
    if (observer.offered)
        observer.offered(UpdateConfigText::value(answer, "config", "showversion", "", 1023),
                         UpdateConfigText::notes(UpdateConfigText::value(answer, "comment", "", "", kAnswerLimit)));
    // The name is joined to a mirror's base address, where a slash would lead into another folder.
    if (name.empty() || name.find('/') != std::string::npos) {
        say("the server offers no package");
        if (options.install && packageStored())
            return installStored();
        return fail({UpdateFailure::Kind::NoPackage, "the server offers no package", {}, {}}, options.visible);
    }
    // Judged before a mirror is asked, so a version that would be refused costs no download. With
    // 2.0 installed, an offered 2.0 is refused in an update and accepted in a repair.
    if (UpdateFailure::Kind why{}; !UpdateInstaller::acceptable(version, installed, mode, why)) {
        say("the server offers version " + version + ", not newer than the installed " + installed);
        return fail({why, "the server offers version " + version + ", not newer than the installed " + installed,
                     version, {}},
                    options.visible);
    }
    // Missing or non-numeric text gives 0, which then has to agree with the signed size like any
    // other value.
    const std::uint64_t size = std::strtoull(sizeText.c_str(), nullptr, 10);

    // What went wrong with the last mirror tried, for the user.
    UpdateFailure last{UpdateFailure::Kind::NoMirror, "the server names no mirror", version, {}};
    // config0 to config19 are tried in order and the first gap ends the list: with config0,
    // config1 and config3, the last is not reached.
    for (int i = 0; i < 20; ++i) {
        const std::string base = UpdateConfigText::value(answer, "config", "config" + std::to_string(i), "", 1023);
        if (base.empty())
            break;
        const std::string address = base + "/" + name;
        std::string manifestText, signature, error;
        const Answer manifestAnswer = httpsGet(address + ".manifest", settings.caFile, 65536, manifestText);
        const Answer signatureAnswer = manifestAnswer == Answer::Ok
                                           ? httpsGet(address + ".manifest.sig", settings.caFile, 64, signature)
                                           : Answer::Failed;
        if (manifestAnswer != Answer::Ok || signatureAnswer != Answer::Ok) {
            say("the mirror " + base + " has no signed manifest for " + name);
            const bool stalled = manifestAnswer == Answer::TimedOut || signatureAnswer == Answer::TimedOut;
            last = {stalled ? UpdateFailure::Kind::MirrorSilent : UpdateFailure::Kind::NoMirror,
                    "the mirror " + base + (stalled ? " did not answer in time" : " has no signed manifest"), version,
                    {}};
            continue;
        }
        const auto manifest = PackageManifest::parse(manifestText);
        if (!PackageManifest::signatureHolds(manifestText, signature, key) || !manifest) {
            say("the manifest of " + address + " is not signed by the update key");
            last = {UpdateFailure::Kind::NotSigned, "the manifest of " + address + " is not signed by the update key",
                version, {}};
            continue;
        }
        // Signed, but of another package than the one offered: the offer
        // is what cannot be trusted, and the user learns which part of it.
        if (manifest->name != name || manifest->version != version || manifest->size != size) {
            // The first difference in the order name, version, size is the one reported: a
            // manifest that differs in version and size is reported by its version.
            const auto [kind, what] = manifest->name != name
                ? std::pair {UpdateFailure::Kind::NameDiffers, "name " + manifest->name}
                : manifest->version != version
                ? std::pair {UpdateFailure::Kind::VersionDiffers, "version " + manifest->version}
                : std::pair {UpdateFailure::Kind::SizeDiffers, "size " + std::to_string(manifest->size)};
            const std::string detail = "the signed manifest of " + address + " gives the " + what
                + ", not what the server offers (" + name + ", version " + version + ", " + std::to_string(size)
                + " bytes)";
            say(detail);
            last = {kind, detail, version, {}};
            continue;
        }
        // Done only with values the signed manifest has confirmed, and before the transfer is
        // given the same ".download" file.
        DownloadState::reconcile(record, package + ".download", version, size, options.localPath);
        // The server's MaxSpeed is passed on in silent runs; a visible one passes 0.
        PackageDownload::Request request{address, size, package + ".download", package,
                                         options.visible ? 0 : maxSpeed, settings.caFile};
        PackageDownload::Progress progress;
        if (observer.progress)
            progress = [&observer, size](std::uint64_t received, long) { observer.progress(received, size); };
        const auto result = PackageDownload::run(request, progress, {}, error);
        if (result != PackageDownload::Result::Done) {
            say("download from " + base + " failed: " + error);
            last = {result == PackageDownload::Result::Stalled ? UpdateFailure::Kind::MirrorSilent
                                                                : UpdateFailure::Kind::NoMirror,
                    "download from " + base + " failed: " + error, version, {}};
            continue;
        }
        // Stored unchanged and only after a finished download, since installStored reads both back
        // and the signature was made for these exact bytes.
        if (!StateFiles::write(package + ".manifest", manifestText)
            || !StateFiles::write(package + ".manifest.sig", signature)) {
            say("cannot store the manifest beside the package in " + settings.installFolder);
            continue;
        }
        // The package and its manifest stay for a later run with install alone.
        if (!options.install)
            return 0;
        return installStored();
    }
    say("no mirror delivered the package");
    // A silent run leaves the product as it is and tells only the log.
    return fail(last, options.visible);
}
