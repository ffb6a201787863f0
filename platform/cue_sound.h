// A cue in the one format the player's lasting stream plays: signed 16-bit little-endian
// stereo at 44.1 kHz, whatever format its WAV image was recorded in.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

struct CueSound {
    static constexpr int Rate = 44100;
    static constexpr int Channels = 2;
    static constexpr int FrameBytes = Channels * 2;

    // The samples are `length` bytes from `offset` in `bytes`. A cue recorded in the stream's
    // format shares its image's bytes (offset 44); any other is converted into bytes of its own.
    QByteArray bytes;
    qsizetype offset = 0;
    qsizetype length = 0;

    bool isEmpty() const { return length == 0; }
    const char *samples() const { return bytes.constData() + offset; }
    qsizetype frames() const { return length / FrameBytes; }
};

// The cue of a WAV image in the stream's format: 8-bit samples become 16-bit ones (128 is
// silence, 0 the lowest value), mono becomes the same on both channels, and other rates are
// resampled. Empty when the image cannot be played, or when it needs resampling and the
// resampling library cannot be loaded.
CueSound toStreamFormat(const QByteArray &image);
