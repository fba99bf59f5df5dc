#include "src/media/SceneSoundPlayer.h"

#include "platform/pulse/PulseSoundStream.h"
#include "platform/threads/ThreadName.h"
#include "platform/tracewell/Logger.h"
#include "src/media/SoundFileDecoder.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace {

constexpr const char* kLogSource = "src\\media\\scenesound";
constexpr std::size_t kChannels = SoundFileDecoder::kChannels;
constexpr std::size_t samplesOfSeconds(std::size_t seconds)
{
    return seconds * SoundFileDecoder::kRate * kChannels;
}

// The beginning kept decoded of each prepared file: a sound effect whole,
// the first seconds of a song (about 0.6 MB each).
constexpr std::size_t kHeadSamples = samplesOfSeconds(3);
// Beginnings kept besides the prepared ones (recently played sounds).
constexpr std::size_t kSpareHeads = 16;
// A long file is decoded this far ahead of the loudspeaker, and decoding
// resumes once less than the low mark is left.
constexpr std::size_t kAheadSamples = samplesOfSeconds(2);
constexpr std::size_t kLowSamples = samplesOfSeconds(1);
// One step of decoding a long file, so that a file to prepare never waits long.
constexpr std::size_t kStepSamples = samplesOfSeconds(1) / 4;
// A sound whose beginning is not decoded yet starts once this much of it
// is: far more than the server holds ahead, so that a busy machine does not
// break it up, and a small part of what a whole beginning takes.
constexpr std::size_t kStartSamples = samplesOfSeconds(1) / 10;

// The file a decoded beginning was made from: a changed file is decoded anew.
struct FileStamp {
    off_t size = -1;
    std::int64_t modified = 0;
    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> stampOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileStamp {st.st_size, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

struct Head {
    std::vector<std::int16_t> samples;
    bool whole = false; // the file ends within it
    FileStamp stamp;
};

// What a play starts from while its file's beginning is still decoding:
// nothing, its samples come through the tail as they are decoded.
const std::shared_ptr<const Head> kNoHead = std::make_shared<const Head>();

} // namespace

struct SceneSoundPlayer::Impl {
    // ---- what plays, guarded by playMutex ----
    mutable std::mutex playMutex;
    unsigned playId = 0;
    std::string playPath;
    std::shared_ptr<const Head> head; // null: waiting for the decoder
    std::size_t position = 0; // samples of the file played (or handed to the server)
    std::size_t handed = 0; // samples handed to the server since the play began
    std::deque<std::int16_t> tail; // what follows the head, decoded while playing
    bool tailEnded = true;
    unsigned fedId = 0; // the play whose file's beginning feeds the tail as it decodes
    float gain = 1.0F;

    // ---- the decoder's work, guarded by workMutex ----
    mutable std::mutex workMutex;
    std::condition_variable wake;
    std::deque<std::string> toPrepare;
    std::map<std::string, std::shared_ptr<const Head>> heads;
    std::list<std::string> recent; // unprepared heads, most recent first
    std::set<std::string> pinned; // the prepared files
    struct Streaming {
        unsigned playId = 0;
        std::string path;
        std::size_t skip = 0; // samples already in the head
        std::unique_ptr<SoundFileDecoder> decoder;
        std::size_t decoded = 0;
    };
    std::optional<Streaming> streaming;
    bool wantMore = false;
    bool quit = false;

    std::unique_ptr<ov::pulse::PulseSoundStream> stream;
    std::thread worker;

    Impl()
    {
        stream = std::make_unique<ov::pulse::PulseSoundStream>(
            [this](std::int16_t* out, std::size_t frames, std::int64_t) { return fill(out, frames); });
        worker = std::thread([this] {
            setThreadName("scene-sound");
            work();
        });
    }

    ~Impl()
    {
        {
            std::lock_guard<std::mutex> lock(workMutex);
            quit = true;
        }
        wake.notify_all();
        worker.join();
        stream.reset();
    }

    // ---- the stream's side: runs on the sound server's thread ----

    std::size_t fill(std::int16_t* out, std::size_t frames)
    {
        std::unique_lock<std::mutex> lock(playMutex);
        const std::size_t wanted = frames * kChannels;
        std::size_t done = 0;
        if (head) {
            const std::size_t headSize = head->samples.size();
            if (position < headSize) {
                const std::size_t n = std::min(wanted, headSize - position);
                std::copy_n(head->samples.data() + position, n, out);
                done = n;
                position += n;
            }
            const std::size_t fromTail = std::min(wanted - done, tail.size());
            std::copy_n(tail.begin(), fromTail, out + done);
            tail.erase(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(fromTail));
            done += fromTail;
            position += fromTail;
        }
        handed += done;
        if (gain < 1.0F) {
            for (std::size_t i = 0; i < done; ++i)
                out[i] = static_cast<std::int16_t>(static_cast<float>(out[i]) * gain);
        }
        const bool low = head && !head->whole && !tailEnded && tail.size() < kLowSamples;
        lock.unlock();
        if (low) {
            {
                std::lock_guard<std::mutex> work(workMutex);
                wantMore = true;
            }
            wake.notify_one();
        }
        return done / kChannels;
    }

    // ---- the decoder's thread ----

    void work()
    {
        std::unique_lock<std::mutex> lock(workMutex);
        for (;;) {
            if (quit)
                return;
            if (!toPrepare.empty()) {
                const std::string path = toPrepare.front();
                toPrepare.pop_front();
                lock.unlock();
                prepareOne(path);
                lock.lock();
                continue;
            }
            if (streaming) {
                wantMore = false;
                bool stale = false;
                bool needed = false;
                {
                    std::lock_guard<std::mutex> play(playMutex);
                    stale = streaming->playId != playId || tailEnded;
                    needed = !stale && tail.size() < kAheadSamples;
                }
                if (stale) {
                    streaming.reset();
                    continue;
                }
                if (needed) {
                    // The job is this thread's while it decodes unlocked; a
                    // play or stop meanwhile replaces or ends it.
                    Streaming job = std::move(*streaming);
                    streaming.reset();
                    lock.unlock();
                    const bool more = decodeStep(job);
                    lock.lock();
                    if (more && !streaming)
                        streaming = std::move(job);
                    continue;
                }
            }
            // A wish for more left by a sound that no longer plays is no work.
            wake.wait(lock, [this] { return quit || !toPrepare.empty() || (streaming && wantMore); });
        }
    }

    // What the play asks of the file being decoded: nothing, its samples
    // as they come (it waits for this file), or to make way for the file
    // it waits for.
    enum class Turn { Go, Feed, GiveWay };

    // With no lock held. A play that waits for a file nobody is to decode
    // (it could not be read) holds nothing up.
    Turn turnOf(const std::string& path, unsigned& id)
    {
        std::string waited;
        {
            std::lock_guard<std::mutex> lock(playMutex);
            id = playId;
            if (playPath == path && (!head || fedId == playId))
                return Turn::Feed;
            if (head)
                return Turn::Go;
            waited = playPath;
        }
        if (waited.empty())
            return Turn::Go;
        std::lock_guard<std::mutex> lock(workMutex);
        return std::find(toPrepare.begin(), toPrepare.end(), waited) != toPrepare.end() ? Turn::GiveWay : Turn::Go;
    }

    // Hands what the play of `id` has not had of the decoded samples to
    // it; the first samples start it.
    void feed(unsigned id, const std::vector<std::int16_t>& decoded, std::size_t& handed)
    {
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(playMutex);
            if (id != playId)
                return;
            if (fedId != id) {
                // Fed from the file's start, also when the play began
                // while the file was decoding for the list.
                first = true;
                fedId = id;
                handed = 0;
                head = kNoHead;
                position = 0;
                tail.clear();
                tailEnded = false;
            }
            tail.insert(tail.end(), decoded.begin() + static_cast<std::ptrdiff_t>(handed), decoded.end());
            handed = decoded.size();
        }
        if (first)
            stream->restart();
        else
            stream->kick();
    }

    // Decodes a file's beginning and keeps it. A play that waits for it
    // sounds as soon as a little is decoded; a play that waits for another
    // file is not kept waiting: this one is decoded again after that.
    void prepareOne(const std::string& path)
    {
        const std::optional<FileStamp> stamp = stampOf(path);
        if (!stamp)
            return;
        std::shared_ptr<const Head> made;
        {
            std::lock_guard<std::mutex> lock(workMutex);
            const auto known = heads.find(path);
            if (known != heads.end() && known->second->stamp == *stamp)
                made = known->second;
        }
        if (made) {
            startIfWaiting(path, made);
            return;
        }
        auto decoder = std::make_unique<SoundFileDecoder>();
        std::string error;
        if (!decoder->open(path, error)) {
            OV_LOG(ov::logger::kWarning, kLogSource, __LINE__, error);
            return;
        }
        std::vector<std::int16_t> decoded;
        std::size_t handed = 0;
        bool ended = false;
        unsigned id = 0;
        while (decoded.size() < kHeadSamples) {
            if (!decoder->next(decoded)) {
                ended = true;
                break;
            }
            switch (turnOf(path, id)) {
            case Turn::Go:
                break;
            case Turn::Feed:
                if (decoded.size() >= kStartSamples)
                    feed(id, decoded, handed);
                break;
            case Turn::GiveWay: {
                std::lock_guard<std::mutex> lock(workMutex);
                if (std::find(toPrepare.begin(), toPrepare.end(), path) == toPrepare.end())
                    toPrepare.insert(toPrepare.begin() + 1, path);
                return;
            }
            }
        }
        auto kept = std::make_shared<Head>();
        kept->stamp = *stamp;
        kept->whole = ended;
        kept->samples.assign(
            decoded.begin(), decoded.begin() + static_cast<std::ptrdiff_t>(std::min(decoded.size(), kHeadSamples)));
        made = kept;
        {
            std::lock_guard<std::mutex> lock(workMutex);
            keep(path, made);
        }
        if (turnOf(path, id) != Turn::Feed) {
            startIfWaiting(path, made);
            return;
        }
        // The play goes on with what is decoded and, for a longer file,
        // with this decoder where it stands.
        feed(id, decoded, handed);
        if (ended)
            endTail(id);
        else
            streamRest(id, path, 0, std::move(decoder), decoded.size());
    }

    // With workMutex held.
    void keep(const std::string& path, const std::shared_ptr<const Head>& made)
    {
        heads[path] = made;
        recent.remove(path);
        if (pinned.count(path) != 0)
            return;
        recent.push_front(path);
        while (recent.size() > kSpareHeads) {
            heads.erase(recent.back());
            recent.pop_back();
        }
    }

    void startIfWaiting(const std::string& path, const std::shared_ptr<const Head>& made)
    {
        unsigned id = 0;
        {
            std::lock_guard<std::mutex> lock(playMutex);
            if (head || playPath != path)
                return;
            head = made;
            position = 0;
            tail.clear();
            tailEnded = made->whole;
            id = playId;
        }
        if (!made->whole)
            streamRest(id, path, made->samples.size());
        stream->restart();
    }

    // Goes on decoding the playing file after its first `skip` samples;
    // with a decoder that has read `decoded` of them already, where it stands.
    void streamRest(unsigned id, const std::string& path, std::size_t skip,
        std::unique_ptr<SoundFileDecoder> decoder = nullptr, std::size_t decoded = 0)
    {
        {
            std::lock_guard<std::mutex> lock(workMutex);
            streaming.emplace();
            streaming->playId = id;
            streaming->path = path;
            streaming->skip = skip;
            streaming->decoder = std::move(decoder);
            streaming->decoded = decoded;
            wantMore = true;
        }
        wake.notify_one();
    }

    // Decodes the next stretch of the playing long file; false when it is
    // done (ended, unreadable or no longer playing).
    bool decodeStep(Streaming& s)
    {
        if (!s.decoder) {
            s.decoder = std::make_unique<SoundFileDecoder>();
            std::string error;
            if (!s.decoder->open(s.path, error)) {
                OV_LOG(ov::logger::kWarning, kLogSource, __LINE__, error);
                endTail(s.playId);
                return false;
            }
        }
        std::vector<std::int16_t> piece;
        bool ended = false;
        while (piece.size() < kStepSamples) {
            std::vector<std::int16_t> more;
            if (!s.decoder->next(more)) {
                ended = true;
                break;
            }
            // The head already holds the file's beginning.
            const std::size_t drop = s.decoded < s.skip ? std::min(s.skip - s.decoded, more.size()) : 0;
            s.decoded += more.size();
            piece.insert(piece.end(), more.begin() + static_cast<std::ptrdiff_t>(drop), more.end());
        }
        {
            std::lock_guard<std::mutex> lock(playMutex);
            if (s.playId != playId)
                return false;
            tail.insert(tail.end(), piece.begin(), piece.end());
            tailEnded = ended;
        }
        stream->kick();
        return !ended;
    }

    void endTail(unsigned id)
    {
        std::lock_guard<std::mutex> lock(playMutex);
        if (id == playId)
            tailEnded = true;
    }
};

SceneSoundPlayer::SceneSoundPlayer()
    : impl_(std::make_unique<Impl>())
{
}

SceneSoundPlayer::~SceneSoundPlayer() = default;

void SceneSoundPlayer::prepare(const std::vector<std::string>& paths)
{
    {
        std::lock_guard<std::mutex> lock(impl_->workMutex);
        // Heads no longer prepared become spare ones, the oldest first to go.
        for (const std::string& path : impl_->pinned) {
            if (std::find(paths.begin(), paths.end(), path) == paths.end() && impl_->heads.count(path) != 0)
                impl_->recent.push_back(path);
        }
        impl_->pinned = std::set<std::string>(paths.begin(), paths.end());
        for (const std::string& path : paths) {
            impl_->recent.remove(path);
            if (std::find(impl_->toPrepare.begin(), impl_->toPrepare.end(), path) == impl_->toPrepare.end())
                impl_->toPrepare.push_back(path);
        }
        while (impl_->recent.size() > kSpareHeads) {
            impl_->heads.erase(impl_->recent.back());
            impl_->recent.pop_back();
        }
    }
    impl_->wake.notify_one();
}

void SceneSoundPlayer::play(const std::string& path, const std::string& output)
{
    Impl& d = *impl_;
    d.stream->setOutput(output);
    std::shared_ptr<const Head> known;
    const std::optional<FileStamp> stamp = stampOf(path);
    {
        std::lock_guard<std::mutex> lock(d.workMutex);
        const auto it = d.heads.find(path);
        if (it != d.heads.end() && stamp && it->second->stamp == *stamp)
            known = it->second;
        d.streaming.reset();
    }
    unsigned id = 0;
    {
        std::lock_guard<std::mutex> lock(d.playMutex);
        id = ++d.playId;
        d.playPath = path;
        d.head = known;
        d.position = 0;
        d.handed = 0;
        d.tail.clear();
        d.tailEnded = !known || known->whole;
    }
    if (known) {
        if (!known->whole)
            d.streamRest(id, path, known->samples.size());
        std::lock_guard<std::mutex> lock(d.workMutex);
        d.keep(path, known);
    } else {
        // Decoded first, before any other file waiting to be prepared.
        {
            std::lock_guard<std::mutex> lock(d.workMutex);
            d.toPrepare.push_front(path);
        }
        d.wake.notify_one();
    }
    // The old sound stops here; the new one sounds at once when its
    // beginning is decoded, else as soon as it is.
    d.stream->restart();
}

void SceneSoundPlayer::stop()
{
    Impl& d = *impl_;
    {
        std::lock_guard<std::mutex> lock(d.workMutex);
        d.streaming.reset();
    }
    {
        std::lock_guard<std::mutex> lock(d.playMutex);
        ++d.playId;
        d.playPath.clear();
        d.head.reset();
        d.tail.clear();
        d.tailEnded = true;
    }
    d.stream->stop();
}

void SceneSoundPlayer::setLevel(int level)
{
    std::lock_guard<std::mutex> lock(impl_->playMutex);
    impl_->gain = static_cast<float>(std::clamp(level, 0, 100)) / 100.0F;
}

bool SceneSoundPlayer::prepared(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(impl_->workMutex);
    return impl_->heads.count(path) != 0;
}

double SceneSoundPlayer::secondsHanded() const
{
    std::lock_guard<std::mutex> lock(impl_->playMutex);
    return double(impl_->handed) / double(SoundFileDecoder::kRate * kChannels);
}
