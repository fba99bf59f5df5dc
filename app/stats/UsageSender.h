#pragma once

#include "app/stats/UsageReport.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

// Sends usage reports to the statistics server, one thread per report, each
// with its own copy of the address and the document. Nothing is retried and
// no reply is read. The threads are joined, never left behind: finished ones
// at the next send, the rest when the sender goes away (each request is
// bounded by kRequestTimeoutMs). Sending is done from one thread (the GUI
// thread); the report threads share nothing but the HTTP library.
class UsageSender {
public:
    using Clock = std::function<QDateTime()>;

    // How long one report may take before the HTTP library gives up.
    static constexpr long kRequestTimeoutMs = 1000;

    // The state of one report's thread; wait() tells whether it ended in time.
    class Ticket {
    public:
        bool wait(std::chrono::milliseconds timeout);
        bool done();

    private:
        friend class UsageSender;
        void finish();
        std::mutex m_lock;
        std::condition_variable m_changed;
        bool m_done = false;
    };

    explicit UsageSender(Clock clock = &QDateTime::currentDateTime);
    ~UsageSender();
    UsageSender(const UsageSender&) = delete;
    UsageSender& operator=(const UsageSender&) = delete;

    // The statistics server's base address, ending with "/".
    void setBaseUrl(const QString& baseUrl) { m_baseUrl = baseUrl; }
    QString baseUrl() const { return m_baseUrl; }
    QDateTime now() const { return m_clock(); }

    // Builds the report and starts its thread; never blocks. Null when no
    // thread could be started.
    std::shared_ptr<Ticket> send(int type, const QString& text, const UsageFacts& facts);

    // The camera-start event, at most once per date: sends it when today
    // differs from `lastDate` and then sets `lastDate` to today.
    bool sendDaily(QString& lastDate, const UsageFacts& facts);

    // Threads still running (for tests).
    int running();

private:
    struct Job {
        std::shared_ptr<Ticket> ticket;
        std::thread thread;
    };

    void reapFinished();

    Clock m_clock;
    QString m_baseUrl;
    std::list<Job> m_jobs;
};
