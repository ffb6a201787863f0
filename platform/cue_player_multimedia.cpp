// Plays a WAV image from memory in the background through Qt Multimedia (QAudioSink), for
// systems without the sound server's client library the Linux player uses.
//
// The sink pulls the samples from the player's share of the cue's bytes on the user-interface
// thread's event loop; starting it returns at once. Without an output device nothing plays. A
// sink reports itself idle shortly before its last samples are heard, so it is kept until the
// next cue replaces it, or let go a second after it went idle. Unlike the Linux player, it has
// a stream only while a cue plays, and finds the sound server once, when it first looks for a
// device.
#include "timer/cue_player.h"
#include "timer/wav_image.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QMediaDevices>
#include <QTimer>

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
    QByteArray image;                 // the player's share of the cue's bytes
    QBuffer samples;                  // over those bytes, not a copy
    QTimer release;
    int started = 0;

    Output() {
        release.setSingleShot(true);
        release.setInterval(1000);
        QObject::connect(&release, &QTimer::timeout, [this] { stop(); });
    }

    void stop() {
        release.stop();
        if (sink) {
            sink->stop();
            sink.reset();
        }
        samples.close();
        samples.setData(QByteArray());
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
    o.samples.setData(QByteArray::fromRawData(o.image.constData() + wav.dataOffset,
                                              wav.frames() * wav.frameBytes));
    if (!o.samples.open(QIODevice::ReadOnly))
        return;
    o.sink = std::make_unique<QAudioSink>(device, format);
    QAudioSink *sink = o.sink.get();
    // The whole cue goes to the sound system at once, so that a busy event loop never leaves
    // it without samples in the middle of a cue.
    sink->setBufferSize(o.samples.size());
    QObject::connect(sink, &QAudioSink::stateChanged, sink, [&o](QAudio::State state) {
        if (state == QAudio::IdleState)
            o.release.start();
    });
    sink->start(&o.samples);
    if (sink->error() == QAudio::NoError && sink->state() != QAudio::StoppedState)
        ++o.started;
    else
        o.stop();
}

int CuePlayer::started() const {
    return output ? output->started : 0;
}
