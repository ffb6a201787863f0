// Plays a WAV image from memory in the background: our stand-in for the platform's
// play-from-memory call. Starting a cue stops the one still playing; bytes that are not a
// playable WAV image, or a missing sound server, play nothing, silently. A cue that finds no
// sound server tries once to reach one, so sound comes back when the server (re)starts. The
// first player made loads the sound server's client library; without it, nothing plays.
#pragma once

#include <QByteArray>
#include <memory>

class CuePlayer {
public:
    CuePlayer();
    ~CuePlayer();
    CuePlayer(const CuePlayer &) = delete;
    CuePlayer &operator=(const CuePlayer &) = delete;

    // Plays the image whose bytes live in `image`. The caller keeps those bytes unchanged and
    // alive until the next play(), stop() or the player's end: the samples are read from them
    // in the background, not copied here. Returns at once.
    void play(const QByteArray &image);
    // Stops the cue still playing. Once it returns, the player no longer reads that cue's bytes.
    void stop();

    // For tests and figures: how many cues a sound server took to play.
    int started() const;

private:
    struct Output;
    std::unique_ptr<Output> output; // made by the first cue that can be played
};

// The bytes of an embedded cue by its id (101 to 108).
QByteArray cueResource(int id);
