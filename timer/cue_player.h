// Plays a WAV image from memory in the background: our stand-in for the platform's
// play-from-memory call. Starting a cue stops the one still playing; bytes that are not a
// playable WAV image, a missing audio device or a missing sound server play nothing, silently.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QObject>
#include <memory>

class QAudioSink;

class CuePlayer : public QObject {
    Q_OBJECT
public:
    explicit CuePlayer(QObject *parent = nullptr);
    ~CuePlayer() override;

    // Plays the image whose bytes live in `image`. The caller keeps those bytes unchanged and
    // alive until the next play() or the player's end: the samples are read from them, not
    // copied. Returns at once.
    void play(const QByteArray &image);
    void stop();

    // For tests and figures: how many cues were started on a device.
    int started() const { return m_started; }

private:
    std::unique_ptr<QAudioSink> m_sink;
    QByteArray m_samples; // a view into the caller's bytes
    QBuffer m_buffer;
    int m_started = 0;
};

// The bytes of an embedded cue by its id (101 to 108).
QByteArray cueResource(int id);
