#pragma once

#include <memory>
#include <string>
#include <vector>

// The live-effect window's sounds (the media player's scene sound), made to
// start at once: the first seconds of each prepared file are kept decoded,
// and every sound plays on one stream that stays open on the sound server.
// A file longer than what is kept goes on decoding while it plays, a few
// seconds ahead of the loudspeaker, so no file is ever held whole. One
// sound plays at a time: each play replaces the one that plays.
//
// Decoding runs on a thread of its own ("scene-sound"); the calls below
// only hand work over and never wait for it or for the sound server, so a
// key press costs the caller almost nothing. A file not prepared ahead
// sounds as soon as its beginning is decoded.
class SceneSoundPlayer {
public:
    SceneSoundPlayer();
    ~SceneSoundPlayer();
    SceneSoundPlayer(const SceneSoundPlayer&) = delete;
    SceneSoundPlayer& operator=(const SceneSoundPlayer&) = delete;

    // The files that are to sound at once (the quick area's): their
    // beginnings are decoded ahead and kept while they are on this list.
    void prepare(const std::vector<std::string>& paths);
    // Plays the file once, replacing what plays; `output` is the
    // description of the sink to play on (empty or "Default": the default).
    void play(const std::string& path, const std::string& output);
    void stop();
    // 0 (silent) to 100 (the file as it is).
    void setLevel(int level);

    // Whether the file's beginning is decoded and kept (for tests).
    bool prepared(const std::string& path) const;
    // How much of the sound that plays was handed to the sound server
    // since it began, in seconds (for tests).
    double secondsHanded() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
