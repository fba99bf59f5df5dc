#include "platform/tracewell/Logger.h"

#include <log4cplus/configurator.h>
#include <log4cplus/fileappender.h>
#include <log4cplus/consoleappender.h>
#include <log4cplus/helpers/property.h>
#include <log4cplus/initializer.h>
#include <log4cplus/layout.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace ov::logger {
namespace {

log4cplus::LogLevel toLog4cplus(int level)
{
    switch (level) {
    case kTrace: return log4cplus::TRACE_LOG_LEVEL;
    case kDebug: return log4cplus::DEBUG_LOG_LEVEL;
    case kNotice: return log4cplus::INFO_LOG_LEVEL;
    case kWarning: return log4cplus::WARN_LOG_LEVEL;
    case kFailure: return log4cplus::ERROR_LOG_LEVEL;
    default: return log4cplus::FATAL_LOG_LEVEL;
    }
}

log4cplus::Logger loggerFor(const std::string& name)
{
    return name.empty() ? log4cplus::Logger::getRoot() : log4cplus::Logger::getInstance(name);
}

// log4cplus needs its initializer alive for as long as anything logs; it
// lives until the process ends.
void ensureLibraryInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] { log4cplus::initialize(); });
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    std::string tidy = name;
    for (char& c : tidy)
        if (c == '\\')
            c = '/';
    return (std::filesystem::path(folder) / tidy).string();
}

bool hasAppenders(log4cplus::Logger logger)
{
    for (;;) {
        if (!logger.getAllAppenders().empty())
            return true;
        if (!logger.getAdditivity() || logger.getName() == log4cplus::Logger::getRoot().getName())
            return false;
        logger = logger.getParent();
    }
}

std::string programName()
{
    return program_invocation_short_name;
}

// Names, paths and texts from outside (a server's item names, a catalogue,
// a camera's name) reach the log inside messages: every control character
// is written as an escape, so no message can start a line of its own, and
// none reaches a terminal that shows the console copy. C1 controls come as
// two bytes in UTF-8. A backslash is doubled, so that an escape in the log
// is always one the logger wrote: a typed "\n" reads "\\n", never as a
// break that was escaped.
std::string escapeControls(std::string_view text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80
            && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            const auto c1 = static_cast<unsigned char>(text[++i]);
            out += "\\u00";
            out.push_back(hex[c1 >> 4]);
            out.push_back(hex[c1 & 15]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// Every set-up says which process starts logging, so a log never begins
// with whatever line happened to come first.
void logStart(const std::string& logFolder)
{
    log4cplus::Logger::getRoot().forcedLog(log4cplus::INFO_LOG_LEVEL,
        programName() + " started (process " + std::to_string(getpid()) + ", version " VANTIRO_VERSION_STRING
            + "), logs in " + escapeControls(logFolder) + "\n");
}

} // namespace

bool init_log4plus_logger(const std::string& productFolder, const std::string& loggerName, bool createFolders,
                          const std::string& subFolder, const std::string& configFile, bool console)
{
    ensureLibraryInitialised();
    static std::mutex setupMutex;
    std::lock_guard<std::mutex> lock(setupMutex);

    const std::string logFolder = joinPath(productFolder, subFolder);
    std::error_code ec;
    if (createFolders)
        std::filesystem::create_directories(logFolder, ec);
    // Logs tell what the user did and where their files are: like the crash
    // reports, for the user's eyes only. A private folder covers the files
    // any appender makes in it, rolled ones included.
    chmod(logFolder.c_str(), 0700);

    const std::string configPath = joinPath(productFolder, configFile);
    if (!configFile.empty() && std::filesystem::is_regular_file(configPath, ec)) {
        log4cplus::helpers::Properties props(configPath);
        props.setProperty("productFolder", productFolder);
        props.setProperty("logFolder", logFolder);
        log4cplus::PropertyConfigurator configurator(props, log4cplus::Logger::getDefaultHierarchy(),
            log4cplus::PropertyConfigurator::fRecursiveExpansion | log4cplus::PropertyConfigurator::fShadowEnvironment);
        configurator.configure();
        logStart(logFolder);
        return true;
    }

    log4cplus::Logger root = log4cplus::Logger::getRoot();
    root.removeAllAppenders();
    root.setLogLevel(log4cplus::INFO_LOG_LEVEL);
    const char* pattern = "%D{%Y-%m-%d %H:%M:%S.%q} [%t] %-5p %m";
    if (std::filesystem::is_directory(logFolder, ec)) {
        // One file a day, seven days kept; a start or an end of the program
        // rolls nothing.
        const std::string logFile = joinPath(logFolder, loggerName + ".log");
        log4cplus::SharedAppenderPtr file(
            new log4cplus::DailyRollingFileAppender(logFile, log4cplus::DAILY, true, 7, false, false));
        file->setLayout(std::make_unique<log4cplus::PatternLayout>(pattern));
        root.addAppender(file);
        chmod(logFile.c_str(), 0600);
    }
    if (console) {
        log4cplus::SharedAppenderPtr out(new log4cplus::ConsoleAppender(true));
        out->setLayout(std::make_unique<log4cplus::PatternLayout>(pattern));
        root.addAppender(out);
    }
    logStart(logFolder);
    return true;
}

bool is_log4plus_level_enabled(const std::string& logger, int level)
{
    ensureLibraryInitialised();
    return loggerFor(logger).isEnabledFor(toLog4cplus(level));
}

void do_log4plus_forced_log(const std::string& logger, int level, const std::string& message, const char* file,
                            int line)
{
    ensureLibraryInitialised();
    std::string_view trimmed = message;
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r'))
        trimmed.remove_suffix(1);
    const std::string text = escapeControls(trimmed);
    // A process that set up no logging (a camera client loading the filter)
    // gets the line on its error output rather than log4cplus's complaint
    // that no appender exists.
    if (!hasAppenders(loggerFor(logger))) {
        if (level >= kWarning)
            std::fprintf(stderr, "%s: %s\n", programName().c_str(), text.c_str());
        return;
    }
    loggerFor(logger).forcedLog(toLog4cplus(level), text + " (" + (file ? file : "") + ":" + std::to_string(line) + ")\n",
                                file, line);
}

} // namespace ov::logger
