// Reading the header of a WAV image in memory: the canonical 44-byte RIFF/WAVE layout.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

struct WavImage {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    int frameBytes = 0;
    qsizetype dataOffset = 44;
    qsizetype dataLength = 0;
    // Empty when the image can be played; otherwise why not.
    QString problem;

    bool playable() const { return problem.isEmpty(); }
    qsizetype frames() const { return frameBytes > 0 ? dataLength / frameBytes : 0; }
};

// The format and the sample data's place, taken from the header alone (never from the
// size of the bytes, which may end in pad bytes). Odd data lengths are fine.
WavImage parseWavImage(QByteArrayView bytes);

// The samples of a playable image (`wav` is its header) as signed 16-bit little-endian values,
// channels and rate as they are: 8-bit samples are unsigned, 128 silence and 0 the lowest
// value, and become that value times 256; 16-bit ones are taken as they are.
QByteArray samplesAsInt16(QByteArrayView image, const WavImage &wav);
