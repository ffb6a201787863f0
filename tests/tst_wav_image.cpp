// Reading WAV headers: the eight embedded cues, and broken headers rejected without a crash;
// cues converted to the player's one stream format.
#include "core/wav_image.h"
#include "platform/cue_player.h"
#include "platform/cue_sound.h"
#include "timer/cue_resource.h"

#include <QTest>
#include <QtEndian>
#include <cmath>
#include <functional>

using Damage = std::function<void(QByteArray &)>;
// Registering the std::function type lets brokenHeaders_data put a damaging step in a data column
// and brokenHeaders take it back out with QFETCH.
Q_DECLARE_METATYPE(Damage)

class WavImageTest : public QObject {
    Q_OBJECT
private slots:
    void embeddedCues_data();
    void embeddedCues();
    void brokenHeaders_data();
    void brokenHeaders();
    void oddLengthAndPadding();
    void streamFormat_data();
    void streamFormat();
    void samplesAsSigned16Bit_data();
    void samplesAsSigned16Bit();
    void resampledToTheStreamRate();
};

namespace {

// Overwrites four bytes at offset `at` in little-endian order, so the array must already reach at
// + 4; put16 does the same with two bytes.
void put32(QByteArray &bytes, int at, quint32 value) {
    qToLittleEndian(value, bytes.data() + at);
}
void put16(QByteArray &bytes, int at, quint16 value) {
    qToLittleEndian(value, bytes.data() + at);
}

// A small valid image: 8000 Hz mono 8-bit with `frames` samples and no padding.
QByteArray smallImage(int frames) {
    // The 44-byte header is followed by `frames` bytes of 0x80, the 8-bit silence value. RIFF size
    // is the file length less its first 8 bytes; the rest are fmt size 16, format 1 (PCM), one
    // channel, 8000 Hz, byte rate 8000, one byte per frame, 8 bits, then the data tag and length.
    // smallImage(100) is 144 bytes with RIFF size 136.
    QByteArray bytes(44 + frames, char(0x80));
    bytes.replace(0, 4, "RIFF");
    put32(bytes, 4, 36 + frames);
    bytes.replace(8, 8, "WAVEfmt ");
    put32(bytes, 16, 16);
    put16(bytes, 20, 1);
    put16(bytes, 22, 1);
    put32(bytes, 24, 8000);
    put32(bytes, 28, 8000);
    put16(bytes, 32, 1);
    put16(bytes, 34, 8);
    bytes.replace(36, 4, "data");
    put32(bytes, 40, frames);
    return bytes;
}

// A valid image of any format holding `data` as its samples, padded to four bytes.
QByteArray image(int rate, int channels, int bits, const QByteArray &data) {
    // Starts from a header with no samples and rewrites every field that depends on the format,
    // e.g. 44100 Hz stereo 16-bit gives byte rate 176400 and block align 4.
    QByteArray bytes = smallImage(0);
    put16(bytes, 22, quint16(channels));
    put32(bytes, 24, quint32(rate));
    put32(bytes, 28, quint32(rate * channels * bits / 8));
    put16(bytes, 32, quint16(channels * bits / 8));
    put16(bytes, 34, quint16(bits));
    put32(bytes, 40, quint32(data.size()));
    // Both lengths are set before padding, so pad bytes count in neither.
    put32(bytes, 4, quint32(36 + data.size()));
    bytes += data;
    // The outer % 4 turns a needed padding of 4 into 0; a 53-byte image gets 3 pad bytes and
    // becomes 56.
    bytes.append((4 - bytes.size() % 4) % 4, '\0');
    return bytes;
}

QByteArray littleEndian16(std::initializer_list<int> values) {
    // Two bytes per value; each int is narrowed to qint16 before it is written.
    QByteArray bytes(qsizetype(values.size()) * 2, '\0');
    qsizetype at = 0;
    for (int value : values)
        qToLittleEndian(qint16(value), bytes.data() + 2 * at++);
    return bytes;
}

// The samples of a converted cue as (left, right) values.
QList<QPair<int, int>> frames(const CueSound &cue) {
    QList<QPair<int, int>> result;
    // Reads the converted cue as interleaved signed 16-bit little-endian stereo, four bytes per
    // frame, left at offset 0 and right at 2.
    for (qsizetype frame = 0; frame < cue.frames(); ++frame) {
        const char *at = cue.samples() + frame * 4;
        result << qMakePair(int(qFromLittleEndian<qint16>(at)),
                            int(qFromLittleEndian<qint16>(at + 2)));
    }
    return result;
}

using Frames = QList<QPair<int, int>>;

} // namespace

void WavImageTest::embeddedCues_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("frames");
    // Columns are the cue id and the header it must have; frames is checked against dataLength
    // divided by channels * bits / 8.
    QTest::newRow("101") << 101 << 8000 << 1 << 8 << 4041;
    QTest::newRow("102") << 102 << 8000 << 1 << 8 << 3437;
    QTest::newRow("103") << 103 << 8000 << 1 << 8 << 4203;
    QTest::newRow("104") << 104 << 8000 << 1 << 8 << 4366;
    QTest::newRow("105") << 105 << 8000 << 1 << 8 << 5597;
    QTest::newRow("106") << 106 << 44100 << 2 << 16 << 76022;
    QTest::newRow("107") << 107 << 44100 << 2 << 16 << 86400;
    QTest::newRow("108") << 108 << 8000 << 1 << 8 << 6200;
}

void WavImageTest::embeddedCues() {
    QFETCH(int, id);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(int, frames);
    const QByteArray bytes = cueResource(id);
    QCOMPARE(bytes.size() % 4, 0);
    const WavImage wav = parseWavImage(bytes);
    QVERIFY2(wav.playable(), qPrintable(wav.problem));
    QCOMPARE(wav.sampleRate, rate);
    QCOMPARE(wav.channels, channels);
    QCOMPARE(wav.bitsPerSample, bits);
    QCOMPARE(wav.frames(), frames);
    QCOMPARE(wav.dataLength, qsizetype(frames) * channels * bits / 8);
    // The cue file is the 44-byte header, the samples and at most three pad bytes, which is why
    // the peak loop can start reading at byte 44.
    QVERIFY(bytes.size() - (44 + wav.dataLength) <= 3);
    // Recorded close to full scale: the loudest sample is within 1 dB of the top.
    int peak = 0;
    // Each 8-bit sample is moved to the 16-bit range: byte 0 becomes -32768 and byte 255 becomes
    // 32512.
    for (qsizetype i = 44; i < 44 + wav.dataLength; i += bits / 8) {
        const int sample = bits == 8 ? (quint8(bytes[i]) - 128) * 256
                                     : qFromLittleEndian<qint16>(bytes.constData() + i);
        peak = std::max(peak, std::abs(sample));
    }
    QVERIFY2(peak > 29000, qPrintable(QString::number(peak)));
    // In the player's stream format the cue lasts as long as its file.
    const CueSound cue = toStreamFormat(bytes);
    // The product is taken in 64 bits before dividing. A length within two frames of the rescaled
    // count passes.
    QVERIFY(std::abs(cue.frames() - qint64(frames) * CueSound::Rate / rate) <= 2);
}

void WavImageTest::brokenHeaders_data() {
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("problem");
    // Each row damages a valid 144-byte image holding 100 samples; the problem text must contain
    // the row's word. Cutting to 43 bytes leaves the header one byte short.
    QTest::newRow("empty") << Damage([](QByteArray &b) { b.clear(); }) << "truncated";
    QTest::newRow("header cut short")
        << Damage([](QByteArray &b) { b.truncate(43); }) << "truncated";
    QTest::newRow("not RIFF") << Damage([](QByteArray &b) { b.replace(0, 4, "RIFX"); }) << "RIFF";
    QTest::newRow("not WAVE") << Damage([](QByteArray &b) { b.replace(8, 4, "AVI "); }) << "WAVE";
    QTest::newRow("no fmt") << Damage([](QByteArray &b) { b.replace(12, 4, "LIST"); }) << "fmt";
    // A format chunk size other than 16 is rejected, so the data tag is only looked for at byte
    // 36.
    QTest::newRow("long fmt chunk")
        << Damage([](QByteArray &b) { put32(b, 16, 18); }) << "format chunk";
    QTest::newRow("not PCM") << Damage([](QByteArray &b) { put16(b, 20, 3); }) << "PCM";
    QTest::newRow("no data tag") << Damage([](QByteArray &b) { b.replace(36, 4, "fact"); })
                                 << "data";
    // Only 100 data bytes are present, so a length of 101 runs past the end. The row below checks
    // that the largest 32-bit length is caught the same way.
    QTest::newRow("data runs past the end")
        << Damage([](QByteArray &b) { put32(b, 40, 101); }) << "runs past";
    QTest::newRow("huge data length")
        << Damage([](QByteArray &b) { put32(b, 40, 0xFFFFFFFFu); }) << "runs past";
    QTest::newRow("no channels") << Damage([](QByteArray &b) { put16(b, 22, 0); }) << "channels";
    QTest::newRow("24-bit") << Damage([](QByteArray &b) { put16(b, 34, 24); }) << "bits";
    // Block align 4 disagrees with one channel of 8 bits, which needs one byte per frame.
    QTest::newRow("frame size mismatch")
        << Damage([](QByteArray &b) { put16(b, 32, 4); }) << "per frame";
    QTest::newRow("zero rate") << Damage([](QByteArray &b) { put32(b, 24, 0); }) << "sample rate";
}

void WavImageTest::brokenHeaders() {
    QFETCH(Damage, damage);
    QFETCH(QString, problem);
    QByteArray bytes = smallImage(100);
    damage(bytes);
    const WavImage wav = parseWavImage(bytes);
    QVERIFY(!wav.playable());
    QVERIFY2(wav.problem.contains(problem), qPrintable(wav.problem));
}

void WavImageTest::oddLengthAndPadding() {
    // 101 data bytes plus three pad bytes make 148; dataLength and frames come from the header,
    // not from the file size.
    QByteArray bytes = smallImage(101);
    bytes.append(3, '\0');
    const WavImage wav = parseWavImage(bytes);
    QVERIFY2(wav.playable(), qPrintable(wav.problem));
    QCOMPARE(wav.dataLength, 101);
    QCOMPARE(wav.frames(), 101);
}

void WavImageTest::streamFormat_data() {
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<Frames>("expected");
    // 8-bit samples are unsigned with 128 as silence; 16-bit ones signed. A mono cue sounds on
    // both channels.
    QTest::newRow("8-bit mono")
        << image(44100, 1, 8, QByteArray::fromHex("8000ff40c0"))
        << Frames{{0, 0}, {-32768, -32768}, {32512, 32512}, {-16384, -16384}, {16384, 16384}};
    // Bytes 00 ff 80 81 form two frames: (00, ff) gives (-32768, 32512) and (80, 81) gives (0,
    // 256).
    QTest::newRow("8-bit stereo") << image(44100, 2, 8, QByteArray::fromHex("00ff8081"))
                                  << Frames{{-32768, 32512}, {0, 256}};
    QTest::newRow("16-bit mono") << image(44100, 1, 16, littleEndian16({1000, -32768, 32767}))
                                 << Frames{{1000, 1000}, {-32768, -32768}, {32767, 32767}};
    // The data length is 9: one trailing byte that fills no whole four-byte frame is dropped along
    // with the pad bytes.
    QTest::newRow("16-bit stereo, odd length")
        << image(44100, 2, 16, littleEndian16({1, -2, 3, -4}) + QByteArray(1, '\x7f'))
        << Frames{{1, -2}, {3, -4}};
    // Input that cannot be parsed converts to an empty cue rather than failing.
    QTest::newRow("not a WAV image") << QByteArray("RIFF....WAVE") << Frames{};
    QTest::newRow("no samples") << image(44100, 1, 8, QByteArray()) << Frames{};
}

void WavImageTest::streamFormat() {
    QFETCH(QByteArray, image);
    QFETCH(Frames, expected);
    const CueSound cue = toStreamFormat(image);
    QCOMPARE(frames(cue), expected);
    // The stream format is four bytes per frame.
    QCOMPARE(cue.length, qsizetype(expected.size()) * 4);
    // A cue already in the stream's format shares its image's bytes.
    const WavImage wav = parseWavImage(image);
    // Every row here is at 44100 Hz, so 16-bit stereo rows need no conversion. isSharedWith checks
    // that the cue points at the image's own buffer.
    if (wav.bitsPerSample == 16 && wav.channels == 2)
        QVERIFY(cue.bytes.isSharedWith(image));
}

void WavImageTest::samplesAsSigned16Bit_data() {
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QByteArray>("expected");
    // 128 is silence, 0 the lowest value; 16-bit samples are taken as they are, channels and
    // rate kept, and pad bytes left out.
    QTest::newRow("8-bit mono") << image(8000, 1, 8, QByteArray::fromHex("8000ff40c0"))
                                << littleEndian16({0, -32768, 32512, -16384, 16384});
    QTest::newRow("8-bit stereo") << image(22050, 2, 8, QByteArray::fromHex("00ff8081"))
                                  << littleEndian16({-32768, 32512, 0, 256});
    // The stray ninth data byte and the three pad bytes are left out, giving 8 bytes.
    QTest::newRow("16-bit, odd length")
        << image(44100, 2, 16, littleEndian16({1, -2, 3, -4}) + QByteArray(1, '\x7f'))
        << littleEndian16({1, -2, 3, -4});
}

void WavImageTest::samplesAsSigned16Bit() {
    QFETCH(QByteArray, image);
    QFETCH(QByteArray, expected);
    const WavImage wav = parseWavImage(image);
    QVERIFY(wav.playable());
    QCOMPARE(samplesAsInt16(image, wav), expected);
}

// The 8000 samples last one second: silence for the first 4000, tone for the rest. 96 of 128 steps
// scales to a 16-bit peak of 96 * 256 = 24576.
void WavImageTest::resampledToTheStreamRate() {
    // Half a second at 8 kHz: silence, then a 500 Hz tone at three quarters of full scale.
    QByteArray data(8000, char(0x80));
    // At 8000 Hz a 500 Hz tone takes 16 samples per cycle.
    for (int i = 4000; i < 8000; ++i)
        data[i] = char(128 + std::lround(96 * std::sin(2 * M_PI * 500 * i / 8000.0)));
    const CueSound cue = toStreamFormat(image(8000, 1, 8, data));
    const Frames out = frames(cue);
    // One second at the stream rate is checked against 44100 frames, within two.
    QVERIFY(std::abs(out.size() - 44100) <= 2);
    // The silence stays exact zeros up to shortly before the tone (the filter's reach).
    for (int i = 0; i < 22050 - 441; ++i)
        QCOMPARE(out[i], qMakePair(0, 0));
    // The tone keeps its pitch and level, the same on both channels.
    int crossings = 0, peak = 0;
    // 441 frames are skipped after the tone starts and before the end.
    for (int i = 22050 + 441; i < 44100 - 441; ++i) {
        QCOMPARE(out[i].first, out[i].second);
        // A sine crosses zero twice per cycle. The span is 21168 frames, 0.48 s, so 500 Hz gives
        // about 480 crossings.
        crossings += (out[i - 1].first < 0) != (out[i].first < 0);
        peak = std::max(peak, std::abs(out[i].first));
    }
    const double seconds = (44100 - 441 - 22050 - 441) / 44100.0;
    QVERIFY2(std::abs(crossings / seconds / 2 - 500) < 10, qPrintable(QString::number(crossings)));
    QVERIFY2(std::abs(peak - 96 * 256) < 1200, qPrintable(QString::number(peak)));
}

// The tests use no widgets, so they run on a core application without a GUI.
QTEST_GUILESS_MAIN(WavImageTest)
#include "tst_wav_image.moc"
