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

// Every set-up says which process starts logging, so a log never begins
// with whatever line happened to come first.
void logStart(const std::string& logFolder)
{
    log4cplus::Logger::getRoot().forcedLog(log4cplus::INFO_LOG_LEVEL,
        programName() + " started (process " + std::to_string(getpid()) + ", version " VANTIRO_VERSION_STRING
            + "), logs in " + logFolder + "\n");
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
                                                     log4cplus::PropertyConfigurator::fRecursiveExpansion);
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
    std::string text = message;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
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
