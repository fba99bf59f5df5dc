#pragma once

#include <sstream>
#include <string>

// The logging layer every component writes through. A logger is named by a
// string; the empty name is the root logger, which the engine uses.
// Levels are plain numbers: 0 trace, 1 debug, 2 notice, 3 warning,
// 4 failure, 5 fatal.
namespace ov::logger {

enum Level : int { kTrace = 0, kDebug = 1, kNotice = 2, kWarning = 3, kFailure = 4, kFatal = 5 };

inline const std::string& root_logger()
{
    static const std::string root;
    return root;
}

// Sets up logging once per process. When `productFolder/configFile` exists it
// is read as a log4cplus properties file (in which ${productFolder} and
// ${logFolder} name the two folders); otherwise a daily file
// `productFolder/subFolder/loggerName.log` gets every level from notice up.
// An absolute subFolder is the log folder itself. The log folder is made
// private (0700). createFolders makes the log folder; console also copies
// lines to stderr. Every set-up logs the start of the process.
bool init_log4plus_logger(const std::string& productFolder, const std::string& loggerName, bool createFolders,
                          const std::string& subFolder, const std::string& configFile, bool console);

bool is_log4plus_level_enabled(const std::string& logger, int level);

// Writes the message (callers end it with a line break) with its source name
// ("src\\realcamera") and line, whatever the level's state. Control
// characters inside it are written escaped (a line break as \n, an escape as
// \x1B), so each message stays one line whatever text it carries.
void do_log4plus_forced_log(const std::string& logger, int level, const std::string& message, const char* file,
                            int line);

} // namespace ov::logger

// Root-logger line built only when its level is enabled; `expr` is a stream
// expression and the line break is added here.
#define OV_LOG(level, source, line, expr)                                                          \
    do {                                                                                           \
        if (::ov::logger::is_log4plus_level_enabled(::ov::logger::root_logger(), (level))) {       \
            std::ostringstream ov_log_stream_;                                                     \
            ov_log_stream_ << expr << '\n';                                                        \
            ::ov::logger::do_log4plus_forced_log(::ov::logger::root_logger(), (level),             \
                                                 ov_log_stream_.str(), (source), (line));          \
        }                                                                                          \
    } while (0)
