/*
 * Renames the virtual camera from the command line. resetToolMain() first checks everything it can
 * without changing anything: the options, the name, the two files beside the program and the
 * present name file. Then the order matters: unregister under the old name, write the new name,
 * register again. If the write or the registration fails, it tries to bring the camera back and
 * returns the exit status of the failed step.
 */
#include "resettool/ResetTool.h"

#include "platform/basekit/AppPaths.h"
#include "platform/com/ClassRegistry.h"
#include "platform/win32/ModulePath.h"
#include "platform/win32/Process.h"
#include "platform/win32/ProfileFile.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace {

// These values are promised in kUsage, so both have to change together.
constexpr int kDone = 0;
constexpr int kBadUsage = 2;
constexpr int kToolsMissing = 3;
constexpr int kNameNotWritten = 4;
constexpr int kRegistrationFailed = 5;

constexpr const char* kUsage = "Usage: Pyloner NAME\n"
                               "       Pyloner --help | --version\n"
                               "Registers the virtual camera again under NAME (quote a name with blanks;\n"
                               "put -- before a name that begins with a dash).\n"
                               "Exit status: 0 renamed (or nothing to do: no name or more than one),\n"
                               "2 bad option or a name with line breaks, 3 regsvr or libSorvex.so missing\n"
                               "beside Pyloner, 4 the name file cannot be read or written,\n"
                               "5 the registration failed (the previous name is put back).\n";

void complain(const std::string& text)
{
    std::fprintf(stderr, "Pyloner: %s\n", text.c_str());
}

// Runs the registration tool to its end, so the unregistration has read the
// old name before the file changes. Its own errors reach our error output.
int runRegistrar(const std::string& folder, const std::vector<std::string>& args)
{
    const pid_t pid = Process::start(folder + "/" + ResetTool::kRegistrar, args);
    // A tool that could not be started gives -1, which callers treat like any other nonzero
    // status.
    return pid > 0 ? Process::wait(pid, -1) : -1;
}

// Looks only at whether the class has a default value under InprocServer32; which module that
// value names plays no part.
bool cameraRegistered()
{
    constexpr const char* kFilterClass = "{FD501041-8EBE-11CE-8183-00AA00577DA1}";
    return ClassRegistry::value(
        ClassRegistry::keyPath({"CLSID", kFilterClass, "InprocServer32"}), ClassRegistry::kDefaultValue)
        .has_value();
}

// An absent name is passed as null, which in the Windows profile call removes the key, so putting
// back "no name" does not leave an empty one.
bool writeName(const std::string& nameFile, const std::optional<std::string>& name)
{
    return WritePrivateProfileString("filtername", "name", name ? name->c_str() : nullptr, nameFile.c_str());
}

} // namespace

bool ResetTool::isStorableName(const std::string& name)
{
    return name.find_first_of("\r\n") == std::string::npos;
}

std::string ResetTool::nameFilePath()
{
    return ov::common::tools::get_app_data_directory_utf8("vantiro\\config\\filtername.ini");
}

int resetToolMain(int argc, char** argv)
{
    std::vector<std::string> names;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Only the first "--" is swallowed; a later one counts as a name.
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && (arg == "--help" || arg == "-h")) {
            std::fputs(kUsage, stdout);
            return kDone;
        } else if (!optionsEnd && arg == "--version") {
            std::printf("Pyloner %s\n", VANTIRO_VERSION_STRING);
            // A lone "-" is too short to be an option and is taken as a name.
            return kDone;
        } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
            complain("unknown option " + arg + " (a name that begins with a dash goes after --)");
            return kBadUsage;
        } else {
            names.push_back(arg);
        }
    }
    if (names.size() != 1) {
        complain("give exactly one camera name; nothing was changed (try --help)");
        return kDone;
    }
    const std::string& name = names.front();
    if (!ResetTool::isStorableName(name)) {
        complain("a camera name cannot contain line breaks; the name was left unchanged");
        return kBadUsage;
    }
    const std::string folder = std::filesystem::path(ModulePath::executable()).parent_path().string();
    const std::string filter = folder + "/" + ResetTool::kFilterModule;
    const std::string registrar = folder + "/" + ResetTool::kRegistrar;
    const std::string nameFile = ResetTool::nameFilePath();
    // Both files are checked before the first change, since a missing one found later would leave
    // the camera unregistered.
    if (access(registrar.c_str(), X_OK) != 0 || access(filter.c_str(), R_OK) != 0) {
        const std::string& missing = access(registrar.c_str(), X_OK) != 0 ? registrar : filter;
        complain("cannot use " + missing + ": " + std::strerror(errno) + "; nothing was changed");
        return kToolsMissing;
    }
    // The old name is read before anything changes, because the way back needs it; a file that
    // cannot be read therefore ends the run here.
    ProfileFile::Status status;
    std::string error;
    const ProfileFile before = ProfileFile::load(nameFile, &status, &error);
    if (status == ProfileFile::Status::Unreadable) {
        complain(error + "; nothing was changed");
        return kNameNotWritten;
    }
    const std::optional<std::string> oldName = before.value("filtername", "name");

    // Only a registration there is taken off: one that is not would fail
    // loudly for nothing (the camera was unregistered, or never registered).
    if (cameraRegistered())
        runRegistrar(folder, {"/u", "/s", filter});
    // With the error code this call does not throw on a file system error; whether the folder is
    // usable shows in the write that follows.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(nameFile).parent_path(), ec);
    // The camera may be unregistered by now, so a failed write registers it again from the file as
    // it stands.
    if (!writeName(nameFile, name)) {
        complain(ProfileLastError() + "; the camera keeps its name");
        runRegistrar(folder, {"/s", filter});
        return kNameNotWritten;
    }
    const int registered = runRegistrar(folder, {"/s", filter});
    if (registered != 0) {
        // The name file and the registration must not part: the old name goes
        // back and is registered again.
        const bool restored = writeName(nameFile, oldName);
        // Tried even when the old name could not be written back: a camera under some name is
        // better than none, and the message reports both results separately.
        const bool registeredAgain = runRegistrar(folder, {"/s", filter}) == 0;
        std::string outcome = restored ? "the previous name was put back" : "the previous name could not be put back: "
                + ProfileLastError();
        if (!registeredAgain)
            outcome += "; the camera is not registered now (run " + registrar + " " + filter + ")";
        complain("registering " + filter + " under the new name failed (regsvr status " + std::to_string(registered)
            + "); " + outcome);
        return kRegistrationFailed;
    }
    return kDone;
}
