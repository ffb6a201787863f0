// Plays a WAV image from memory in the background, through the sound server's own client
// library (PulseAudio's, which PipeWire's server also answers).
//
// The library runs its connection on a thread of its own (the threaded main loop); everything
// here is done under that loop's lock, from the interface thread (play, stop) or from the
// loop's callbacks. Nothing waits for the server: connecting, making a stream and handing it
// the samples all finish in callbacks, so a cue costs the tick a lock and a few calls.
//
// A connection, once lost (the server restarted, the machine slept) or never made (no server
// yet), is not retried by the library. Each cue that finds none makes one new attempt, on the
// loop's thread (setting up a connection reads the library's configuration and looks up the
// user, which can take milliseconds); the cue plays as soon as the attempt succeeds, if that
// is soon enough to still belong to its tick.
#include "timer/cue_player.h"

#include "timer/wav_image.h"

#include <QLibrary>
#include <algorithm>
#include <atomic>
#include <pulse/pulseaudio.h>

namespace {

// The client library's functions, found when the first player is made (with the timer window):
// the library and the codecs it brings along are loaded then, not when the program starts, as
// the calculator never needs them. When the library cannot be loaded, no cue plays, as without
// a sound server.
#define PULSE_FUNCTIONS(F)                                                                         \
    F(pa_context_connect)                                                                          \
    F(pa_context_disconnect)                                                                       \
    F(pa_context_get_state)                                                                        \
    F(pa_context_new_with_proplist)                                                                \
    F(pa_context_rttime_new)                                                                       \
    F(pa_context_set_state_callback)                                                               \
    F(pa_context_unref)                                                                            \
    F(pa_frame_size)                                                                               \
    F(pa_mainloop_api_once)                                                                        \
    F(pa_operation_unref)                                                                          \
    F(pa_proplist_contains)                                                                        \
    F(pa_proplist_free)                                                                            \
    F(pa_proplist_from_string)                                                                     \
    F(pa_proplist_new)                                                                             \
    F(pa_proplist_sets)                                                                            \
    F(pa_rtclock_now)                                                                              \
    F(pa_stream_connect_playback)                                                                  \
    F(pa_stream_disconnect)                                                                        \
    F(pa_stream_drain)                                                                             \
    F(pa_stream_get_buffer_attr)                                                                   \
    F(pa_stream_get_state)                                                                         \
    F(pa_stream_new)                                                                               \
    F(pa_stream_set_state_callback)                                                                \
    F(pa_stream_unref)                                                                             \
    F(pa_stream_write)                                                                             \
    F(pa_threaded_mainloop_free)                                                                   \
    F(pa_threaded_mainloop_get_api)                                                                \
    F(pa_threaded_mainloop_lock)                                                                   \
    F(pa_threaded_mainloop_new)                                                                    \
    F(pa_threaded_mainloop_set_name)                                                               \
    F(pa_threaded_mainloop_start)                                                                  \
    F(pa_threaded_mainloop_stop)                                                                   \
    F(pa_threaded_mainloop_unlock)                                                                 \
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

// What sound mixers show for the program's stream, unless the user's PULSE_PROP or
// PULSE_PROP_<key> settings give their own.
const char *const Properties[][2] = {
    {PA_PROP_APPLICATION_NAME, "Orvex companion"},
    {PA_PROP_APPLICATION_ICON_NAME, "orvex-companion"},
    {PA_PROP_MEDIA_ROLE, "event"},
};

// The latency the stream asks for: about how soon after its tick a cue is heard.
constexpr pa_usec_t Latency = 40 * PA_USEC_PER_MSEC;
// A cue whose connection came later than this is not played: it would be heard out of step
// with the clock, and the next tick is near.
constexpr pa_usec_t StaleAfter = 250 * PA_USEC_PER_MSEC;
// When the server reports a cue drained, its last samples may still wait in the sink for up
// to the sink's latency; taking the stream away then would cut them off. So the stream stays
// this long after the drain (unless the next cue replaces it first).
constexpr pa_usec_t ReleaseAfter = 1000 * PA_USEC_PER_MSEC;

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
    void connect();
    void dropContext();
    void startStream();
    void releaseStream();

    static void contextChanged(pa_context *context, void *self);
    static void streamChanged(pa_stream *stream, void *self);
    static void drained(pa_stream *stream, int success, void *self);
    static void releaseLater(pa_mainloop_api *api, pa_time_event *event, const timeval *,
                             void *self);
    static void disconnectWhenMade(pa_stream *stream, void *);

    pa_threaded_mainloop *loop = nullptr; // null when the library could not start its thread
    pa_context *context = nullptr;
    pa_stream *stream = nullptr; // the cue playing, or its tail still in the sink
    pa_time_event *release = nullptr;

    // The cue to play: its samples (in the caller's bytes), their format, and when it was due.
    const char *samples = nullptr;
    size_t length = 0;
    pa_sample_spec format{};
    pa_usec_t due = 0;
    bool waiting = false; // for the connection to come up
    bool connectQueued = false;
    bool closing = false;

    std::atomic<int> started{0};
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
    }
}

CuePlayer::Output::~Output() {
    if (!loop)
        return;
    {
        Locked locked(loop);
        closing = true;
        dropContext();
    }
    pulse().pa_threaded_mainloop_stop(loop);
    pulse().pa_threaded_mainloop_free(loop);
}

void CuePlayer::Output::connectSoon() {
    if (connectQueued)
        return;
    connectQueued = true;
    const auto run = [](pa_mainloop_api *, void *self) {
        auto *output = static_cast<Output *>(self);
        output->connectQueued = false;
        if (!output->closing)
            output->connect();
    };
    pulse().pa_mainloop_api_once(pulse().pa_threaded_mainloop_get_api(loop), run, this);
}

void CuePlayer::Output::connect() {
    dropContext();
    pa_proplist *properties = pulse().pa_proplist_new();
    for (const auto &[key, value] : Properties)
        if (!userSets(key))
            pulse().pa_proplist_sets(properties, key, value);
    context = pulse().pa_context_new_with_proplist(pulse().pa_threaded_mainloop_get_api(loop),
                                                   nullptr, properties);
    pulse().pa_proplist_free(properties);
    if (!context) {
        waiting = false;
        return;
    }
    pulse().pa_context_set_state_callback(context, contextChanged, this);
    // No autospawn: a player of short cues never starts a sound server of its own.
    if (pulse().pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        waiting = false;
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
        if (output->waiting)
            output->startStream();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // The cue waiting is not heard; the next one tries again.
        output->waiting = false;
        break;
    default:
        break;
    }
}

void CuePlayer::Output::startStream() {
    waiting = false;
    if (pulse().pa_rtclock_now() - due > StaleAfter)
        return;
    stream = pulse().pa_stream_new(context, "Timer cue", &format, nullptr);
    if (!stream)
        return;
    pulse().pa_stream_set_state_callback(stream, streamChanged, this);
    pa_buffer_attr buffer;
    buffer.maxlength = static_cast<uint32_t>(-1);
    buffer.tlength = static_cast<uint32_t>(pulse().pa_usec_to_bytes(Latency, &format));
    buffer.prebuf = static_cast<uint32_t>(-1);
    buffer.minreq = static_cast<uint32_t>(-1);
    buffer.fragsize = static_cast<uint32_t>(-1);
    if (pulse().pa_stream_connect_playback(stream, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY,
                                           nullptr, nullptr) < 0)
        releaseStream();
}

void CuePlayer::Output::streamChanged(pa_stream *stream, void *self) {
    auto *output = static_cast<Output *>(self);
    switch (pulse().pa_stream_get_state(stream)) {
    case PA_STREAM_READY: {
        // The whole cue at once: the server queues up to maxlength (4 MiB unless configured
        // lower), far more than the longest cue, so nothing needs feeding later and the
        // caller's bytes are not read after this.
        const size_t room = pulse().pa_stream_get_buffer_attr(stream)->maxlength;
        const size_t frame = pulse().pa_frame_size(&output->format);
        const size_t length = std::min(output->length, room / frame * frame);
        if (pulse().pa_stream_write(stream, output->samples, length, nullptr, 0, PA_SEEK_RELATIVE) <
            0)
            break;
        ++output->started;
        if (pa_operation *draining = pulse().pa_stream_drain(stream, drained, output))
            pulse().pa_operation_unref(draining);
        break;
    }
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        output->releaseStream();
        break;
    default:
        break;
    }
}

void CuePlayer::Output::drained(pa_stream *stream, int success, void *self) {
    // A stream taken away before its drain never gets here (the library cancels the drain).
    auto *output = static_cast<Output *>(self);
    if (!success || stream != output->stream || output->release)
        return;
    output->release = pulse().pa_context_rttime_new(
        output->context, pulse().pa_rtclock_now() + ReleaseAfter, releaseLater, output);
}

void CuePlayer::Output::releaseLater(pa_mainloop_api *api, pa_time_event *event, const timeval *,
                                     void *self) {
    auto *output = static_cast<Output *>(self);
    api->time_free(event);
    output->release = nullptr;
    output->releaseStream();
}

void CuePlayer::Output::releaseStream() {
    if (release) {
        pulse().pa_threaded_mainloop_get_api(loop)->time_free(release);
        release = nullptr;
    }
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

// The library comes with the first player, the timer window's, so that no tick waits for it.
CuePlayer::CuePlayer() {
    pulse();
}

CuePlayer::~CuePlayer() = default;

void CuePlayer::stop() {
    if (!output || !output->loop)
        return;
    Locked locked(output->loop);
    output->waiting = false;
    output->samples = nullptr;
    output->releaseStream();
}

void CuePlayer::play(const QByteArray &image) {
    stop();
    const WavImage wav = parseWavImage(image);
    if (!wav.playable() || wav.frames() == 0)
        return;
    if (!output)
        output = std::make_unique<Output>();
    if (!output->loop)
        return;

    Locked locked(output->loop);
    Output &o = *output;
    o.format.format = wav.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    o.format.rate = static_cast<uint32_t>(wav.sampleRate);
    o.format.channels = static_cast<uint8_t>(wav.channels);
    o.samples = image.constData() + wav.dataOffset;
    o.length = static_cast<size_t>(wav.frames() * wav.frameBytes);
    o.due = pulse().pa_rtclock_now();
    o.waiting = true;
    const pa_context_state_t state =
        o.context ? pulse().pa_context_get_state(o.context) : PA_CONTEXT_UNCONNECTED;
    if (state == PA_CONTEXT_READY)
        o.startStream();
    else if (!PA_CONTEXT_IS_GOOD(state))
        o.connectSoon();
    // Otherwise an earlier cue's attempt is still under way; it plays this cue when it is up.
}

int CuePlayer::started() const {
    return output ? output->started.load() : 0;
}
