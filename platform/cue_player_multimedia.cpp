// Plays a WAV image from memory in the background through Qt Multimedia (QAudioSink), for
// systems without the sound server's client library the Linux player uses.
//
// Everything that talks to the sound system runs on a thread of the player's own: opening an
// output waits for the sound server, and outputs are topped up from that thread's event loop,
// so neither a busy window nor a slow server holds up the other. A tick hands the thread the
// cue's bytes (the player's share, no copy) and returns at once.
//
// Each format has its own line: a sink kept running on silence, its buffer full, for as long as
// cues come (one a second in the count and in the last seconds of a match). A cue goes into its
// line whole, behind silence that fills the room left in the buffer, so that it is heard a
// whole buffer after its tick however full the buffer was: the same time for every cue, and
// for a line just opened, which starts with an empty buffer. The sound system then holds the
// whole cue, and a thread held up for a moment cannot leave it short of samples. A cue still
// playing when the next one comes is cut off when the next is heard: its line is closed then,
// and what it held goes with it. A few seconds after its last cue ended, a line is closed.
//
// Cues play as signed 16-bit samples, 8-bit ones converted. Without an output device nothing plays.
// A cue the thread comes to, or has a line for, more than StaleAfterMs after its tick (a sound
// server that held the thread up) is not played, nor one for a line the sound system has stopped
// reading (a server held up itself). The player finds the sound server once, when it first looks
// for a device, and names no stream to mixers.
#include "core/wav_image.h"
#include "platform/cue_player.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// How much sound a line asks its sink to hold ahead of what is heard, and so how long after its
// tick a cue is heard. A thread held up for longer leaves silence short, which is not heard,
// while a cue goes into the sink whole. PipeWire's server runs its whole graph in cycles of
// about a quarter of this: the 10 ms cycles of a 40 ms buffer are missed on a busy machine,
// leaving gaps in the cues, while those of 100 ms (23 ms, the graph's default) hold, as the
// Linux player found. Qt does not say which server it plays through, so every line asks for
// 100 ms.
constexpr int BufferMs = 100;
// How often the sink's buffer is topped up.
constexpr int StepMs = 10;
// How long after its tick a cue may still start.
constexpr qint64 StaleAfterMs = 250;
// How long a sound system may take nothing from a line playing silence before it counts as held
// up: as long as a cue may be late. A shorter wait would leave out cues that a server kept from
// the processor for a moment, on a busy machine, still plays in time.
constexpr qint64 StalledAfterMs = StaleAfterMs;
// How long a line runs on silence after a cue before it is closed.
constexpr int QuietMs = 3000;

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

// Every cue plays as signed 16-bit samples (8-bit ones are converted): an unsigned 8-bit
// stream is one that some sound servers mishandle once it runs dry.
QAudioFormat formatOf(const WavImage &wav) {
    QAudioFormat format;
    format.setSampleRate(wav.sampleRate);
    format.setChannelCount(wav.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// Called on a player's thread once the sound system has made its objects (a sink started): an
// exit() from then on stops the players' threads before it destroys those objects (what is
// registered later is undone earlier).
void finishPlayersAtExit();

// One sink in one format, kept full of silence between its cues.
struct Line {
    QAudioFormat format;
    std::unique_ptr<QAudioSink> sink;
    QIODevice *input = nullptr; // the sink's
    QDeadlineTimer cueEnds{0};  // when its last cue has been heard to its end
    QDeadlineTimer quietUntil{0};
    QDeadlineTimer closesAt = QDeadlineTimer::Forever; // when a cue in another line cuts its own
    QElapsedTimer lastRead; // when the sound system last took samples, as room in the buffer shows

    bool running() const { return input && sink->state() != QAudio::StoppedState; }
    bool playing() const { return !cueEnds.hasExpired(); }
    // Silence alone was left to play, yet the sound system has taken nothing for a while: a sound
    // server held up, which would play a cue only once it runs again, however late.
    bool stalled() const {
        return !playing() && lastRead.isValid() && lastRead.elapsed() > StalledAfterMs;
    }
    bool done() const {
        return !running() || closesAt.hasExpired() || (!playing() && quietUntil.hasExpired());
    }

    // Fills the room in the sink's buffer with silence; how much that was.
    qint64 fill() {
        const int frame = format.bytesPerFrame();
        const qint64 room = std::max<qint64>(sink->bytesFree(), 0) / frame * frame;
        if (room > 0) {
            lastRead.start();
            input->write(QByteArray(room, '\0'));
        }
        return room;
    }

    ~Line() {
        if (sink)
            sink->stop();
    }
};

// Lives on the player's thread.
class Playback : public QObject {
public:
    std::atomic<int> started{0};

    // The timer is the playback's child, so that it moves to its thread with it.
    Playback()
        : pump(this) {
        pump.setTimerType(Qt::PreciseTimer);
        pump.setInterval(StepMs);
        connect(&pump, &QTimer::timeout, this, [this] { fill(); });
    }

    void play(const QByteArray &image, const QElapsedTimer &since) {
        if (since.elapsed() > StaleAfterMs)
            return;
        const WavImage wav = parseWavImage(image);
        if (!wav.playable() || wav.frames() == 0)
            return;
        const QAudioFormat format = formatOf(wav);
        // Opening a line waits for the sound server, which may have been held up meanwhile.
        Line *line = lineFor(format);
        if (!line || since.elapsed() > StaleAfterMs)
            return;
        line->fill();
        if (line->stalled())
            return;
        if (wav.bitsPerSample == 16)
            line->input->write(image.constData() + wav.dataOffset, wav.frames() * wav.frameBytes);
        else
            line->input->write(samplesAsInt16(image, wav));
        const qint64 heardIn = format.durationForBytes(line->sink->bufferSize()) / 1000;
        // A cue playing in another line is cut off, its line closed, when this one is heard.
        bool cuts = false;
        for (const auto &other : lines)
            if (other.get() != line && other->playing() && other->closesAt.isForever()) {
                other->closesAt.setRemainingTime(heardIn);
                cuts = true;
            }
        if (cuts)
            QTimer::singleShot(int(heardIn), Qt::PreciseTimer, this, [this] { fill(); });
        line->cueEnds.setRemainingTime(heardIn + qint64(wav.frames()) * 1000 / wav.sampleRate);
        line->quietUntil.setRemainingTime(line->cueEnds.remainingTime() + QuietMs);
        pump.start();
        ++started;
    }

    void stop() {
        pump.stop();
        const auto closing = std::exchange(lines, {});
    }

private:
    // A running line in this format with no cue playing, or a new one.
    Line *lineFor(const QAudioFormat &format) {
        closeDone();
        for (const auto &line : lines)
            if (line->format == format && !line->playing() && line->closesAt.isForever())
                return line.get();
        const QAudioDevice device = outputDevice();
        if (device.isNull())
            return nullptr;
        auto line = std::make_unique<Line>();
        line->format = format;
        line->sink = std::make_unique<QAudioSink>(device, format);
        line->sink->setBufferSize(format.bytesForDuration(BufferMs * 1000));
        line->input = line->sink->start();
        finishPlayersAtExit();
        if (!line->running())
            return nullptr;
        lines.push_back(std::move(line));
        return lines.back().get();
    }

    // Closing a sink runs the thread's events (a timer's that tops up the lines among them), so
    // the lines that are done leave the list before their sinks are closed.
    void closeDone() {
        std::vector<std::unique_ptr<Line>> closing;
        for (auto &line : lines)
            if (line->done())
                closing.push_back(std::move(line));
        std::erase(lines, nullptr);
    }

    // Tops up every line, and closes those that are done.
    void fill() {
        closeDone();
        for (const auto &line : lines)
            line->fill();
        if (lines.empty())
            pump.stop();
    }

    std::vector<std::unique_ptr<Line>> lines;
    QTimer pump; // keeps the lines' buffers full
};

// The player's thread. A program can end by exit() with its players still alive (Qt ends it
// so when the display goes away): their threads are then stopped before the sound system's
// own objects are destroyed, as a thread still using them would crash the program; what they
// hold is left to the end of the process, as the rest of the program's is.
class Worker {
public:
    Worker() {
        thread.setObjectName(QStringLiteral("cue player"));
        playback = new Playback;
        playback->moveToThread(&thread);
        QObject::connect(&thread, &QThread::finished, playback, &QObject::deleteLater);
        const std::lock_guard lock(liveLock);
        live.push_back(this);
        thread.start();
    }
    ~Worker() {
        const std::lock_guard lock(liveLock);
        std::erase(live, this);
    }

    // Stops the thread; false when the sound system holds it up past the time allowed.
    bool finish() {
        QMetaObject::invokeMethod(playback, [p = playback] { p->stop(); });
        thread.quit();
        return thread.wait(QDeadlineTimer(2000));
    }

    QThread thread;
    Playback *playback = nullptr; // on the thread

    static void leaveAll() {
        const std::lock_guard lock(liveLock);
        for (Worker *worker : live) {
            QObject::disconnect(&worker->thread, &QThread::finished, worker->playback, nullptr);
            worker->thread.quit();
            worker->thread.wait(QDeadlineTimer(2000));
        }
    }

private:
    static inline std::mutex liveLock;
    static inline std::vector<Worker *> live;
};

void finishPlayersAtExit() {
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(Worker::leaveAll); });
}

} // namespace

struct CuePlayer::Output : Worker {};

CuePlayer::CuePlayer()
    : output(std::make_unique<Output>()) {}

CuePlayer::~CuePlayer() {
    // A sound system that holds the thread up past the program's end is left to it.
    if (!output->finish())
        (void)output.release();
}

void CuePlayer::stop() {
    QMetaObject::invokeMethod(output->playback, [o = output->playback] { o->stop(); });
}

void CuePlayer::play(const QByteArray &image) {
    QElapsedTimer since;
    since.start();
    QMetaObject::invokeMethod(output->playback,
                              [o = output->playback, image, since] { o->play(image, since); });
}

// Each cue plays in its own format: nothing to make ready.
void CuePlayer::prepare(const std::vector<QByteArray> &) {}

int CuePlayer::started() const {
    return output->playback->started.load();
}
