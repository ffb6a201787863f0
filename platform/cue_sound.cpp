// Converting a cue to the lasting stream's format, once, when it is first played.
#include "platform/cue_sound.h"

#include "core/wav_image.h"

#include <QLibrary>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <samplerate.h>
#include <vector>

namespace {

// The resampling library, loaded with the first cue that needs it (the 8 kHz recordings), so
// that the calculator never maps it.
struct Resampler {
    // Pointer to src_simple, resolved at load; null when the library failed to load or lacks that
    // symbol, which is what loaded() tests.
    decltype(&::src_simple) simple = nullptr;
    bool loaded() const { return simple != nullptr; }
};

const Resampler &resampler() {
    // The static is built once, on the first call, even when several threads call together; a
    // failed load is remembered, so later cues get the same empty result without a second attempt.
    static const Resampler library = [] {
        Resampler found;
        QLibrary file(QStringLiteral("samplerate"), 0);
        if (file.load())
            found.simple = reinterpret_cast<decltype(&::src_simple)>(file.resolve("src_simple"));
        return found;
    }();
    return library;
}

// The image's samples as floats in [-1, 1), channels interleaved.
std::vector<float> decode(const QByteArray &image, const WavImage &wav) {
    const QByteArray samples = samplesAsInt16(image, wav);
    // Each sample takes two bytes, so the byte count halved gives the sample count, all channels
    // together.
    std::vector<float> values(static_cast<size_t>(samples.size() / 2));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = qFromLittleEndian<qint16>(samples.constData() + 2 * i) / 32768.0F;
    return values;
}

std::vector<float> resample(const std::vector<float> &values, int channels, int from) {
    // Cues already at 44.1 kHz are passed on unchanged, so they never need the library.
    if (from == CueSound::Rate)
        return values;
    if (!resampler().loaded())
        return {};
    const double ratio = static_cast<double>(CueSound::Rate) / from;
    const long frames = static_cast<long>(values.size()) / channels;
    // The output holds frames × ratio rounded up, plus one frame of room. For example, 8000 frames
    // at 8 kHz give a ratio of 5.5125, which makes 44101 frames.
    std::vector<float> out(static_cast<size_t>(std::ceil(frames * ratio) + 1) *
                           static_cast<size_t>(channels));
    SRC_DATA job{};
    job.data_in = values.data();
    job.input_frames = frames;
    job.data_out = out.data();
    job.output_frames = static_cast<long>(out.size()) / channels;
    job.src_ratio = ratio;
    if (resampler().simple(&job, SRC_SINC_MEDIUM_QUALITY, channels) != 0)
        return {};
    // Only the frames the library produced are kept, which may be fewer than were allocated.
    out.resize(static_cast<size_t>(job.output_frames_gen) * static_cast<size_t>(channels));
    return out;
}

qint16 toSample(float value) {
    // Scaling by 32768 mirrors decode(). A value of 1.0 would give 32768, so it is clamped to
    // 32767.
    const long scaled = std::lround(value * 32768.0F);
    return static_cast<qint16>(std::clamp(scaled, -32768L, 32767L));
}

} // namespace

CueSound toStreamFormat(const QByteArray &image) {
    const WavImage wav = parseWavImage(image);
    if (!wav.playable() || wav.frames() == 0)
        return {};
    CueSound cue;
    // Already in the stream's format: the image's own bytes are shared, starting at its data
    // chunk, and nothing is copied.
    if (wav.bitsPerSample == 16 && wav.channels == CueSound::Channels &&
        wav.sampleRate == CueSound::Rate) {
        cue.bytes = image;
        cue.offset = wav.dataOffset;
        cue.length = wav.frames() * CueSound::FrameBytes;
        return cue;
    }
    // The values keep the recorded channel count; widening to two channels happens in the loop
    // below.
    const std::vector<float> values = resample(decode(image, wav), wav.channels, wav.sampleRate);
    if (values.empty())
        return {};
    const qsizetype frames = static_cast<qsizetype>(values.size()) / wav.channels;
    cue.bytes.resize(frames * CueSound::FrameBytes);
    char *out = cue.bytes.data();
    for (qsizetype frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < CueSound::Channels; ++channel) {
            // A mono cue sounds the same on both channels.
            const int from = wav.channels == 1 ? 0 : channel;
            qToLittleEndian(toSample(values[static_cast<size_t>(frame * wav.channels + from)]),
                            out + (frame * CueSound::Channels + channel) * 2);
        }
    }
    // A converted cue owns its whole buffer, so offset stays 0.
    cue.length = cue.bytes.size();
    return cue;
}
