// Reading WAV headers: the eight embedded cues, and broken headers rejected without a crash.
#include "timer/cue_player.h"
#include "timer/wav_image.h"

#include <QTest>
#include <QtEndian>
#include <functional>

using Damage = std::function<void(QByteArray &)>;
Q_DECLARE_METATYPE(Damage)

class WavImageTest : public QObject {
    Q_OBJECT
private slots:
    void embeddedCues_data();
    void embeddedCues();
    void brokenHeaders_data();
    void brokenHeaders();
    void oddLengthAndPadding();
};

namespace {

void put32(QByteArray &bytes, int at, quint32 value) {
    qToLittleEndian(value, bytes.data() + at);
}
void put16(QByteArray &bytes, int at, quint16 value) {
    qToLittleEndian(value, bytes.data() + at);
}

// A small valid image: 8000 Hz mono 8-bit with `frames` samples and no padding.
QByteArray smallImage(int frames) {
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

} // namespace

void WavImageTest::embeddedCues_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("frames");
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
    QVERIFY(bytes.size() - (44 + wav.dataLength) <= 3);
    // Recorded close to full scale: the loudest sample is within 1 dB of the top.
    int peak = 0;
    for (qsizetype i = 44; i < 44 + wav.dataLength; i += bits / 8) {
        const int sample = bits == 8 ? (quint8(bytes[i]) - 128) * 256
                                     : qFromLittleEndian<qint16>(bytes.constData() + i);
        peak = std::max(peak, std::abs(sample));
    }
    QVERIFY2(peak > 29000, qPrintable(QString::number(peak)));
}

void WavImageTest::brokenHeaders_data() {
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("problem");
    QTest::newRow("empty") << Damage([](QByteArray &b) { b.clear(); }) << "truncated";
    QTest::newRow("header cut short")
        << Damage([](QByteArray &b) { b.truncate(43); }) << "truncated";
    QTest::newRow("not RIFF") << Damage([](QByteArray &b) { b.replace(0, 4, "RIFX"); }) << "RIFF";
    QTest::newRow("not WAVE") << Damage([](QByteArray &b) { b.replace(8, 4, "AVI "); }) << "WAVE";
    QTest::newRow("no fmt") << Damage([](QByteArray &b) { b.replace(12, 4, "LIST"); }) << "fmt";
    QTest::newRow("long fmt chunk")
        << Damage([](QByteArray &b) { put32(b, 16, 18); }) << "format chunk";
    QTest::newRow("not PCM") << Damage([](QByteArray &b) { put16(b, 20, 3); }) << "PCM";
    QTest::newRow("no data tag") << Damage([](QByteArray &b) { b.replace(36, 4, "fact"); })
                                 << "data";
    QTest::newRow("data runs past the end")
        << Damage([](QByteArray &b) { put32(b, 40, 101); }) << "runs past";
    QTest::newRow("huge data length")
        << Damage([](QByteArray &b) { put32(b, 40, 0xFFFFFFFFu); }) << "runs past";
    QTest::newRow("no channels") << Damage([](QByteArray &b) { put16(b, 22, 0); }) << "channels";
    QTest::newRow("24-bit") << Damage([](QByteArray &b) { put16(b, 34, 24); }) << "bits";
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
    QByteArray bytes = smallImage(101);
    bytes.append(3, '\0');
    const WavImage wav = parseWavImage(bytes);
    QVERIFY2(wav.playable(), qPrintable(wav.problem));
    QCOMPARE(wav.dataLength, 101);
    QCOMPARE(wav.frames(), 101);
}

QTEST_GUILESS_MAIN(WavImageTest)
#include "tst_wav_image.moc"
