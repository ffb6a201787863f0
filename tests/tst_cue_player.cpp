// The cue player with no sound server, and with a private one (a null sink, nothing heard)
// that goes away, freezes and comes back: what reaches the server, what mixers are told, what
// the sink plays after a cue, and that the player never prints, never reads bytes it has let
// go of, and never hangs. Run once with PulseAudio and once with PipeWire (CUE_SOUND_SERVER).
#include "platform/cue_player.h"
#include "tests/sound_server.h"
#include "timer/cue_resource.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QtEndian>
#include <cmath>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

// A PulseAudio server of our own on a socket in a temporary folder.

// Everything written to the standard error stream while it lives (the sound library writes
// there directly, not through Qt's messages).
class ErrorCapture {
public:
    ErrorCapture() {
        file.open();
        saved = dup(STDERR_FILENO);
        dup2(file.handle(), STDERR_FILENO);
    }
    ~ErrorCapture() { release(); }
    QByteArray release() {
        if (saved >= 0) {
            dup2(saved, STDERR_FILENO);
            close(saved);
            saved = -1;
        }
        file.seek(0);
        return file.readAll();
    }

private:
    QTemporaryFile file;
    int saved = -1;
};

// The player takes a cue to a server within a few milliseconds; this leaves room for a
// loaded machine without letting a hang pass.
constexpr int Patience = 5000;
// A new client of the server (the player's stream, a recorder) may wait much longer for the
// server's greeting on a busy machine: the client library gives up only after 30 s.
constexpr int Greeting = 60000;

// The desktop entry's file name (without .desktop) and its Icon= line.
QString desktopEntryId() {
    return QFileInfo(QStringLiteral(DESKTOP_ENTRY)).completeBaseName();
}

QString desktopEntryIcon() {
    QFile entry(QStringLiteral(DESKTOP_ENTRY));
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!entry.atEnd()) {
        const QString line = QString::fromUtf8(entry.readLine()).trimmed();
        if (line.startsWith(QStringLiteral("Icon=")))
            return line.mid(5);
    }
    return {};
}

// The left channel of a raw signed 16-bit stereo recording.
QList<int> leftChannel(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray raw = file.readAll();
    QList<int> samples;
    for (qsizetype at = 0; at + 4 <= raw.size(); at += 4)
        samples << qFromLittleEndian<qint16>(raw.constData() + at);
    return samples;
}

int loudest(const QList<int> &samples, qsizetype from, qsizetype to) {
    int most = 0;
    for (qsizetype i = std::max<qsizetype>(from, 0); i < std::min(to, samples.size()); ++i)
        most = std::max(most, std::abs(samples[i]));
    return most;
}

// A recording of the server's null sink, with another client's silence keeping the sink going.
struct Recording {
    QTemporaryFile file;
    QProcess recorder, silence;

    // Seconds of sound recorded so far (the sink's monitor may hand them out in bursts).
    double seconds() const { return QFileInfo(file.fileName()).size() / 176400.0; }
    void stop() {
        recorder.terminate();
        recorder.waitForFinished(5000);
        silence.kill();
        silence.waitForFinished(5000);
    }
};

// The left channel of a cue's file (canonical 44-byte header) at 44.1 kHz: 16-bit stereo as it
// is, 8-bit mono at 8 kHz along straight lines between its samples, at 16-bit levels.
QList<int> cueAt44k(const QByteArray &cue) {
    QList<int> samples;
    const int rate = qFromLittleEndian<quint32>(cue.constData() + 24);
    if (rate == 44100) {
        for (qsizetype at = 44; at + 4 <= cue.size(); at += 4)
            samples << qFromLittleEndian<qint16>(cue.constData() + at);
        return samples;
    }
    const auto level = [&](qsizetype i) {
        return (static_cast<unsigned char>(cue[44 + i]) - 128) * 256.0;
    };
    const qsizetype count = cue.size() - 44;
    for (qsizetype j = 0;; ++j) {
        const double t = j * double(rate) / 44100;
        const qsizetype i = qsizetype(t);
        if (i + 1 >= count)
            return samples;
        samples << qRound(level(i) + (level(i + 1) - level(i)) * (t - i));
    }
}

} // namespace

class CuePlayerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void silentWithoutAServer();
    void playsThroughAServer();
    void comesBackWithTheServer();
    void streamEndedByTheServerComesBack();
    void cuesCutShortAndLetGo();
    void mixersSeeTheProgram_data();
    void mixersSeeTheProgram();
    void oneStreamWhileThePlayerLives();
    void silenceAfterACue_data();
    void silenceAfterACue();
    void lateCuesAreNeverHeard_data();
    void lateCuesAreNeverHeard();
    void cuesDueWhileNothingPlaysAreDropped();
    void heardFromItsFirstSample_data();
    void heardFromItsFirstSample();
    void pipeWireCyclesHoldOnABusyMachine();

private:
    void needServer();
    void waitForStream();
    void startRecording(Recording &recording);

    QTemporaryDir folder;
    std::optional<SoundServer> server;
    std::optional<ErrorCapture> errors;
};

void CuePlayerTest::initTestCase() {
    QVERIFY(folder.isValid());
    qunsetenv("PULSE_PROP");
    qunsetenv("PULSE_PROP_application.name");
}

void CuePlayerTest::init() {
    errors.emplace();
}

void CuePlayerTest::cleanup() {
    server.reset();
    qunsetenv("PULSE_PROP");
    qunsetenv("PULSE_PROP_application.name");
    const QByteArray printed = errors->release();
    errors.reset();
    QCOMPARE(printed, QByteArray());
}

void CuePlayerTest::needServer() {
    if (!SoundServer::available())
        QSKIP(
            qPrintable(QStringLiteral("needs ") + SoundServer::programs().join(QLatin1Char(' '))));
    server.emplace(folder.path());
    QVERIFY2(server->start(), "the private sound server did not start");
    qputenv("PULSE_SERVER", server->address().toUtf8());
}

// A cue that comes while the player is still connecting may be dropped as late on a busy
// machine; tests that count cues heard wait for the player's stream first.
void CuePlayerTest::waitForStream() {
    QTRY_COMPARE_WITH_TIMEOUT(server->ourStreams().size(), 1, Greeting);
}

// Starts recording the sink, and returns once sound (silence) comes in.
void CuePlayerTest::startRecording(Recording &recording) {
    QVERIFY(recording.file.open());
    server->playSilence(recording.silence);
    server->record(recording.recorder, recording.file.fileName());
    QTRY_VERIFY_WITH_TIMEOUT(recording.seconds() > 0.3, Greeting);
}

void CuePlayerTest::silentWithoutAServer() {
    qputenv("PULSE_SERVER", QByteArray("unix:") + folder.path().toUtf8() + "/nothing-here");
    const QByteArray notAWav("RIFF....WAVEfmt nothing more");
    {
        CuePlayer player;
        for (int round = 0; round < 3; ++round) {
            for (int id = 101; id <= 108; ++id) {
                const QByteArray bytes = cueResource(id);
                player.play(bytes);
                player.stop();
            }
            player.play(notAWav);
            player.play(QByteArray());
            player.play(cueResource(107));
        }
        QCOMPARE(player.started(), 0);
    }
    // A player that never played has no connection to end.
    CuePlayer unused;
}

void CuePlayerTest::playsThroughAServer() {
    needServer();
    CuePlayer player;
    waitForStream();
    // Both formats: 8 kHz mono 8-bit and 44.1 kHz stereo 16-bit.
    const QByteArray count = cueResource(105);
    player.play(count);
    QTRY_COMPARE_WITH_TIMEOUT(player.started(), 1, Patience);
    const QByteArray ending = cueResource(107);
    player.play(ending);
    QTRY_COMPARE_WITH_TIMEOUT(player.started(), 2, Patience);
    // Bytes that do not make a WAV image reach nobody.
    player.play(QByteArray("RIFF"));
    QTest::qWait(100);
    QCOMPARE(player.started(), 2);
}

void CuePlayerTest::comesBackWithTheServer() {
    needServer();
    CuePlayer player;
    waitForStream();
    const QByteArray cue = cueResource(104);
    player.play(cue);
    QTRY_COMPARE_WITH_TIMEOUT(player.started(), 1, Patience);

    server->kill();
    for (int i = 0; i < 3; ++i) {
        player.play(cue);
        QTest::qWait(100);
    }
    QCOMPARE(player.started(), 1);

    // The same server again, on the same socket: the player's stream comes back by itself,
    // before any cue, and the next cue reaches it.
    QVERIFY(server->start());
    waitForStream();
    player.play(cue);
    QTRY_COMPARE_WITH_TIMEOUT(player.started(), 2, Patience);
    player.play(cue);
    QTRY_COMPARE_WITH_TIMEOUT(player.started(), 3, Patience);
}

void CuePlayerTest::cuesCutShortAndLetGo() {
    needServer();
    // Cues replaced, stopped and let go of at every stage: before the connection is up,
    // while the stream is being made, while it plays and in its tail. Each cue's bytes are
    // freed right after the player lets go of them (AddressSanitizer sees any later read).
    CuePlayer player;
    for (int round = 0; round < 40; ++round) {
        auto bytes = std::make_unique<QByteArray>(cueResource(round % 2 ? 107 : 101 + round % 8));
        player.play(*bytes);
        if (round % 4)
            QTest::qWait(round % 7 * 3);
        player.stop();
        bytes.reset();
    }
    {
        CuePlayer leaving;
        const QByteArray cue = cueResource(106);
        leaving.play(cue);
    }
    {
        CuePlayer leaving;
        const QByteArray cue = cueResource(106);
        leaving.play(cue);
        QTRY_COMPARE_WITH_TIMEOUT(leaving.started(), 1, Patience);
    }
    // The player still plays after all that.
    const int before = player.started();
    const QByteArray cue = cueResource(108);
    player.play(cue);
    QTRY_COMPARE_WITH_TIMEOUT(player.started(), before + 1, Patience);
}

void CuePlayerTest::mixersSeeTheProgram_data() {
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("absent");

    // The program's own name, id and icon, and no role: with the "event" role the server would
    // give the cues the volume and mute of system sounds.
    const QString name = QStringLiteral("application.name = \"Orvex companion\"");
    const QString id = QStringLiteral("application.id = \"%1\"").arg(desktopEntryId());
    const QString icon = QStringLiteral("application.icon_name = \"%1\"").arg(desktopEntryIcon());
    const QString role = QStringLiteral("media.role = ");
    QTest::newRow("ours") << QByteArray() << QByteArray() << QStringList{name, id, icon}
                          << QStringList{role};
    QTest::newRow("PULSE_PROP") << QByteArray("PULSE_PROP") << QByteArray("media.role=alarm")
                                << QStringList{name, id, icon,
                                               QStringLiteral("media.role = \"alarm\"")}
                                << QStringList{};
    QTest::newRow("PULSE_PROP_key")
        << QByteArray("PULSE_PROP_application.name") << QByteArray("Bench timer")
        << QStringList{QStringLiteral("application.name = \"Bench timer\""), id, icon}
        << QStringList{name, role};
}

void CuePlayerTest::mixersSeeTheProgram() {
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, absent);
    QVERIFY2(!desktopEntryIcon().isEmpty(), DESKTOP_ENTRY " has no Icon=");
    needServer();
    if (!variable.isEmpty())
        qputenv(variable.constData(), value);
    CuePlayer player;
    waitForStream();
    const QByteArray cue = cueResource(103);
    player.play(cue);
    QTRY_COMPARE_WITH_TIMEOUT(player.started(), 1, Patience);
    // What a mixer lists: the stream, with the program's properties.
    const QStringList streams = server->ourStreams();
    QCOMPARE(streams.size(), 1);
    for (const QString &line : shown)
        QVERIFY2(streams[0].contains(line),
                 qPrintable(line + QStringLiteral(" not in:\n") + streams[0]));
    for (const QString &line : absent)
        QVERIFY2(!streams[0].contains(line),
                 qPrintable(line + QStringLiteral(" in:\n") + streams[0]));
}

// The sink goes while the connection lives on: PulseAudio's server, with nowhere else to play,
// ends the player's stream (PipeWire's moves it to a stand-in sink of its own). Once the sink is
// back, so is a stream of the player's, by itself, before any cue, and cues reach it.
void CuePlayerTest::streamEndedByTheServerComesBack() {
    needServer();
    CuePlayer player;
    waitForStream();
    const QStringList sink = SoundServer::sinkModule();
    QVERIFY(server->pactl({QStringLiteral("unload-module"), sink.first()}));
    QVERIFY(server->pactl(QStringList{QStringLiteral("load-module")} + sink));
    waitForStream();
    player.play(cueResource(104));
    QTRY_COMPARE_WITH_TIMEOUT(player.started(), 1, Patience);
}

void CuePlayerTest::oneStreamWhileThePlayerLives() {
    needServer();
    // The stream is there before the first cue, and the same one stays through cues, the
    // pauses between them and a cue cut off by the next. On PulseAudio's server the player
    // pauses it whenever it is silent; on PipeWire's it lets it run dry (a paused stream
    // there starts the next cue faded in), which that server lists as paused, too.
    const bool pausesWhenSilent = !SoundServer::pipeWire();
    const auto stream = [this] {
        const QStringList streams = server->ourStreams();
        return streams.size() == 1 ? streams[0] : QString::number(streams.size()) + " streams";
    };
    const auto number = [](const QString &stream) {
        return stream.section(QLatin1Char('\n'), 0, 0);
    };
    const auto paused = [](const QString &stream) {
        return stream.contains(QStringLiteral("Corked: yes"));
    };
    CuePlayer player;
    waitForStream();
    if (pausesWhenSilent)
        QTRY_VERIFY_WITH_TIMEOUT(paused(stream()), Patience);
    const QString first = number(stream());

    // The drums (1.72 s): long enough to be seen playing through pactl on a busy machine.
    const QByteArray drums = cueResource(106), ending = cueResource(107);
    player.play(drums);
    QTRY_COMPARE_WITH_TIMEOUT(player.started(), 1, Patience);
    QTRY_VERIFY_WITH_TIMEOUT(!paused(stream()), Patience);
    QCOMPARE(number(stream()), first);
    // Silent again once the cue is over (and time for its tail to leave the sink).
    if (pausesWhenSilent)
        QTRY_VERIFY_WITH_TIMEOUT(paused(stream()), Patience);
    else
        QTest::qWait(2500);
    QCOMPARE(number(stream()), first);

    player.play(ending);
    QTRY_COMPARE_WITH_TIMEOUT(player.started(), 2, Patience);
    QTest::qWait(300);
    player.play(drums);
    QTRY_COMPARE_WITH_TIMEOUT(player.started(), 3, Patience);
    QVERIFY(!paused(stream()));
    QCOMPARE(number(stream()), first);
}

void CuePlayerTest::silenceAfterACue_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<double>("seconds");
    QTest::newRow("8-bit 8 kHz mono") << 105 << 0.700;
    QTest::newRow("16-bit 44.1 kHz stereo") << 106 << 1.724;
}

void CuePlayerTest::silenceAfterACue() {
    QFETCH(int, id);
    QFETCH(double, seconds);
    needServer();
    CuePlayer player;
    waitForStream();
    Recording recording;
    startRecording(recording);
    if (QTest::currentTestFailed())
        return;
    const double before = recording.seconds();
    const QByteArray cue = cueResource(id);
    player.play(cue);
    QTRY_COMPARE_WITH_TIMEOUT(player.started(), 1, Patience);
    QTRY_VERIFY_WITH_TIMEOUT(recording.seconds() > before + seconds + 1.5, Patience);
    recording.stop();

    const QList<int> samples = leftChannel(recording.file.fileName());
    const auto onset = std::find_if(samples.begin(), samples.end(),
                                    [](int sample) { return std::abs(sample) > 1000; });
    QVERIFY2(onset != samples.end(), "the cue was not heard");
    const qsizetype start = onset - samples.begin();
    const auto at = [start](double second) { return start + qsizetype(second * 44100); };
    QVERIFY(loudest(samples, start, at(seconds)) > 8000);
    // After the cue's end nothing: no offset, no click, while the stream waits to be paused
    // and after.
    QVERIFY2(at(seconds + 1.2) < samples.size(), "the recording ends too soon");
    const int after = loudest(samples, at(seconds + 0.05), at(seconds + 1.2));
    QVERIFY2(after < 64, qPrintable(QStringLiteral("%1 after the cue").arg(after)));
}

void CuePlayerTest::lateCuesAreNeverHeard_data() {
    QTest::addColumn<bool>("frozenFirst");
    // The server freezes with the stream up, or before the player has connected at all.
    QTest::newRow("stream up") << false;
    QTest::newRow("connecting") << true;
}

void CuePlayerTest::lateCuesAreNeverHeard() {
    QFETCH(bool, frozenFirst);
    needServer();
    const QByteArray cue = cueResource(104);
    if (frozenFirst)
        server->freeze();
    CuePlayer player;
    if (!frozenFirst) {
        player.play(cue);
        QTRY_COMPARE_WITH_TIMEOUT(player.started(), 1, Patience);
        server->freeze();
    }
    const int before = player.started();
    // Cues of ticks while the server is away: by the time it answers, they are 0.6 s late.
    player.play(cue);
    QTest::qWait(300);
    player.play(cueResource(103));
    QTest::qWait(300);
    server->thaw();
    QTest::qWait(1000);
    QCOMPARE(player.started(), before);
    // The next cue is heard, once the stream is up again (a connection made while the server
    // was frozen may still be finishing on a busy machine, and a cue waiting for it would be
    // late).
    waitForStream();
    player.play(cue);
    QTRY_COMPARE_WITH_TIMEOUT(player.started(), before + 1, Patience);
}

// The server answers at once, but plays nothing: the cues due meanwhile never come out, not at
// the resume either; the next cue after it plays.
void CuePlayerTest::cuesDueWhileNothingPlaysAreDropped() {
    needServer();
    CuePlayer player;
    waitForStream();
    Recording recording;
    startRecording(recording);
    if (QTest::currentTestFailed())
        return;
    player.play(cueResource(104));
    QTRY_COMPARE_WITH_TIMEOUT(player.started(), 1, Patience);
    QTest::qWait(1500);
    QVERIFY(server->standStill(true));
    for (int id : {106, 108, 101}) {
        player.play(cueResource(id));
        QTest::qWait(500);
    }
    // The last one is found unread a quarter of a second after it went in; on a busy machine
    // the player may take longer to look.
    QTest::qWait(1000);
    QVERIFY(server->standStill(false));
    QTest::qWait(1500);
    const double before = recording.seconds();
    const int handed = player.started();
    player.play(cueResource(103));
    QTRY_COMPARE_WITH_TIMEOUT(player.started(), handed + 1, Patience);
    QTRY_VERIFY_WITH_TIMEOUT(recording.seconds() > before + 1.0, Patience);
    recording.stop();

    // What was heard, as stretches of sound apart by at least 0.2 s of silence: the first cue
    // and the last, nothing between them.
    const QList<int> heard = leftChannel(recording.file.fileName());
    QStringList stretches;
    qsizetype lastLoud = -1, start = -1;
    const auto close = [&] {
        if (start >= 0)
            stretches << QStringLiteral("%1 s to %2 s")
                             .arg(start / 44100.0, 0, 'f', 2)
                             .arg(lastLoud / 44100.0, 0, 'f', 2);
    };
    for (qsizetype i = 0; i < heard.size(); ++i) {
        if (std::abs(heard[i]) <= 300)
            continue;
        if (lastLoud < 0 || i - lastLoud > 8820) {
            close();
            start = i;
        }
        lastLoud = i;
    }
    close();
    QVERIFY2(stretches.size() == 2, qPrintable(stretches.join(QStringLiteral(", "))));
}

void CuePlayerTest::heardFromItsFirstSample_data() {
    QTest::addColumn<int>("id");
    // What may be left over of the first 5 ms once the file is taken away from them: nothing
    // but rounding where the cue reaches the sink sample for sample, and what another way of
    // converting 8 kHz to 44.1 kHz than the file's straight lines makes.
    QTest::addColumn<double>("leftOver");
    // The 44.1 kHz stereo cues, which reach a 44.1 kHz sink sample for sample; both start
    // loud at their first sample, so a lost beginning is a click as well.
    QTest::newRow("30 seconds left") << 106 << 0.05;
    QTest::newRow("end buzzer") << 107 << 0.05;
    // Two 8 kHz cues that start with sound at their first sample.
    QTest::newRow("count's 1, 8 kHz") << 101 << 0.2;
    QTest::newRow("the start, 8 kHz") << 108 << 0.2;
}

void CuePlayerTest::heardFromItsFirstSample() {
    QFETCH(int, id);
    QFETCH(double, leftOver);
    needServer();
    // PipeWire's graph at the sink's rate, and in its longest cycles (2048 samples, 46 ms), as
    // a desktop set to save power runs it: a stream that has run dry has read on by up to a
    // cycle past the samples it was last given.
    if (SoundServer::pipeWire()) {
        QVERIFY(server->setGraph(QStringLiteral("clock.force-rate"), 44100));
        QVERIFY(server->setGraph(QStringLiteral("clock.force-quantum"), 2048));
    }
    CuePlayer player;
    waitForStream();
    Recording recording;
    startRecording(recording);
    if (QTest::currentTestFailed())
        return;
    // A first cue, then the stream runs dry before the cue of the row.
    const QByteArray first = cueResource(105), cue = cueResource(id);
    player.play(first);
    QTRY_COMPARE_WITH_TIMEOUT(player.started(), 1, Patience);
    QTest::qWait(1500);
    const double before = recording.seconds();
    player.play(cue);
    QTRY_COMPARE_WITH_TIMEOUT(player.started(), 2, Patience);
    QTRY_VERIFY_WITH_TIMEOUT(recording.seconds() > before + 1.0, Patience);
    recording.stop();

    const QList<int> file = cueAt44k(cue);
    const QList<int> heard = leftChannel(recording.file.fileName());
    const qsizetype from = qsizetype(before * 44100) - 4410;
    const auto onset = std::find_if(heard.begin() + std::max<qsizetype>(from, 0), heard.end(),
                                    [](int sample) { return std::abs(sample) > 300; });
    QVERIFY2(onset != heard.end(), "the cue was not heard");
    // Where the file lies in the recording: the best match of its first 0.3 s up to 30 ms
    // before the onset heard (the file's first samples may be lost; nothing comes before them).
    const qsizetype span = 13230, reach = 1323, heardOnset = onset - heard.begin();
    QVERIFY(heardOnset - reach >= 0 && heardOnset + span < heard.size());
    qsizetype place = -1;
    double best = 0;
    for (qsizetype at = heardOnset - reach; at <= heardOnset; ++at) {
        double dot = 0;
        for (qsizetype i = 0; i < span; ++i)
            dot += double(heard[at + i]) * file[i];
        if (place < 0 || dot > best) {
            best = dot;
            place = at;
        }
    }
    // The first 5 ms of the file are in the recording: what is left after taking them away is
    // small beside them (a beginning lost leaves all of it).
    double left = 0, level = 0;
    for (qsizetype i = 0; i < 220; ++i) {
        left += std::pow(heard[place + i] - file[i], 2);
        level += std::pow(file[i], 2);
    }
    QVERIFY2(level > 0, "the file starts silent");
    QVERIFY2(left < leftOver * level,
             qPrintable(QStringLiteral("the cue's first 5 ms are not what was heard: %1 of their "
                                       "level left over; the first %2 ms lost")
                            .arg(left / level, 0, 'f', 2)
                            .arg((heardOnset - place) / 44.1, 0, 'f', 1)));
}

void CuePlayerTest::pipeWireCyclesHoldOnABusyMachine() {
    if (!SoundServer::pipeWire())
        QSKIP("PipeWire's graph only");
    needServer();
    CuePlayer player;
    waitForStream();
    // PipeWire runs its graph in cycles set by the smallest latency a stream asks for. A busy
    // machine that misses a cycle leaves a gap of a cycle in every sound playing: the player
    // asks for no shorter cycles than PipeWire's default, 1024 samples at 48 kHz (21.3 ms).
    const QString stream = server->ourStreams().value(0);
    const QRegularExpression asked(QStringLiteral("node\\.latency = \"(\\d+)/(\\d+)\""));
    const QRegularExpressionMatch match = asked.match(stream);
    QVERIFY2(match.hasMatch(), qPrintable(stream));
    const double seconds = match.captured(1).toDouble() / match.captured(2).toDouble();
    QVERIFY2(seconds >= 1024.0 / 48000, qPrintable(match.captured(0)));
}

QTEST_GUILESS_MAIN(CuePlayerTest)
#include "tst_cue_player.moc"
