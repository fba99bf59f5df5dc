/*
 * Turns the command line into a ProbeOptions or a one-line error. parse works in two passes: a
 * loop reads each argument, checks its value and notes in flags what was seen, and only then do
 * the flags decide the action and whether the combination makes sense. Bad values therefore fail
 * in the loop, while missing or conflicting options fail after it. The two number helpers accept a
 * text only as a whole.
 */
#include "tools/vcam-probe/ProbeOptions.h"

#include <charconv>

namespace {

// The whole text must be a number: "12a" stops before the end and fails, and so do an empty text,
// a leading blank or plus sign, and a value too large for int.
bool parseInt(const std::string& text, int* value)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && ptr == end;
}

// Splits at the first x, so "640x480x2" fails because "480x2" is no number. The width may already
// be written when the height fails; parse drops its options in that case.
bool parseSize(const std::string& text, int* width, int* height)
{
    const auto x = text.find_first_of("xX");
    return x != std::string::npos && parseInt(text.substr(0, x), width) && parseInt(text.substr(x + 1), height)
        && *width > 0 && *height > 0 && *width <= 16384 && *height <= 16384;
}

} // namespace

const char* ProbeOptions::formatName(Format format)
{
    switch (format) {
    case Format::RGB24:
        return "RGB24";
    case Format::RGB32:
        return "RGB32";
    case Format::I420:
        return "I420";
    }
    // Reached only by a value outside the enumeration.
    return "";
}

std::string ProbeOptions::helpText()
{
    return "Usage: vcam-probe --list\n"
           "       vcam-probe [--device NAME] --types\n"
           "       vcam-probe [--device NAME] --size WxH --format RGB24|RGB32|I420 --frames N --out DIR [--raw]\n"
           "\n"
           "Opens a video input device the way a video chat program does.\n"
           "  --list           print the video input devices, one friendly name a line (none:\n"
           "                   a hint on how the camera is registered, on standard error)\n"
           "  --device NAME    the device to open (default: the camera named in filtername.ini)\n"
           "  --types          print the media types the device's pin offers, in its order\n"
           "  --size WxH       frame size to set through the device's stream configuration\n"
           "  --format F       RGB24, RGB32 or I420\n"
           "  --frames N       number of frames to receive\n"
           "  --out DIR        folder for frame-0000.png, frame-0001.png, ... (created if missing,\n"
           "                   checked before capturing; each frame is written as it arrives)\n"
           "  --raw            write the sample bytes as they came (frame-0000.raw, ...) instead of PNG\n"
           "  --help           show this text\n"
           "  --version        show the version\n"
           "Prints the frames received and the achieved frame rate.\n"
           "Exit status: 0 done; 1 the device is missing, refuses the format, delivers too few\n"
           "frames or the frames cannot be written (a one-line message says which); 2 bad arguments.\n";
}

// A repeated option overwrites the earlier value, so the last one wins. On failure nothing of the
// partly filled options is returned.
std::optional<ProbeOptions> ProbeOptions::parse(const std::vector<std::string>& args, std::string* error)
{
    ProbeOptions options;
    bool list = false, types = false, help = false, version = false, sizeSet = false, formatSet = false, framesSet = false;
    auto fail = [error](const std::string& text) -> std::optional<ProbeOptions> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument and moves i onto it, so the loop does not read the value as an
        // option of its own. A value that starts with dashes is taken as it stands.
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size())
                return false;
            *out = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--list") {
            list = true;
        } else if (arg == "--types") {
            types = true;
        } else if (arg == "--raw") {
            options.raw = true;
        } else if (arg == "--device") {
            if (!value(&options.device) || options.device.empty())
                return fail("--device needs a device name");
        } else if (arg == "--size") {
            if (!value(&text) || !parseSize(text, &options.width, &options.height))
                return fail("--size needs WIDTHxHEIGHT, e.g. 640x480");
            sizeSet = true;
        } else if (arg == "--format") {
            if (!value(&text))
                return fail("--format needs RGB24, RGB32 or I420");
            if (text == "RGB24")
                options.format = Format::RGB24;
            else if (text == "RGB32")
                options.format = Format::RGB32;
            else if (text == "I420")
                options.format = Format::I420;
            else
                return fail("unknown format " + text + " (RGB24, RGB32 or I420)");
            formatSet = true;
        } else if (arg == "--frames") {
            // The tests run left to right: the text is parsed only if there was one, and the range
            // 1 to 100000 is checked only on a parsed number.
            if (!value(&text) || !parseInt(text, &options.frames) || options.frames <= 0 || options.frames > 100000)
                return fail("--frames needs a positive number");
            framesSet = true;
        } else if (arg == "--out") {
            if (!value(&options.outDir) || options.outDir.empty())
                return fail("--out needs a folder");
        } else {
            return fail("unknown argument " + arg);
        }
    }
    // Decided after the loop, so an unknown argument next to --help is still an error. The action
    // already starts as Help and need not be set.
    if (help)
        return options;
    if (version) {
        options.action = Action::Version;
        return options;
    }
    // The capture options count as one group: --size with --frames gives 1 and passes, --list with
    // --types gives 2 and fails.
    if (int(list) + int(types) + int(sizeSet || framesSet || !options.outDir.empty()) > 1)
        return fail("--list, --types and capturing cannot be combined");
    if (list) {
        options.action = Action::List;
    } else if (types) {
        // One capture option is enough to enter this branch, so that an incomplete set gets the
        // message about what capturing needs and not the one about nothing to do.
        options.action = Action::Types;
    } else if (sizeSet || framesSet || formatSet || !options.outDir.empty()) {
        if (!sizeSet || !formatSet || !framesSet || options.outDir.empty())
            return fail("capturing needs --size, --format, --frames and --out");
        options.action = Action::Capture;
    } else {
        return fail("nothing to do (try --help)");
    }
    return options;
}
