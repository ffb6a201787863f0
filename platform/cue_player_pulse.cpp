// Plays cues through the sound server's client library (PulseAudio's, which PipeWire's server
// also answers), on one lasting stream.
//
// The library runs its connection on a thread of its own (the threaded main loop); the state
// below is touched only under that loop's lock, from the interface thread (play, stop) or from
// the loop's callbacks. Nothing waits for the server: connecting, making the stream and
// handing it a cue all finish in callbacks, so a cue costs the tick a lock and a few calls.
// The slow part of a connection (reading the library's configuration, looking up the user)
// is done by a thread of the player's own, away from that lock.
//
// The stream is made when the player is made and lives until it ends. A cue still playing is
// emptied out of it first; the server's answer to that (or, on a stream that has run dry, to
// a question about its timing) hands the stream the new cue and lets it play. A cue whose
// answer comes later than StaleAfter after its tick is not played: the server was away (a
// frozen server, a machine that slept), and a cue out of step with the clock is worse than
// none. A server that answers but plays nothing (its graph stopped, its sink suspended) is told
// by the stream's read position: a cue not read at all StaleAfter after it went in is emptied
// out before it can come out late.
//
// Between cues the stream is paused on PulseAudio's server, which starts a cue late (by tens
// of milliseconds) on a stream that has run dry. PipeWire's server starts a cue on a paused
// stream late and with its beginning cut (by about a tenth of a second), and plays silence on
// a dry 16-bit stream, which it lists as paused: there the stream runs dry between cues.
//
// A connection, once lost (the server restarted) or never made (no server yet), is not
// retried by the library: the player tries again a second later, and again, so that its
// stream is back before the next cue; a cue that finds no connection also makes an attempt.
// A stream the server drops on a connection that lives on is made again the same way.
#include "core/wav_image.h"
#include "platform/cue_player.h"
#include "platform/cue_sound.h"

#include <QLibrary>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <pulse/pulseaudio.h>
#include <thread>

namespace {

// The client library's functions, found when the first player is made (with the timer window):
// the library and the codecs it brings along are loaded then, not when the program starts, as
// the calculator never needs them. When the library cannot be loaded, no cue plays, as without
// a sound server.
#define PULSE_FUNCTIONS(F)                                                                         \
    F(pa_context_connect)                                                                          \
    F(pa_context_disconnect)                                                                       \
    F(pa_context_get_server_info)                                                                  \
    F(pa_context_get_state)                                                                        \
    F(pa_context_new_with_proplist)                                                                \
    F(pa_context_rttime_new)                                                                       \
    F(pa_context_set_state_callback)                                                               \
    F(pa_context_unref)                                                                            \
    F(pa_get_binary_name)                                                                          \
    F(pa_get_host_name)                                                                            \
    F(pa_get_user_name)                                                                            \
    F(pa_gettimeofday)                                                                             \
    F(pa_operation_unref)                                                                          \
    F(pa_proplist_contains)                                                                        \
    F(pa_proplist_free)                                                                            \
    F(pa_proplist_from_string)                                                                     \
    F(pa_proplist_new)                                                                             \
    F(pa_proplist_sets)                                                                            \
    F(pa_rtclock_now)                                                                              \
    F(pa_stream_connect_playback)                                                                  \
    F(pa_stream_cork)                                                                              \
    F(pa_stream_disconnect)                                                                        \
    F(pa_stream_flush)                                                                             \
    F(pa_stream_get_buffer_attr)                                                                   \
    F(pa_stream_get_state)                                                                         \
    F(pa_stream_get_timing_info)                                                                   \
    F(pa_stream_new)                                                                               \
    F(pa_stream_set_state_callback)                                                                \
    F(pa_stream_unref)                                                                             \
    F(pa_stream_update_timing_info)                                                                \
    F(pa_stream_write)                                                                             \
    F(pa_threaded_mainloop_free)                                                                   \
    F(pa_threaded_mainloop_get_api)                                                                \
    F(pa_threaded_mainloop_lock)                                                                   \
    F(pa_threaded_mainloop_new)                                                                    \
    F(pa_threaded_mainloop_set_name)                                                               \
    F(pa_threaded_mainloop_start)                                                                  \
    F(pa_threaded_mainloop_stop)                                                                   \
    F(pa_threaded_mainloop_unlock)                                                                 \
    F(pa_timeval_add)                                                                              \
    F(pa_usec_to_bytes)

struct PulseLibrary {
#define PULSE_POINTER(name) decltype(&::name) name = nullptr;
    PULSE_FUNCTIONS(PULSE_POINTER)
#undef PULSE_POINTER
    bool loaded = false;
};

const PulseLibrary &pulse() {
    static const PulseLibrary library = [] {
        PulseLibrary found;
        QLibrary file(QStringLiteral("pulse"), 0);
        if (!file.load())
            return found;
#define PULSE_RESOLVE(name)                                                                        \
    found.name = reinterpret_cast<decltype(&::name)>(file.resolve(#name));                         \
    if (!found.name)                                                                               \
        return PulseLibrary();
        PULSE_FUNCTIONS(PULSE_RESOLVE)
#undef PULSE_RESOLVE
        found.loaded = true;
        return found;
    }();
    return library;
}

// What sound mixers show for the program, unless the user's PULSE_PROP or PULSE_PROP_<key>
// settings give their own. No media role: with one, the server would keep the cues' volume
// with every other program's of that role (system sounds, for "event"); without one, it keeps
// it for this program alone, by its application id. The id and the icon are the desktop
// entry's.
const char *const Properties[][2] = {
    {PA_PROP_APPLICATION_NAME, "Orvex companion"},
    {PA_PROP_APPLICATION_ID, COMPANION_APP_ID},
    {PA_PROP_APPLICATION_ICON_NAME, COMPANION_ICON_NAME},
};

const pa_sample_spec StreamFormat = {PA_SAMPLE_S16LE, CueSound::Rate, CueSound::Channels};

// The latency the stream asks for: about how soon after its tick a cue is heard. PipeWire's
// server runs its whole graph in cycles of about a quarter of the smallest latency any stream
// asks for; 40 ms there means cycles of 5.8 ms, and a busy machine that misses one leaves a
// gap of that length in the cue. There the stream asks for cycles of PipeWire's own default
// length (1024 samples, 23 ms), which hold on a busy machine.
constexpr pa_usec_t Latency = 40 * PA_USEC_PER_MSEC;
constexpr pa_usec_t PipeWireLatency = 100 * PA_USEC_PER_MSEC;
// A cue that the server is ready for later than this after its tick is not played: it would
// be heard out of step with the clock, and the next tick is near.
constexpr pa_usec_t StaleAfter = 250 * PA_USEC_PER_MSEC;
// How far past what PulseAudio's sink has mixed a cue goes in: the time its samples take to
// reach the server, during which the sink mixes on.
constexpr pa_usec_t SinkMargin = 5 * PA_USEC_PER_MSEC;
// How long after a lost or failed connection the player tries again.
constexpr pa_usec_t RetryAfter = 1000 * PA_USEC_PER_MSEC;
// The stream is paused this long after a cue's last samples should have been heard: by then
// they have left the sink, so pausing cuts nothing off.
constexpr pa_usec_t PauseAfter = 300 * PA_USEC_PER_MSEC;

bool userSets(const char *key) {
    if (qEnvironmentVariableIsSet(QByteArray("PULSE_PROP_") + key))
        return true;
    const QByteArray all = qgetenv("PULSE_PROP");
    if (all.isEmpty())
        return false;
    pa_proplist *given = pulse().pa_proplist_from_string(all.constData());
    const bool found = given && pulse().pa_proplist_contains(given, key) == 1;
    if (given)
        pulse().pa_proplist_free(given);
    return found;
}

// The properties of a new connection: ours, and those the library would otherwise look up
// while it connects (under the loop's lock).
pa_proplist *connectionProperties() {
    pa_proplist *properties = pulse().pa_proplist_new();
    for (const auto &[key, value] : Properties)
        if (!userSets(key))
            pulse().pa_proplist_sets(properties, key, value);
    char text[256];
    if (pulse().pa_get_user_name(text, sizeof text))
        pulse().pa_proplist_sets(properties, PA_PROP_APPLICATION_PROCESS_USER, text);
    if (pulse().pa_get_host_name(text, sizeof text))
        pulse().pa_proplist_sets(properties, PA_PROP_APPLICATION_PROCESS_HOST, text);
    if (pulse().pa_get_binary_name(text, sizeof text))
        pulse().pa_proplist_sets(properties, PA_PROP_APPLICATION_PROCESS_BINARY, text);
    return properties;
}

class Locked {
public:
    explicit Locked(pa_threaded_mainloop *loop)
        : loop(loop) {
        pulse().pa_threaded_mainloop_lock(loop);
    }
    ~Locked() { pulse().pa_threaded_mainloop_unlock(loop); }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;

private:
    pa_threaded_mainloop *loop;
};

} // namespace

struct CuePlayer::Output {
    Output();
    ~Output();
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    void connectSoon();
    void retryLater();
    void dropRetryTimer();
    void makeConnections();
    void connect(pa_context *made);
    void dropContext();
    void makeStream();
    void requestPlay();
    void send();
    int64_t aheadOfTheSink() const;
    void pauseLater(pa_usec_t delay);
    void dropPauseTimer();
    void watchPlayback();
    void dropWatchTimer();
    void releaseStream();

    static void contextChanged(pa_context *context, void *self);
    static void serverKnown(pa_context *context, const pa_server_info *server, void *self);
    static void streamChanged(pa_stream *stream, void *self);
    static void emptied(pa_stream *stream, int success, void *self);
    static void readFrom(pa_stream *stream, int success, void *self);
    static void watchNow(pa_mainloop_api *api, pa_time_event *event, const timeval *, void *self);
    static void readSince(pa_stream *stream, int success, void *self);
    static void pauseNow(pa_mainloop_api *api, pa_time_event *event, const timeval *, void *self);
    static void retryNow(pa_mainloop_api *api, pa_time_event *event, const timeval *, void *self);
    static void disconnectWhenMade(pa_stream *stream, void *);

    pa_threaded_mainloop *loop = nullptr; // null when the library could not start its thread
    pa_context *context = nullptr;
    pa_stream *stream = nullptr;
    pa_time_event *pauseTimer = nullptr;
    pa_time_event *retryTimer = nullptr;
    pa_time_event *watchTimer = nullptr;

    // The cue to play (the player's own share of its bytes) and when it was due.
    CueSound pending;
    pa_usec_t due = 0;
    bool connecting = false; // an attempt is under way
    bool pauses = true;      // whether the stream is paused between cues (not on PipeWire)
    pa_usec_t latency = Latency;
    pa_usec_t playingUntil = 0; // when the last cue handed over has surely been heard
    bool closing = false;
    // The cue handed over last, watched until the server is seen reading it: where the stream
    // read when it was handed over (once the server has said), and how many answers to that
    // question are still to come.
    bool watching = false;
    bool readKnown = false;
    int64_t readAtStart = 0;
    int readQuestions = 0;

    // The thread that makes new connections, woken by connectSoon().
    std::thread maker;
    std::mutex makerMutex;
    std::condition_variable makerWake;
    bool makeRequested = false;
    bool makerEnds = false;

    std::atomic<int> started{0};

    CueSound converted(const QByteArray &image);
    struct Known {
        QByteArray image;
        CueSound sound;
    };
    // Each cue converted to the stream's format the first time it is read.
    std::vector<Known> known;
    std::mutex knownLock;
    // Last, so that it is done before the rest goes.
    std::jthread preparing;
};

CuePlayer::Output::Output() {
    if (!pulse().loaded)
        return;
    loop = pulse().pa_threaded_mainloop_new();
    if (!loop)
        return;
    pulse().pa_threaded_mainloop_set_name(loop, "cue-player");
    if (pulse().pa_threaded_mainloop_start(loop) < 0) {
        pulse().pa_threaded_mainloop_free(loop);
        loop = nullptr;
        return;
    }
    maker = std::thread([this] { makeConnections(); });
    // The stream is there from the start, paused, for mixers to show.
    Locked locked(loop);
    connectSoon();
}

CuePlayer::Output::~Output() {
    if (!loop)
        return;
    {
        std::lock_guard<std::mutex> guard(makerMutex);
        makerEnds = true;
    }
    makerWake.notify_one();
    maker.join();
    {
        Locked locked(loop);
        closing = true;
        dropRetryTimer();
        dropContext();
    }
    pulse().pa_threaded_mainloop_stop(loop);
    pulse().pa_threaded_mainloop_free(loop);
}

void CuePlayer::Output::connectSoon() {
    if (connecting)
        return;
    connecting = true;
    {
        std::lock_guard<std::mutex> guard(makerMutex);
        makeRequested = true;
    }
    makerWake.notify_one();
}

void CuePlayer::Output::retryLater() {
    if (closing || retryTimer)
        return;
    timeval at;
    pulse().pa_gettimeofday(&at);
    pulse().pa_timeval_add(&at, RetryAfter);
    pa_mainloop_api *api = pulse().pa_threaded_mainloop_get_api(loop);
    retryTimer = api->time_new(api, &at, retryNow, this);
}

void CuePlayer::Output::dropRetryTimer() {
    if (!retryTimer)
        return;
    pulse().pa_threaded_mainloop_get_api(loop)->time_free(retryTimer);
    retryTimer = nullptr;
}

void CuePlayer::Output::retryNow(pa_mainloop_api *api, pa_time_event *event, const timeval *,
                                 void *self) {
    auto *output = static_cast<Output *>(self);
    api->time_free(event);
    output->retryTimer = nullptr;
    const pa_context_state_t state =
        output->context ? pulse().pa_context_get_state(output->context) : PA_CONTEXT_UNCONNECTED;
    if (!PA_CONTEXT_IS_GOOD(state))
        output->connectSoon();
    else if (state == PA_CONTEXT_READY && !output->stream && !output->connecting)
        output->makeStream();
}

void CuePlayer::Output::makeConnections() {
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(makerMutex);
            makerWake.wait(guard, [this] { return makeRequested || makerEnds; });
            if (makerEnds)
                return;
            makeRequested = false;
        }
        // Away from the loop's lock: the library reads its configuration files here, and the
        // properties look up the user and the host.
        pa_proplist *properties = connectionProperties();
        pa_context *made = pulse().pa_context_new_with_proplist(
            pulse().pa_threaded_mainloop_get_api(loop), nullptr, properties);
        pulse().pa_proplist_free(properties);
        Locked locked(loop);
        connect(made);
    }
}

void CuePlayer::Output::connect(pa_context *made) {
    dropContext();
    context = made;
    if (!context) {
        connecting = false;
        pending = {};
        retryLater();
        return;
    }
    pulse().pa_context_set_state_callback(context, contextChanged, this);
    // No autospawn: a player of short cues never starts a sound server of its own.
    if (pulse().pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        connecting = false;
        pending = {};
        retryLater();
    }
}

void CuePlayer::Output::dropContext() {
    releaseStream();
    if (!context)
        return;
    pulse().pa_context_set_state_callback(context, nullptr, nullptr);
    pulse().pa_context_disconnect(context);
    pulse().pa_context_unref(context);
    context = nullptr;
}

void CuePlayer::Output::contextChanged(pa_context *context, void *self) {
    auto *output = static_cast<Output *>(self);
    switch (pulse().pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        // Which server it is decides how the stream waits between cues.
        if (pa_operation *asking = pulse().pa_context_get_server_info(context, serverKnown, output))
            pulse().pa_operation_unref(asking);
        else
            output->makeStream();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // The cue waiting is not heard.
        output->connecting = false;
        output->pending = {};
        output->releaseStream();
        output->retryLater();
        break;
    default:
        break;
    }
}

void CuePlayer::Output::serverKnown(pa_context *context, const pa_server_info *server, void *self) {
    auto *output = static_cast<Output *>(self);
    if (context != output->context)
        return;
    const bool pipeWire =
        server && server->server_name && std::strstr(server->server_name, "PipeWire") != nullptr;
    output->pauses = !pipeWire;
    output->latency = pipeWire ? PipeWireLatency : Latency;
    if (!output->stream)
        output->makeStream();
}

void CuePlayer::Output::makeStream() {
    connecting = false;
    stream = pulse().pa_stream_new(context, "Timer cues", &StreamFormat, nullptr);
    if (!stream)
        return;
    pulse().pa_stream_set_state_callback(stream, streamChanged, this);
    pa_buffer_attr buffer;
    buffer.maxlength = static_cast<uint32_t>(-1);
    buffer.tlength = static_cast<uint32_t>(pulse().pa_usec_to_bytes(latency, &StreamFormat));
    buffer.prebuf = static_cast<uint32_t>(-1);
    buffer.minreq = static_cast<uint32_t>(-1);
    buffer.fragsize = static_cast<uint32_t>(-1);
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
    if (pulse().pa_stream_connect_playback(stream, nullptr, &buffer, flags, nullptr, nullptr) < 0)
        releaseStream();
}

void CuePlayer::Output::streamChanged(pa_stream *stream, void *self) {
    auto *output = static_cast<Output *>(self);
    switch (pulse().pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        // A new stream holds nothing to empty: the cue waiting for it goes straight in.
        if (!output->pending.isEmpty())
            output->send();
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        // Dropped by the server while the connection may live on (its only sink went away, or
        // it had none yet): it is made again a second later, as a lost connection is, so that
        // it is there before the next cue.
        output->releaseStream();
        output->retryLater();
        break;
    default:
        break;
    }
}

void CuePlayer::Output::requestPlay() {
    // Emptying the stream cuts off a cue still in it; a stream that has run dry is only asked
    // for its timing (emptying it would make PipeWire's server wait before it plays again).
    // Either answer says the server is there to play the next cue now.
    pa_operation *asking = pulse().pa_rtclock_now() < playingUntil
                               ? pulse().pa_stream_flush(stream, emptied, this)
                               : pulse().pa_stream_update_timing_info(stream, emptied, this);
    if (asking)
        pulse().pa_operation_unref(asking);
    else
        pending = {};
}

void CuePlayer::Output::emptied(pa_stream *stream, int, void *self) {
    // Every cue asks; the first answer plays the latest cue, and the later answers find it
    // gone. The server takes requests in order, so the answered emptying came before this cue.
    auto *output = static_cast<Output *>(self);
    if (stream == output->stream && !output->pending.isEmpty())
        output->send();
}

void CuePlayer::Output::send() {
    const CueSound cue = std::exchange(pending, CueSound());
    if (pulse().pa_rtclock_now() - due > StaleAfter)
        return;
    // The whole cue at once: the server queues up to maxlength (4 MiB unless configured
    // lower), far more than the longest cue, so nothing needs feeding later. The library
    // copies the samples. They go in where the server reads next (on PulseAudio's server, just
    // past what its sink has mixed: aheadOfTheSink): a stream that has run dry
    // has read on past what was written last (by up to a cycle of the server's graph), and
    // samples written there would be skipped, cutting off the cue's beginning. After an
    // emptying both places are the same.
    const size_t room = pulse().pa_stream_get_buffer_attr(stream)->maxlength;
    const size_t length = std::min(static_cast<size_t>(cue.length),
                                   room / CueSound::FrameBytes * CueSound::FrameBytes);
    if (pulse().pa_stream_write(stream, cue.samples(), length, nullptr, aheadOfTheSink(),
                                PA_SEEK_RELATIVE_ON_READ) < 0)
        return;
    if (pa_operation *playing = pulse().pa_stream_cork(stream, 0, nullptr, nullptr))
        pulse().pa_operation_unref(playing);
    ++started;
    watchPlayback();
    const pa_usec_t duration =
        static_cast<pa_usec_t>(cue.frames()) * PA_USEC_PER_SEC / CueSound::Rate;
    playingUntil = pulse().pa_rtclock_now() + duration + PauseAfter;
    if (pauses)
        pauseLater(duration + PauseAfter);
}

// PulseAudio's sink mixes ahead of what is heard (by its latency). Samples written where the
// stream reads next are behind what the sink has mixed already: to have them heard, the server
// takes the sink's mix back and mixes it again, and the first milliseconds of the cue are lost
// on the way (a recording of the sink's monitor misses them, and a cue that starts loud
// clicks). So the cue goes in just past the part already mixed, and is heard from its first
// sample. A sink that mixes far ahead to save power (a sound card's, by up to seconds) takes its
// mix back without a loss, and the cue would come that much later: past the stream's own
// latency, the cue goes in where it would anyway. PipeWire's server mixes no further ahead than
// its cycle and loses nothing: there the cue goes where the stream reads next.
int64_t CuePlayer::Output::aheadOfTheSink() const {
    if (!pauses)
        return 0;
    const pa_timing_info *timing = pulse().pa_stream_get_timing_info(stream);
    if (!timing)
        return 0;
    const pa_usec_t ahead = std::min(timing->sink_usec, latency) + SinkMargin;
    const size_t bytes = pulse().pa_usec_to_bytes(ahead, &StreamFormat);
    return static_cast<int64_t>(bytes / CueSound::FrameBytes * CueSound::FrameBytes);
}

// The server may answer while it plays nothing: PipeWire's graph stopped while its PulseAudio
// server runs on, or a sink suspended. A cue handed over then would wait in the stream and come
// out at the resume, late and together with the others of the meantime. Whether the server is
// there is told by its answers; whether it plays, by the stream's read position alone: a cue
// that StaleAfter after it was handed over has not been read at all is dropped, unheard.
void CuePlayer::Output::watchPlayback() {
    dropWatchTimer();
    watching = true;
    readKnown = false;
    if (pa_operation *asking = pulse().pa_stream_update_timing_info(stream, readFrom, this)) {
        pulse().pa_operation_unref(asking);
        ++readQuestions;
    }
    watchTimer = pulse().pa_context_rttime_new(context, pulse().pa_rtclock_now() + StaleAfter,
                                               watchNow, this);
}

void CuePlayer::Output::dropWatchTimer() {
    if (!watchTimer)
        return;
    pulse().pa_threaded_mainloop_get_api(loop)->time_free(watchTimer);
    watchTimer = nullptr;
}

void CuePlayer::Output::readFrom(pa_stream *stream, int success, void *self) {
    auto *output = static_cast<Output *>(self);
    if (stream != output->stream)
        return;
    // Only the answer to the last cue's question counts.
    if (--output->readQuestions > 0 || !output->watching || !success)
        return;
    if (const pa_timing_info *timing = pulse().pa_stream_get_timing_info(stream)) {
        output->readAtStart = timing->read_index;
        output->readKnown = true;
    }
}

void CuePlayer::Output::watchNow(pa_mainloop_api *api, pa_time_event *event, const timeval *,
                                 void *self) {
    auto *output = static_cast<Output *>(self);
    api->time_free(event);
    output->watchTimer = nullptr;
    if (!output->watching || !output->stream ||
        pulse().pa_stream_get_state(output->stream) != PA_STREAM_READY)
        return;
    if (pa_operation *asking =
            pulse().pa_stream_update_timing_info(output->stream, readSince, output))
        pulse().pa_operation_unref(asking);
}

void CuePlayer::Output::readSince(pa_stream *stream, int success, void *self) {
    auto *output = static_cast<Output *>(self);
    if (stream != output->stream || !output->watching || !output->readKnown ||
        output->readQuestions > 0 || !success)
        return;
    const pa_timing_info *timing = pulse().pa_stream_get_timing_info(stream);
    if (!timing)
        return;
    output->watching = false;
    if (timing->read_index > output->readAtStart)
        return;
    // Nothing read: the cue is emptied out of the stream before the server can play it late.
    if (pa_operation *emptying = pulse().pa_stream_flush(stream, nullptr, nullptr))
        pulse().pa_operation_unref(emptying);
    output->playingUntil = 0;
    output->dropPauseTimer();
    if (output->pauses)
        if (pa_operation *pausing = pulse().pa_stream_cork(stream, 1, nullptr, nullptr))
            pulse().pa_operation_unref(pausing);
}

void CuePlayer::Output::pauseLater(pa_usec_t delay) {
    dropPauseTimer();
    pauseTimer =
        pulse().pa_context_rttime_new(context, pulse().pa_rtclock_now() + delay, pauseNow, this);
}

void CuePlayer::Output::dropPauseTimer() {
    if (!pauseTimer)
        return;
    pulse().pa_threaded_mainloop_get_api(loop)->time_free(pauseTimer);
    pauseTimer = nullptr;
}

void CuePlayer::Output::pauseNow(pa_mainloop_api *api, pa_time_event *event, const timeval *,
                                 void *self) {
    auto *output = static_cast<Output *>(self);
    api->time_free(event);
    output->pauseTimer = nullptr;
    if (output->stream && pulse().pa_stream_get_state(output->stream) == PA_STREAM_READY)
        if (pa_operation *pausing = pulse().pa_stream_cork(output->stream, 1, nullptr, nullptr))
            pulse().pa_operation_unref(pausing);
}

void CuePlayer::Output::releaseStream() {
    dropPauseTimer();
    dropWatchTimer();
    watching = false;
    readQuestions = 0;
    if (!stream)
        return;
    if (pulse().pa_stream_get_state(stream) == PA_STREAM_CREATING) {
        // The server has not made it yet, and only a stream it made can be disconnected:
        // that is left to the stream's own state callback, which also lets go of it.
        pulse().pa_stream_set_state_callback(stream, disconnectWhenMade, nullptr);
    } else {
        pulse().pa_stream_set_state_callback(stream, nullptr, nullptr);
        if (pulse().pa_stream_get_state(stream) == PA_STREAM_READY)
            pulse().pa_stream_disconnect(stream);
        pulse().pa_stream_unref(stream);
    }
    stream = nullptr;
}

void CuePlayer::Output::disconnectWhenMade(pa_stream *stream, void *) {
    switch (pulse().pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        pulse().pa_stream_disconnect(stream); // comes back here as terminated
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        pulse().pa_stream_set_state_callback(stream, nullptr, nullptr);
        pulse().pa_stream_unref(stream);
        break;
    default:
        break;
    }
}

// The library comes with the player, the timer window's, so that no tick waits for it; the
// stream is asked for at once.
CuePlayer::CuePlayer()
    : output(std::make_unique<Output>()) {}

CuePlayer::~CuePlayer() = default;

void CuePlayer::stop() {
    if (!output->loop)
        return;
    Locked locked(output->loop);
    Output &o = *output;
    o.pending = {};
    o.dropPauseTimer();
    o.dropWatchTimer();
    o.watching = false;
    if (o.stream && pulse().pa_stream_get_state(o.stream) == PA_STREAM_READY) {
        if (pa_operation *emptying = pulse().pa_stream_flush(o.stream, nullptr, nullptr))
            pulse().pa_operation_unref(emptying);
        if (o.pauses)
            if (pa_operation *pausing = pulse().pa_stream_cork(o.stream, 1, nullptr, nullptr))
                pulse().pa_operation_unref(pausing);
    }
}

CueSound CuePlayer::Output::converted(const QByteArray &image) {
    {
        const std::lock_guard<std::mutex> lock(knownLock);
        for (const Known &cue : known)
            if (cue.image == image)
                return cue.sound;
    }
    // Converted outside the lock: a tick never waits on another cue's conversion.
    const CueSound sound = toStreamFormat(image);
    const std::lock_guard<std::mutex> lock(knownLock);
    // The eight cues are all the program plays; tests play more.
    if (known.size() == 8)
        known.erase(known.begin());
    known.push_back({image, sound});
    return sound;
}

void CuePlayer::prepare(const std::vector<QByteArray> &images) {
    Output *o = output.get();
    o->preparing = std::jthread([o, images] {
        for (const QByteArray &image : images)
            o->converted(image);
    });
}

void CuePlayer::play(const QByteArray &image) {
    const CueSound cue = output->converted(image);
    if (cue.isEmpty()) {
        stop();
        return;
    }
    if (!output->loop)
        return;

    Locked locked(output->loop);
    Output &o = *output;
    o.pending = cue;
    o.due = pulse().pa_rtclock_now();
    const pa_context_state_t state =
        o.context ? pulse().pa_context_get_state(o.context) : PA_CONTEXT_UNCONNECTED;
    if (state == PA_CONTEXT_READY) {
        if (!o.stream) {
            // Unless the new connection is still asking which server it is.
            if (!o.connecting)
                o.makeStream();
        } else if (pulse().pa_stream_get_state(o.stream) == PA_STREAM_READY) {
            o.requestPlay();
        }
        // Otherwise the stream is being made; it plays the cue when it is ready.
    } else if (!PA_CONTEXT_IS_GOOD(state)) {
        o.connectSoon();
    }
    // Otherwise a connection is under way; its stream plays the cue when it is ready.
}

int CuePlayer::started() const {
    return output->started.load();
}
