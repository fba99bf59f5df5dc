/*
 * Turns the updater's arguments into one UpdaterOptions and finds the first argument it does not
 * know. parse works in stages, each of which may end it: the "-kill:" list, the "-request:"
 * service, the run without switches, and last the separate switches. firstUnknown keeps its own
 * tables of the same switches, so a switch added to parse has to be added there too.
 */
#include "launcher/updater/UpdaterCommandLine.h"

#include <optional>
#include <string_view>

namespace {

// substr clamps to the text's length, so an argument shorter than the prefix compares unequal
// instead of throwing.
bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

// The value of the first argument that starts with `prefix`.
std::optional<std::string> valueOf(const std::vector<std::string>& args, std::string_view prefix)
{
    // The first match wins, and a bare prefix such as "-exename:" gives an empty string, which is
    // not the same as nothing.
    for (const std::string& arg : args)
        if (startsWith(arg, prefix))
            return arg.substr(prefix.size());
    return std::nullopt;
}

bool has(const std::vector<std::string>& args, std::string_view exact)
{
    for (const std::string& arg : args)
        if (arg == exact)
            return true;
    return false;
}

std::string withoutTrailingSlash(std::string path)
{
    // "/opt/app//" becomes "/opt/app", while "/" alone stays the root.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

UpdaterOptions UpdaterCommandLine::parse(const std::vector<std::string>& args, const std::string& ownFolder)
{
    UpdaterOptions options;
    // The one-shot services come first; "-kill:" takes everything after it
    // as its list of program names.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (startsWith(args[i], "-kill:")) {
            options.service = UpdaterOptions::Service::Kill;
            // Six is the length of "-kill:"; "-kill:a" followed by "b" gives "a b".
            options.serviceArgument = args[i].substr(6);
            for (std::size_t j = i + 1; j < args.size(); ++j)
                options.serviceArgument += " " + args[j];
            return options;
        }
    }
    if (auto request = valueOf(args, "-request:")) {
        options.service = UpdaterOptions::Service::Request;
        options.serviceArgument = *request;
        return options;
    }

    const auto localPath = valueOf(args, "-localpath:");
    options.localPath = withoutTrailingSlash(localPath && !localPath->empty() ? *localPath : ownFolder);

    // No switches, or a run that names only the product folder first: the
    // full visible update and install of the default program.
    if (args.empty() || startsWith(args.front(), "-localpath:")) {
        options.update = options.install = true;
        return options;
    }

    // A bare "-exename:" keeps the default name, since an empty one would leave no program to
    // start.
    if (auto exe = valueOf(args, "-exename:"); exe && !exe->empty())
        options.exeName = *exe;
    if (auto child = valueOf(args, "-cmdline:"))
        options.childCommandLine = *child;
    options.visible = !has(args, "-visible:0");
    options.update = has(args, "-update");
    options.install = has(args, "-install");
    options.repair = has(args, "-repair");
    return options;
}

std::optional<std::string> UpdaterCommandLine::firstUnknown(const std::vector<std::string>& args)
{
    // Words must match whole, so "-updated" is unknown; prefixes accept whatever follows, even
    // nothing.
    static constexpr std::string_view kWords[] = {"-update", "-install", "-repair", "-visible:0"};
    static constexpr std::string_view kPrefixes[] = {"-exename:", "-cmdline:", "-localpath:", "-request:"};
    for (const std::string& arg : args) {
        if (startsWith(arg, "-kill:"))
            return std::nullopt;
        bool known = false;
        for (std::string_view word : kWords)
            known = known || arg == word;
        for (std::string_view prefix : kPrefixes)
            known = known || startsWith(arg, prefix);
        if (!known)
            return arg;
    }
    return std::nullopt;
}
