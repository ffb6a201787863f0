// Any bytes at all go to parseWavImage. It must not crash or read past them, and what it
// calls playable must be something the cue player can play (and convert to 16-bit samples)
// without further checks.
#include "core/wav_image.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "fuzz_wav_image: %s\n", what);
    std::abort();
}

void check(bool ok, const char *what) {
    if (!ok)
        fail(what);
}

bool tagAt(const uint8_t *data, size_t at, const char *tag) {
    return std::memcmp(data + at, tag, 4) == 0;
}

bool sameFields(const WavImage &a, const WavImage &b) {
    return a.channels == b.channels && a.sampleRate == b.sampleRate &&
           a.bitsPerSample == b.bitsPerSample && a.frameBytes == b.frameBytes &&
           a.dataOffset == b.dataOffset && a.dataLength == b.dataLength && a.problem == b.problem;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Parsed straight from libFuzzer's buffer, which ASan fences exactly at `size`.
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const WavImage image = parseWavImage(bytes);
    if (!image.playable())
        return 0;

    const qsizetype total = bytes.size();
    check(total >= 44, "playable with less than a whole header");
    check(tagAt(data, 0, "RIFF") && tagAt(data, 8, "WAVE") && tagAt(data, 12, "fmt ") &&
              tagAt(data, 36, "data"),
          "playable without the RIFF, WAVE, fmt and data tags in place");
    check(data[20] == 1 && data[21] == 0, "playable but not PCM");

    check(image.dataOffset >= 44, "data starts inside the header");
    check(image.dataLength >= 0, "negative data length");
    check(image.dataOffset <= total && image.dataLength <= total - image.dataOffset,
          "the data runs past the bytes given");
    check(image.channels == 1 || image.channels == 2, "playable with neither 1 nor 2 channels");
    check(image.bitsPerSample == 8 || image.bitsPerSample == 16,
          "playable with neither 8 nor 16 bits per sample");
    check(image.frameBytes == image.channels * image.bitsPerSample / 8,
          "frame size does not match channels and bits");
    check(image.sampleRate > 0, "playable at a sample rate of zero or less");
    check(image.frames() * image.frameBytes <= image.dataLength, "more frames than the data holds");
    // Converted for the players straight from the fenced buffer: two bytes a sample.
    check(samplesAsInt16(bytes, image).size() == image.frames() * image.channels * 2,
          "the 16-bit samples are not two bytes for each sample");

    // The layout comes from the header alone: pad bytes or anything else after the data
    // change nothing.
    QByteArray longer(bytes.data(), bytes.size());
    longer.append("\0pad", 4);
    check(sameFields(parseWavImage(longer), image), "trailing bytes changed the result");
    return 0;
}
