// Plays a WAV image from memory in the background: our stand-in for the platform's
// play-from-memory call. Starting a cue stops the one still playing; bytes that are not a
// playable WAV image, or a missing sound server, play nothing, silently.
//
// The player keeps one stream at the sound server for as long as it lives (the timer window's
// life), paused while nothing plays, so that sound mixers list the program, and remember its
// volume, for the whole match. Every cue plays through it in one format. A player that finds
// no sound server tries once more with its next cue, so sound comes back when the server
// (re)starts. The first player made loads the sound server's client library; without it,
// nothing plays. (That is the Linux player, cue_player_pulse.cpp; cue_player_multimedia.cpp says
// where the one on Qt Multimedia differs.)
#pragma once

#include <QByteArray>
#include <memory>
#include <vector>

class CuePlayer {
public:
    CuePlayer();
    ~CuePlayer();
    CuePlayer(const CuePlayer &) = delete;
    CuePlayer &operator=(const CuePlayer &) = delete;

    // Plays the image. The player keeps its own share of the bytes (no copy is made), so the
    // caller may change or free its array at once. Returns at once.
    void play(const QByteArray &image);
    // Stops the cue still playing.
    void stop();
    // Makes these cues ready to play ahead of their first tick, on a thread of the player's
    // own, so that no tick waits for a cue to be converted. Returns at once.
    void prepare(const std::vector<QByteArray> &images);

    // For tests and figures: how many cues a sound server took to play.
    int started() const;

private:
    // Everything the player needs lies with its implementation, one for each system.
    struct Output;
    std::unique_ptr<Output> output;
};
