// Plays a WAV image from memory in the background.
#include "timer/cue_player.h"

#include "timer/wav_image.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QFile>
#include <QMediaDevices>

CuePlayer::CuePlayer(QObject *parent)
    : QObject(parent) {}

CuePlayer::~CuePlayer() {
    stop();
}

void CuePlayer::stop() {
    // The sink is kept after it goes idle: Qt reports idle before the last samples are heard,
    // so only a new cue or the end of the player stops it.
    if (m_sink) {
        m_sink->stop();
        m_sink.reset();
    }
    m_buffer.close();
    m_samples.clear();
}

void CuePlayer::play(const QByteArray &image) {
    stop();
    const WavImage wav = parseWavImage(image);
    if (!wav.playable())
        return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;

    QAudioFormat format;
    format.setSampleRate(wav.sampleRate);
    format.setChannelCount(wav.channels);
    format.setSampleFormat(wav.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);

    m_samples = QByteArray::fromRawData(image.constData() + wav.dataOffset, wav.dataLength);
    m_buffer.setBuffer(&m_samples);
    m_buffer.open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(device, format);
    m_sink->start(&m_buffer);
    ++m_started;
}

QByteArray cueResource(int id) {
    QFile file(QStringLiteral(":/sounds/cue-%1.wav").arg(id));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
