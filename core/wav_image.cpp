// Reading the header of a WAV image in memory.
#include "core/wav_image.h"

#include <QtEndian>

namespace {

// Fixed offsets follow from this size: the format chunk spans bytes 12..35 (8-byte header, 16-byte
// body), the data chunk's tag and length sit at 36 and 40, and samples start at 44.
constexpr qsizetype HeaderSize = 44;

// Reads four bytes at `at` with no bounds check; parseWavImage rejects anything shorter than
// HeaderSize before reading, so offsets up to 40 stay inside.
quint32 u32(QByteArrayView bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

quint16 u16(QByteArrayView bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

bool tagAt(QByteArrayView bytes, qsizetype at, const char (&tag)[5]) {
    return bytes.sliced(at, 4) == QByteArrayView(tag, 4);
}

// Every message passed here is non-empty, so the returned image is never playable().
WavImage rejected(const QString &problem) {
    WavImage image;
    image.problem = problem;
    return image;
}

} // namespace

WavImage parseWavImage(QByteArrayView bytes) {
    if (bytes.size() < HeaderSize)
        return rejected(
            QStringLiteral("truncated: %1 bytes, the header alone takes 44").arg(bytes.size()));
    if (!tagAt(bytes, 0, "RIFF"))
        return rejected(QStringLiteral("no \"RIFF\" tag at offset 0"));
    if (!tagAt(bytes, 8, "WAVE"))
        return rejected(QStringLiteral("no \"WAVE\" tag at offset 8"));
    if (!tagAt(bytes, 12, "fmt "))
        return rejected(QStringLiteral("no \"fmt \" chunk at offset 12"));
    // Only a 16-byte format body keeps the data chunk at offset 36; any other length would move
    // it.
    if (u32(bytes, 16) != 16)
        return rejected(
            QStringLiteral("the format chunk is %1 bytes long, not 16").arg(u32(bytes, 16)));
    if (u16(bytes, 20) != 1)
        return rejected(QStringLiteral("format %1 is not PCM").arg(u16(bytes, 20)));
    if (!tagAt(bytes, 36, "data"))
        return rejected(QStringLiteral("no \"data\" chunk at offset 36"));

    WavImage image;
    image.channels = u16(bytes, 22);
    image.sampleRate = static_cast<int>(u32(bytes, 24));
    image.frameBytes = u16(bytes, 32);
    image.bitsPerSample = u16(bytes, 34);
    const quint32 dataLength = u32(bytes, 40);

    if (image.channels < 1 || image.channels > 2)
        return rejected(
            QStringLiteral("%1 channels; only mono and stereo play").arg(image.channels));
    if (image.bitsPerSample != 8 && image.bitsPerSample != 16)
        return rejected(
            QStringLiteral("%1 bits per sample; only 8 and 16 play").arg(image.bitsPerSample));
    if (image.sampleRate <= 0 || image.sampleRate > 192000)
        return rejected(QStringLiteral("a sample rate of %1 Hz").arg(u32(bytes, 24)));
    // For example, stereo 16-bit needs 2 * 16 / 8 = 4 bytes per frame and mono 8-bit needs 1.
    if (image.frameBytes != image.channels * image.bitsPerSample / 8)
        return rejected(QStringLiteral("%1 bytes per frame do not match the channels and bits")
                            .arg(image.frameBytes));
    // Bytes past the data are allowed; with 100 bytes given, dataLength may be at most 56.
    if (dataLength > static_cast<quint64>(bytes.size() - HeaderSize))
        return rejected(QStringLiteral("the data length %1 runs past the %2 bytes given")
                            .arg(dataLength)
                            .arg(bytes.size()));
    image.dataLength = dataLength;
    return image;
}

// Only whole frames are copied (dataLength / frameBytes), so a trailing part frame is dropped.
QByteArray samplesAsInt16(QByteArrayView image, const WavImage &wav) {
    const qsizetype count = wav.frames() * wav.channels;
    const char *data = image.data() + wav.dataOffset;
    if (wav.bitsPerSample == 16)
        return QByteArray(data, count * 2);
    QByteArray samples(count * 2, Qt::Uninitialized);
    // Maps 0 to -32768, 128 to 0 and 255 to 32512.
    for (qsizetype i = 0; i < count; ++i)
        qToLittleEndian(qint16((static_cast<unsigned char>(data[i]) - 128) * 256),
                        samples.data() + 2 * i);
    return samples;
}
