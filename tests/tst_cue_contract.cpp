// What every cue player promises, whichever the system has: each format of the embedded cues
// reaches the sound server, the next cue stops the one playing, bytes that are not a playable
// WAV image play nothing, and without a sound server nothing plays and nothing is printed.
// The server (a private one with a null sink, nothing heard) is started before the first cue,
// as a sound server is before a program; a run with NO_SOUND_SERVER set has none.
#include "platform/cue_player.h"
#include "tests/sound_server.h"
#include "timer/cue_resource.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace {

// Time for a cue to reach a server on a loaded machine, without letting a hang pass.
constexpr int Patience = 5000;

} // namespace

class CueContractTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void silentWithoutAServer();
    void eachFormatReachesTheServer();
    void nextCueStopsThePlayingOne();
    void notAWavPlaysNothing();

private:
    bool withServer() const { return server.has_value(); }
    // The streams the server is playing for us.
    int streamsPlaying() const;

    QTemporaryDir folder;
    std::optional<SoundServer> server;
};

void CueContractTest::initTestCase() {
    QVERIFY(folder.isValid());
    if (qEnvironmentVariableIsSet("NO_SOUND_SERVER")) {
        qputenv("PULSE_SERVER", QByteArray("unix:") + folder.path().toUtf8() + "/nothing-here");
        return;
    }
    if (!SoundServer::available())
        QSKIP("needs pulseaudio and pactl (pulseaudio, pulseaudio-utils)");
    server.emplace(folder.path());
    QVERIFY2(server->start(), "the private sound server did not start");
    qputenv("PULSE_SERVER", server->address().toUtf8());
}

int CueContractTest::streamsPlaying() const {
    // A player may keep a stream paused (corked) while nothing plays.
    const std::optional<QString> inputs =
        server->pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")});
    return inputs ? int(inputs->count(QStringLiteral("Corked: no"))) : -1;
}

void CueContractTest::silentWithoutAServer() {
    if (withServer())
        QSKIP("a run without a sound server checks this");
    // The program logs nothing: no word about the missing server either.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    CuePlayer player;
    for (int id = 101; id <= 108; ++id) {
        const QByteArray cue = cueResource(id);
        QVERIFY(!cue.isEmpty());
        player.play(cue);
    }
    player.stop();
    // (A player may hand its cues to a thread of its own.)
    QTest::qWait(300);
    QCOMPARE(player.started(), 0);
}

void CueContractTest::eachFormatReachesTheServer() {
    if (!withServer())
        QSKIP("needs a sound server");
    CuePlayer player;
    // 8 kHz mono 8-bit, then 44.1 kHz stereo 16-bit.
    const QByteArray count = cueResource(105);
    player.play(count);
    QTRY_COMPARE_WITH_TIMEOUT(player.started(), 1, Patience);
    const QByteArray ending = cueResource(107);
    player.play(ending);
    QTRY_COMPARE_WITH_TIMEOUT(player.started(), 2, Patience);
}

void CueContractTest::nextCueStopsThePlayingOne() {
    if (!withServer())
        QSKIP("needs a sound server");
    CuePlayer player;
    // The drums last about two seconds; each count cue replaces what plays before it ends.
    const QByteArray drums = cueResource(106);
    player.play(drums);
    QTRY_COMPARE_WITH_TIMEOUT(player.started(), 1, Patience);
    // Seen playing while they last (pactl may take a while to answer on a busy machine).
    QTRY_COMPARE_WITH_TIMEOUT(streamsPlaying(), 1, 2000);
    const QByteArray five = cueResource(105);
    // A player may let the cue it cuts off go on until the new one is heard (a buffer's time,
    // well under the drums' length), so that no gap opens between them. The drums again as the
    // new cue: two seconds in which only they play, long enough to be seen through pactl on a
    // busy machine.
    for (int round = 0; round < 3; ++round) {
        player.play(five);
        player.play(drums);
        QTRY_VERIFY_WITH_TIMEOUT(streamsPlaying() == 1, 1500);
    }
    // A cue replaced before it reached the server never does; the last one does.
    QTRY_VERIFY_WITH_TIMEOUT(player.started() > 1, Patience);
    QVERIFY(streamsPlaying() <= 1);
}

void CueContractTest::notAWavPlaysNothing() {
    if (!withServer())
        QSKIP("needs a sound server");
    CuePlayer player;
    for (const QByteArray &bytes :
         {QByteArray(), QByteArray("RIFF"), QByteArray("RIFF....WAVEfmt nothing more")})
        player.play(bytes);
    QTest::qWait(200);
    QCOMPARE(player.started(), 0);
    QCOMPARE(streamsPlaying(), 0);
}

QTEST_GUILESS_MAIN(CueContractTest)
#include "tst_cue_contract.moc"
