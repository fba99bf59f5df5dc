/*
 * Posts each usage report from a thread of its own and keeps that thread in a job list until it is
 * joined. send builds the address and document on the calling thread and hands over copies. The
 * report thread marks its ticket done as its last step, which tells reapFinished that a join will
 * not wait out a request. The job list has no lock.
 */
#include "app/stats/UsageSender.h"

#include "platform/netpull/HttpTools.h"

#include <QUuid>

#include <pthread.h>

bool UsageSender::Ticket::wait(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The predicate covers a finish that came before the wait, and wake-ups without one.
    return m_changed.wait_for(lock, timeout, [this] { return m_done; });
}

bool UsageSender::Ticket::done()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_done;
}

void UsageSender::Ticket::finish()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_done = true;
    }
    m_changed.notify_all();
}

UsageSender::UsageSender(Clock clock) : m_clock(std::move(clock)) { }

UsageSender::~UsageSender()
{
    // Destroying a std::thread that is still joinable would end the program.
    for (Job& job : m_jobs)
        job.thread.join();
}

std::shared_ptr<UsageSender::Ticket> UsageSender::send(int type, const QString& text, const UsageFacts& facts)
{
    reapFinished();
    // The clock is read once, so the index date and the timestamp agree even around midnight.
    const QDateTime now = m_clock();
    const std::string url = UsageReport::url(m_baseUrl, now.date(), QUuid::createUuid().toString()).toStdString();
    const QByteArray document = UsageReport::document(type, text, facts, now);
    std::string body(document.constData(), static_cast<std::size_t>(document.size()));

    auto ticket = std::make_shared<Ticket>();
    try {
        std::thread thread([ticket, url, body = std::move(body)] {
            pthread_setname_np(pthread_self(), "usage-report");
            ov::http::client::http_request(url, body, {}, nullptr, nullptr, kRequestTimeoutMs, 0);
            ticket->finish();
        });
        m_jobs.push_back(Job {ticket, std::move(thread)});
    } catch (const std::system_error&) {
        return nullptr;
    }
    return ticket;
}

bool UsageSender::sendDaily(QString& lastDate, const UsageFacts& facts)
{
    const QString today = m_clock().date().toString(QStringLiteral("yyyy-MM-dd"));
    if (today == lastDate)
        return false;
    // Set whatever send returns, so a failed start is not tried again that day.
    lastDate = today;
    send(UsageStartCamera, QString(), facts);
    return true;
}

int UsageSender::running()
{
    reapFinished();
    return static_cast<int>(m_jobs.size());
}

void UsageSender::reapFinished()
{
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        if (it->ticket->done()) {
            it->thread.join();
            it = m_jobs.erase(it);
        } else {
            ++it;
        }
    }
}
