// The cue player with no sound server, and with a private one (a null sink, nothing heard)
// that goes away and comes back: what reaches the server, what mixers are told, and that the
// player never prints, never reads bytes it has let go of, and never hangs.
#include "tests/sound_server.h"
#include "timer/cue_player.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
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
    void cuesCutShortAndLetGo();
    void mixersSeeTheProgram_data();
    void mixersSeeTheProgram();

private:
    void needServer();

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
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
        QSKIP("needs pulseaudio and pactl (pulseaudio, pulseaudio-utils)");
    server.emplace(folder.path());
    QVERIFY2(server->start(), "the private sound server did not start");
    qputenv("PULSE_SERVER", server->address().toUtf8());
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
    const QByteArray cue = cueResource(104);
    player.play(cue);
    QTRY_COMPARE_WITH_TIMEOUT(player.started(), 1, Patience);

    server->kill();
    for (int i = 0; i < 3; ++i) {
        player.play(cue);
        QTest::qWait(100);
    }
    QCOMPARE(player.started(), 1);

    // The same server again, on the same socket: the next cue reaches it.
    QVERIFY(server->start());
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

    QTest::newRow("ours") << QByteArray() << QByteArray()
                          << QStringList{"application.name = \"Orvex companion\"",
                                         "application.icon_name = \"orvex-companion\"",
                                         "media.role = \"event\""};
    QTest::newRow("PULSE_PROP") << QByteArray("PULSE_PROP") << QByteArray("media.role=alarm")
                                << QStringList{"application.name = \"Orvex companion\"",
                                               "media.role = \"alarm\""};
    QTest::newRow("PULSE_PROP_key")
        << QByteArray("PULSE_PROP_application.name") << QByteArray("Bench timer")
        << QStringList{"application.name = \"Bench timer\"",
                       "application.icon_name = \"orvex-companion\"", "media.role = \"event\""};
}

void CuePlayerTest::mixersSeeTheProgram() {
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(QStringList, shown);
    needServer();
    if (!variable.isEmpty())
        qputenv(variable.constData(), value);
    CuePlayer player;
    const QByteArray cue = cueResource(103);
    player.play(cue);
    QTRY_COMPARE_WITH_TIMEOUT(player.started(), 1, Patience);
    const QString client = server->ourClient();
    for (const QString &line : shown)
        QVERIFY2(client.contains(line), qPrintable(line + QStringLiteral(" not in:\n") + client));
}

QTEST_GUILESS_MAIN(CuePlayerTest)
#include "tst_cue_player.moc"
