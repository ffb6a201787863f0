// Plays a WAV image from memory in the background through Qt Multimedia (QAudioSink), for
// systems without the sound server's client library the Linux player uses.
//
// The cue's samples, from the player's share of its bytes (no copy), go to the sink at once,
// as far as the sound system has room, and the rest as it plays; starting returns at once.
// Without an output device nothing plays. A sink reports itself idle shortly before its last
// samples are heard, so it is kept until the next cue replaces it, or let go a second after it
// went idle. Unlike the Linux player, it has a stream only while a cue plays, and finds the
// sound server once, when it first looks for a device.
#include "timer/cue_player.h"
#include "timer/wav_image.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QFile>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>

namespace {

QtMessageHandler previousHandler = nullptr;

// The sound system's first look for a device reports a missing sound server as a warning; a
// program without sound is no fault, and the program logs nothing.
void quietAboutTheServer(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (type == QtWarningMsg && text.startsWith(QLatin1String("PulseAudioService:")))
        return;
    if (previousHandler)
        previousHandler(type, context, text);
}

QAudioDevice outputDevice() {
    static bool looked = false;
    if (looked)
        return QMediaDevices::defaultAudioOutput();
    looked = true;
    previousHandler = qInstallMessageHandler(quietAboutTheServer);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    qInstallMessageHandler(previousHandler);
    return device;
}

} // namespace

struct CuePlayer::Output {
    std::unique_ptr<QAudioSink> sink; // the cue playing, or its tail
    QIODevice *feed = nullptr;        // the sink's input
    QByteArray image;                 // the player's share of the cue's bytes
    const char *samples = nullptr;    // within image
    qint64 length = 0;
    qint64 written = 0;
    QTimer more;    // hands the sink what did not fit at first
    QTimer release; // lets the sink go after its cue
    int started = 0;

    Output() {
        more.setInterval(20);
        QObject::connect(&more, &QTimer::timeout, [this] { feedMore(); });
        release.setSingleShot(true);
        release.setInterval(1000);
        QObject::connect(&release, &QTimer::timeout, [this] { stop(); });
    }

    // Writes as much of the rest of the cue as the sink has room for.
    void feedMore() {
        const qint64 room = std::min(sink->bytesFree(), length - written);
        if (room > 0) {
            const qint64 taken = feed->write(samples + written, room);
            if (taken > 0)
                written += taken;
        }
        if (written >= length)
            more.stop();
    }

    void stop() {
        more.stop();
        release.stop();
        if (sink) {
            sink->stop();
            sink.reset();
        }
        feed = nullptr;
        samples = nullptr;
        length = written = 0;
        image.clear();
    }
};

CuePlayer::CuePlayer() = default;

CuePlayer::~CuePlayer() {
    stop();
}

void CuePlayer::stop() {
    if (output)
        output->stop();
}

void CuePlayer::play(const QByteArray &image) {
    stop();
    const WavImage wav = parseWavImage(image);
    if (!wav.playable() || wav.frames() == 0)
        return;
    const QAudioDevice device = outputDevice();
    if (device.isNull())
        return;
    if (!output)
        output = std::make_unique<Output>();

    QAudioFormat format;
    format.setSampleRate(wav.sampleRate);
    format.setChannelCount(wav.channels);
    format.setSampleFormat(wav.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);

    Output &o = *output;
    o.image = image;
    o.samples = o.image.constData() + wav.dataOffset;
    o.length = wav.frames() * wav.frameBytes;
    o.sink = std::make_unique<QAudioSink>(device, format);
    QAudioSink *sink = o.sink.get();
    // Room for the whole cue: it is handed over at once, so it starts at once, and a busy event
    // loop cannot leave it short of samples in the middle. Whatever the sound system has no
    // room for yet follows as it plays.
    sink->setBufferSize(o.length);
    QObject::connect(sink, &QAudioSink::stateChanged, sink, [&o](QAudio::State state) {
        if (state == QAudio::IdleState && o.written >= o.length)
            o.release.start();
    });
    o.feed = sink->start();
    if (!o.feed || sink->error() != QAudio::NoError || sink->state() == QAudio::StoppedState) {
        o.stop();
        return;
    }
    o.feedMore();
    if (o.written == 0) {
        o.stop();
        return;
    }
    if (o.written < o.length)
        o.more.start();
    ++o.started;
}

// Qt Multimedia takes each cue's format as it is: nothing to make ready.
void CuePlayer::prepare(const std::vector<QByteArray> &) {}

int CuePlayer::started() const {
    return output ? output->started : 0;
}
