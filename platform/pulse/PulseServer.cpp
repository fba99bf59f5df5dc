/*
 * Answers single questions about the sound server over blocking connections that last for one
 * call. Each function builds a Query, checks ready(), and starts operations whose callbacks write
 * into the function's own locals through the user pointer while wait() runs the loop. Everything
 * happens on the calling thread, and one deadline covers the connection and all operations made on
 * it. No answer shows as an empty list or an empty optional.
 */
#include "platform/pulse/PulseServer.h"

#include "platform/tracewell/Logger.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <memory>
#include <thread>

namespace ov::pulse {

namespace {

constexpr const char* kServerLogSource = "platform\\pulse\\server";

// A short-lived blocking connection for one query: the main loop is run
// until the query's callbacks mark it done.
class Query {
public:
    // The deadline is set once, here: if connecting takes 1.5 s, the queries that follow share the
    // remaining 0.5 s. An early return leaves ready_ false, and the destructor copes with whatever
    // was created so far.
    Query()
        : loop_(pa_mainloop_new())
        , deadline_(std::chrono::steady_clock::now() + kAnswerTime)
    {
        if (!loop_)
            return;
        context_ = pa_context_new(pa_mainloop_get_api(loop_), "vantiro-query");
        // Without autospawn, merely asking does not start a server.
        if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return;
        pump([&] {
            const pa_context_state_t state = pa_context_get_state(context_);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        });
        const pa_context_state_t state = pa_context_get_state(context_);
        ready_ = state == PA_CONTEXT_READY;
        // A server that is away is no news; one that connects and then
        // takes too long leaves the caller's lists empty, and says so.
        if (!ready_ && PA_CONTEXT_IS_GOOD(state))
            OV_LOG(ov::logger::kWarning, kServerLogSource, __LINE__,
                "the sound server did not finish the connection within " << kAnswerTime.count() << " s");
    }
    ~Query()
    {
        // The context goes before the loop, whose API it was built on.
        if (context_) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        if (loop_)
            pa_mainloop_free(loop_);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool ready() const { return ready_; }
    pa_context* context() { return context_; }
    // Runs the loop until the operation has finished or the server has
    // taken too long; returns whether it finished.
    bool wait(pa_operation* operation)
    {
        // The library returns null when it could not start the operation, so there is nothing to
        // wait for or release.
        if (!operation)
            return false;
        const bool finished = pump([&] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
        if (!finished) {
            // What the caller shows is then empty or short: the log says why.
            OV_LOG(ov::logger::kWarning, kServerLogSource, __LINE__,
                "the sound server did not answer a query within " << kAnswerTime.count() << " s");
            // Cancelling keeps the callback from running later, for instance while the connection
            // is torn down. Its user pointer is a local of the caller, and in listSinks that local
            // is destroyed before the Query.
            pa_operation_cancel(operation);
        }
        pa_operation_unref(operation);
        return finished;
    }

private:
    // A server that stops answering must not hang the caller (device lists
    // are asked for from the GUI).
    static constexpr std::chrono::seconds kAnswerTime {2};

    // The loop is run without blocking, with 1 ms sleeps between passes, so the deadline is
    // checked even when the server sends nothing. On a timeout or a failed pass the condition is
    // tested once more, so an answer that came with the last pass still counts.
    template <typename Done>
    bool pump(Done done)
    {
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline_ || pa_mainloop_iterate(loop_, 0, nullptr) < 0)
                return done();
            if (!done())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    bool ready_ = false;
    std::chrono::steady_clock::time_point deadline_;
};

// The strings are copied because the library's structure is valid only during the callback. A
// source without a description is shown by its name, and one tied to a sink is a monitor.
SourceInfo toInfo(const pa_source_info* info)
{
    SourceInfo source;
    source.name = info->name ? info->name : "";
    source.description = info->description ? info->description : source.name;
    source.channels = info->sample_spec.channels;
    source.rate = int(info->sample_spec.rate);
    source.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
    return source;
}

} // namespace

bool serverAnswers()
{
    // The temporary connects and disconnects within this expression, so a call may block for up to
    // the answer time.
    return Query().ready();
}

std::vector<SourceInfo> listSources()
{
    std::vector<SourceInfo> sources;
    Query query;
    if (!query.ready())
        return sources;
    // The result of wait() is not used: after a timeout the caller gets the sources that arrived
    // until then.
    query.wait(pa_context_get_source_info_list(
        query.context(),
        [](pa_context*, const pa_source_info* info, int eol, void* user) {
            // The callback runs once for each source with eol 0, then once more with a nonzero eol
            // and no source to mark the end or an error.
            if (eol == 0 && info)
                static_cast<std::vector<SourceInfo>*>(user)->push_back(toInfo(info));
        },
        &sources));
    return sources;
}

// Unlike listSources, this tells a server without sinks (an empty list) from one that gave no full
// answer (nullopt); a partial list is dropped.
std::optional<std::vector<SinkInfo>> listSinks()
{
    Query query;
    if (!query.ready())
        return std::nullopt;
    std::vector<SinkInfo> sinks;
    const bool finished = query.wait(pa_context_get_sink_info_list(
        query.context(),
        [](pa_context*, const pa_sink_info* info, int eol, void* user) {
            if (eol == 0 && info)
                static_cast<std::vector<SinkInfo>*>(user)->push_back(
                    {info->name ? info->name : "", info->description ? info->description : ""});
        },
        &sinks));
    if (!finished)
        return std::nullopt;
    return sinks;
}

// Takes three lookups in a row on one connection: the default sink's name, that sink's monitor
// name, then the monitor source itself. Each needs the name found before it, so a missing name
// ends the chain with nullopt.
std::optional<SourceInfo> defaultSinkMonitor()
{
    Query query;
    if (!query.ready())
        return std::nullopt;
    std::string sinkName;
    query.wait(pa_context_get_server_info(
        query.context(),
        [](pa_context*, const pa_server_info* info, void* user) {
            if (info && info->default_sink_name)
                *static_cast<std::string*>(user) = info->default_sink_name;
        },
        &sinkName));
    if (sinkName.empty())
        return std::nullopt;
    std::string monitorName;
    query.wait(pa_context_get_sink_info_by_name(
        query.context(), sinkName.c_str(),
        [](pa_context*, const pa_sink_info* info, int eol, void* user) {
            if (eol == 0 && info && info->monitor_source_name)
                *static_cast<std::string*>(user) = info->monitor_source_name;
        },
        &monitorName));
    if (monitorName.empty())
        return std::nullopt;
    std::optional<SourceInfo> monitor;
    query.wait(pa_context_get_source_info_by_name(
        query.context(), monitorName.c_str(),
        [](pa_context*, const pa_source_info* info, int eol, void* user) {
            if (eol == 0 && info)
                *static_cast<std::optional<SourceInfo>*>(user) = toInfo(info);
        },
        &monitor));
    // Still empty when the last lookup found no source or timed out.
    return monitor;
}

} // namespace ov::pulse
