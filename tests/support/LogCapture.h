/*
 * Records log messages for a test by hanging an appender of its own on log4cplus's root logger.
 * Each event that reaches the appender adds its text to lines_ and its level to levels_, at the
 * same index. One mutex guards both, as the program's threads may log while the test reads.
 */
#pragma once

#include "platform/tracewell/Logger.h"

#include <log4cplus/appender.h>
#include <log4cplus/logger.h>
#include <log4cplus/spi/loggingevent.h>

#include <mutex>
#include <string>
#include <vector>

// Collects what the root logger writes while it lives.
class LogCapture {
public:
    LogCapture()
        : appender_(new Collector(this))
    {
        ov::logger::is_log4plus_level_enabled(ov::logger::root_logger(), ov::logger::kTrace); // sets the library up
        auto root = log4cplus::Logger::getRoot();
        root.setLogLevel(log4cplus::TRACE_LOG_LEVEL);
        root.addAppender(appender_);
    }
    // Detached in the body, while the mutex and the vectors still exist: the collector writes to
    // them through its raw owner_ pointer.
    ~LogCapture() { log4cplus::Logger::getRoot().removeAppender(appender_); }

    // Returns a copy, so callers can search it without holding up threads that log.
    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // Every line, one under the other (for a failure's message).
    std::string said() const
    {
        std::string all;
        for (const auto& line : lines())
            all += line + "\n";
        return all;
    }
    bool contains(const std::string& text) const
    {
        for (const auto& line : lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    // The log4cplus level of the first line holding `text`; -1 when none does.
    int levelOf(const std::string& text) const
    {
        // Locks for itself instead of calling lines(), because the text and the level at index i
        // must come from the same moment.
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (lines_[i].find(text) != std::string::npos)
                return levels_[i];
        return -1;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
        levels_.clear();
    }

private:
    class Collector final : public log4cplus::Appender {
    public:
        explicit Collector(LogCapture* owner)
            : owner_(owner)
        {
        }
        // log4cplus asks this of each derived appender: it calls the virtual close(), which the
        // base destructor could no longer reach.
        ~Collector() override { destructorImpl(); }
        void close() override { }

    protected:
        void append(const log4cplus::spi::InternalLoggingEvent& event) override
        {
            std::lock_guard<std::mutex> lock(owner_->mutex_);
            // The bare message, without the time or level a layout would add.
            owner_->lines_.push_back(event.getMessage());
            owner_->levels_.push_back(event.getLogLevel());
        }

    private:
        LogCapture* owner_;
    };

    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<int> levels_;
    log4cplus::SharedAppenderPtr appender_;
};
