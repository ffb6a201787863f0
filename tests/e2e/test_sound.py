"""The cues as heard through a real sound server: the count, the last cues of a match, a cue cut
off by the next and cues heard to their end after Reset, with silence between them; what mixers
see of the program; time kept without a server, and sound that comes back when a server comes
(back) after the program started. PulseAudio's server, or PipeWire's with
ORVEX_SOUND_SERVER=pipewire (its graph at the sink's rate, so that both pass cues on sample for
sample)."""

import os
import time
import unittest
import wave

try:
    import numpy as np
except ImportError:  # run_tests says so, and skips or fails
    np = None

from e2e_fixture import (TIMER_RESET, TIMER_START, TIMER_TITLE, PipeWireServer, PulseServer,
                         SessionTestCase, read_clock, run_tests, wait_for)

SoundServer = PipeWireServer if os.environ.get("ORVEX_SOUND_SERVER") == "pipewire" else PulseServer
RATE = SoundServer.RATE
DESKTOP_ENTRY = os.path.join(os.path.dirname(__file__), "..", "..", "packaging",
                             "com.example.OrvexCompanion.desktop")
# The player on Qt alone (Qt Multimedia) finds the sound server once, when it first looks for
# a device, and never again: sound does not come back with a server that (re)starts later. It
# keeps a stream only while cues come, and names none to mixers.
MULTIMEDIA_PLAYER = os.environ.get("ORVEX_CUE_PLAYER") == "multimedia"
COUNT = [105, 104, 103, 102, 101, 108]  # one a second from 1 s after START!
LAST_FIVE = [105, 104, 103, 102, 101]
NAMES = {101: "one", 102: "two", 103: "three", 104: "four", 105: "five", 106: "thirty seconds",
         107: "end", 108: "let's go"}
THRESHOLD = 0.003      # of full scale; the sink gives exact zeros where nothing plays
FRAME = 0.005          # seconds of sound per envelope step
# Quieter stretches inside one cue are shorter than this (the longest, between "let's" and "go",
# is 40 ms; setUpClass checks the files). The shortest silence between two cues is 0.25 s, after
# "let's go", and a recording can lose some of it: a PipeWire server kept from the processor
# skips whole cycles of its graph, for the recorder as for the cue, so that the cues that follow
# come that much earlier in the recording (0.17 s once, on a busy machine).
MERGE_GAP = 0.08
ANCHOR = 0.05          # a level well above the 8-bit steps: where two waveforms are lined up
# How late a cue may be heard after its tick: the player drops a cue the server is not ready
# for within a quarter of a second, so none is ever later. The timing on a quiet machine is a
# figure (sh scripts/bench.sh sound), not a test: a busy machine holds up ticks and servers.
LATE = 0.25
LENGTH = 0.08          # how far a heard cue's length may be from its file's


def read_recording(path):
    """The left channel of a raw s16le stereo recording (both carry the same mono cue)."""
    data = np.fromfile(path, dtype="<i2")
    return data[:len(data) // 2 * 2][0::2] / 32768.0


def read_wav(path):
    with wave.open(path) as w:
        rate, width, channels = w.getframerate(), w.getsampwidth(), w.getnchannels()
        data = w.readframes(w.getnframes())
    if width == 1:
        values = (np.frombuffer(data, dtype=np.uint8) - 128.0) / 128.0
    else:
        values = np.frombuffer(data, dtype="<i2") / 32768.0
    return values[0::channels], rate


def sounds_in(samples, rate):
    """(onset, end) in seconds of each sound, a sound being loud frames with short gaps."""
    step = int(rate * FRAME)
    frames = len(samples) // step
    envelope = np.sqrt((samples[:frames * step].reshape(frames, step) ** 2).mean(axis=1))
    spans = []
    for i in np.flatnonzero(envelope > THRESHOLD):
        if spans and (i - spans[-1][1]) * FRAME <= MERGE_GAP:
            spans[-1][1] = i
        else:
            spans.append([i, i])
    result = []
    for first, last in spans:
        # Sharpen to the first and last sample above the threshold.
        lo, hi = first * step, min((last + 1) * step, len(samples))
        active = np.flatnonzero(np.abs(samples[lo:hi]) > THRESHOLD) + lo
        result.append((active[0] / rate, (active[-1] + 1) / rate))
    return result


def first_loud(samples, start=0):
    return start + int(np.argmax(np.abs(samples[start:]) > ANCHOR))


def likeness(heard, rate, onset, reference, ref_rate):
    """How well a heard sound matches a cue: the best normalised correlation of the two
    waveforms at the cue's rate, over shifts of up to 30 ms around their first loud samples."""
    ref_start = first_loud(reference)
    ref = reference[ref_start:ref_start + int(0.25 * ref_rate)]
    start = first_loud(heard, int(onset * rate))
    reach = int(0.03 * ref_rate)
    # The recording at the cue's rate, from `reach` samples early to `reach` samples late.
    times = start + np.arange(-reach, len(ref) + reach) * rate / ref_rate
    window = np.interp(times, np.arange(len(heard)), heard, left=0.0, right=0.0)
    dots = np.correlate(window, ref, "valid")
    norms = np.sqrt(np.convolve(window ** 2, np.ones(len(ref)), "valid")) * np.linalg.norm(ref)
    return float(np.max(np.where(norms > 0, dots / np.maximum(norms, 1e-12), -1.0)))


def line_up(heard, onset, reference):
    """A cue recorded at its own rate, lined up sample for sample with its file: the stretch
    of the recording under the whole cue, the cue scaled to the recording's level, and where
    the stretch begins (s). Only for the 44.1 kHz cues, which the sink passes unresampled."""
    reach, span = int(0.03 * RATE), int(0.3 * RATE)
    padded = np.concatenate([np.zeros(reach), heard, np.zeros(len(reference) + reach)])
    start = int(onset * RATE)  # in padded: `reach` samples before the onset
    shift = int(np.argmax(np.correlate(padded[start:start + 2 * reach + span],
                                       reference[:span], "valid"))) - reach
    stretch = padded[reach + start + shift:reach + start + shift + len(reference)]
    head = slice(0, span)
    gain = np.dot(stretch[head], reference[head]) / np.dot(reference[head], reference[head])
    return stretch, gain * reference, (start + shift) / RATE


def followed(heard, onset, reference):
    """From when to when (s) the recording is the cue sample for sample: a cue heard from its
    start to its end is followed for the whole length of its file."""
    stretch, scaled, begins = line_up(heard, onset, reference)
    step = int(RATE * FRAME)
    frames = len(reference) // step

    def levels(samples):
        return np.sqrt((samples[:frames * step].reshape(frames, step) ** 2).mean(axis=1))

    # The sink does not pass samples on bit for bit: a frame follows the cue when what is left
    # after taking the cue away is small beside the cue (a cue gone leaves all of it).
    following = levels(stretch - scaled) <= 0.3 * levels(scaled) + 0.005
    first = int(np.argmax(following))
    off = np.flatnonzero(~following[first:])
    last = first + off[0] if len(off) else frames
    return begins + first * FRAME, begins + last * FRAME


def correlation(a, b):
    norm = np.linalg.norm(a) * np.linalg.norm(b)
    return float(np.dot(a, b) / norm) if norm else 0.0


def watch_clock(program, clock, started, until, timeout):
    """Follows the clock's descriptions; {(seconds left, colour): first seen, s after started}."""
    seen = {}
    deadline = started + timeout
    while time.monotonic() < deadline:
        names = program.clock_names(clock)
        now = time.monotonic() - started
        if all(role != "count" for role, _, _ in names.values()):
            left = names["minutes"][1] * 60 + names["tens"][1] * 10 + names["units"][1]
            colours = {colour for _, _, colour in names.values()}
            state = (left, colours.pop() if len(colours) == 1 else "mixed")
            seen.setdefault(state, now)
            if state == until:
                return seen
        time.sleep(0.03)
    raise AssertionError(f"the clock never showed {until}; seen: {seen}")


def sleep_until(moment):
    time.sleep(max(0.0, moment - time.monotonic()))


class CuesThroughASoundServer(SessionTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        folder = os.environ["ORVEX_SOUNDS"]
        cls.cues = {cue: read_wav(os.path.join(folder, f"cue-{cue}.wav")) for cue in NAMES}
        # How long the sound detector hears each file: from its first sound's onset to its
        # last sound's end.
        cls.heard_length = {}
        for cue, wav in cls.cues.items():
            heard = sounds_in(*wav)
            if len(heard) != 1:
                raise AssertionError(f"cue {cue} has a pause longer than MERGE_GAP: {heard}")
            cls.heard_length[cue] = heard[0][1] - heard[0][0]

    def open_timer(self, **program):
        """Starts the program (start_program's arguments) and switches to the timer."""
        s = self.session
        started = s.start_program(**program)
        s.switch_to(TIMER_TITLE)
        clock = started.clock()
        return started, clock

    def press(self, button):
        self.session.click_twips(TIMER_TITLE, button)
        return time.monotonic()

    def press_start(self):
        return self.press(TIMER_START)

    def start_recording(self, server, name):
        path = os.path.join(self.session.tmp, name)
        # Start once the recorder has handed out a good stretch of silence.
        return path, server.recording(path, 0.3)

    def record_count(self, server, name):
        """START! and a recording of the count it runs: (path, START! pressed, recorder stopped)."""
        path, recorder = self.start_recording(server, name)
        started = self.press_start()
        sleep_until(started + 7.5)
        server.stop(recorder)
        return path, started, time.monotonic()

    def wait_for_red_230(self, program, clock):
        wait_for(lambda: program.clock_names(clock) ==
                 {"minutes": ("minutes", 2, "red"), "tens": ("tens", 3, "red"),
                  "units": ("units", 0, "red")}, 3, what="a red 2:30 after Reset")

    # ---- what was heard

    def assert_cues(self, samples, sounds, expected):
        """Each sound is the cue expected in its place, judged against all eight files."""
        for number, ((onset, _), cue) in enumerate(zip(sounds, expected)):
            with self.subTest(sound=number, cue=NAMES[cue]):
                scores = {NAMES[other]: round(likeness(samples, RATE, onset, *wav), 3)
                          for other, wav in self.cues.items()}
                self.assertGreater(scores[NAMES[cue]], 0.8, scores)
                self.assertEqual(max(scores, key=scores.get), NAMES[cue], scores)

    def assert_whole(self, sounds, expected):
        """Each sound lasts as long as its file: none was cut short."""
        for number, ((onset, end), cue) in enumerate(zip(sounds, expected)):
            with self.subTest(sound=number, cue=NAMES[cue]):
                self.assertAlmostEqual(end - onset, self.heard_length[cue], delta=LENGTH)

    def assert_a_second_apart(self, sounds):
        """Cues of consecutive ticks each in their own second: the ticks are a second apart on
        the clock's schedule, and each cue comes at its tick or up to LATE after it. Judged
        from the first cue, itself up to LATE after its tick."""
        for number, (onset, _) in enumerate(sounds[1:], start=1):
            with self.subTest(sounds=(0, number)):
                self.assertAlmostEqual(onset - sounds[0][0], number, delta=LATE)

    def assert_apart(self, samples, sounds):
        """No two cues sound together: silence between each sound and the next."""
        for number, ((_, end), (following, _)) in enumerate(zip(sounds, sounds[1:]), start=1):
            with self.subTest(between=(number - 1, number)):
                gap = samples[int(end * RATE) + 1:int(following * RATE) - 1]
                self.assertGreater(len(gap), 0.15 * RATE)
                self.assertLess(float(np.sqrt(np.mean(gap ** 2))), THRESHOLD / 3)

    def assert_count_heard(self, path, started, stopped):
        """The six cues of a count, each in its own second, whole, with silence between them."""
        samples = read_recording(path)
        sounds = sounds_in(samples, RATE)
        self.assertEqual(len(sounds), len(COUNT), f"sounds heard (onset, end): {sounds}")
        # The recording's end (when the recorder was stopped) places it in time. Each cue on
        # its own, not only from the one before: the n-th at its tick n seconds after START!,
        # or up to LATE after it (with 50 ms for the test's own reading of when it pressed and
        # stopped), never before its tick nor in the next one.
        recording_began = stopped - len(samples) / RATE - started
        for number, (onset, _) in enumerate(sounds, start=1):
            heard = recording_began + onset
            with self.subTest(cue=number):
                self.assertTrue(number - 0.25 <= heard <= number + LATE + 0.05,
                                f"cue {number} {heard:.3f} s after START!")
        self.assert_a_second_apart(sounds)
        self.assert_whole(sounds, COUNT)
        self.assert_apart(samples, sounds)
        self.assert_cues(samples, sounds, COUNT)

    # ---- the program's state

    def assert_clock_keeps_time(self, program, clock, started):
        """Green 2:30 about 6 s after START!, 2:28 about 8 s after, and nothing green before."""
        seen = watch_clock(program, clock, started, (148, "green"), 12)
        self.assertFalse(any(colour == "green" and at < 5.6 for (_, colour), at in seen.items()),
                         seen)
        self.assertAlmostEqual(seen[(150, "green")], 6.0, delta=0.5, msg=seen)
        self.assertAlmostEqual(seen[(148, "green")], 8.0, delta=0.5, msg=seen)
        shown, _ = read_clock(self.session.screenshot(), self.session.origin(TIMER_TITLE))
        if program.clock_names(clock)["units"][1] == 8:
            self.assertEqual(shown, {"minutes": (2, "green"), "tens": (2, "green"),
                                     "units": (8, "green")})

    def assert_still_answers(self, program):
        """Still running, and still doing what its buttons say: Reset brings back a red 2:30."""
        self.assertTrue(program.alive(), self.session.program_output())
        clock = program.clock()
        self.press(TIMER_RESET)
        self.wait_for_red_230(program, clock)
        shown, _ = read_clock(self.session.screenshot(), self.session.origin(TIMER_TITLE))
        self.assertEqual(shown, {"minutes": (2, "red"), "tens": (3, "red"), "units": (0, "red")})
        self.assertTrue(program.alive())

    def assert_quiet_and_alive(self, program):
        """Sound or none, the program goes on and prints nothing."""
        self.assertTrue(program.alive())
        self.assertEqual(self.session.program_output(), "")

    # ---- the tests

    def test_six_cues_one_second_apart(self):
        server = SoundServer(self.session)
        program, _ = self.open_timer()
        self.assert_count_heard(*self.record_count(server, "count.raw"))
        if not MULTIMEDIA_PLAYER:
            self.assert_mixers_see_the_program(program)
        self.assert_quiet_and_alive(program)

    @unittest.skipIf(SoundServer is not PipeWireServer, "PipeWire's graph cycles")
    def test_count_in_the_longest_cycles(self):
        """PipeWire's graph in its longest cycles (2048 samples, 46 ms), as a desktop set to
        save power runs it: a stream that has run dry has read on by up to a cycle past what it
        was given last, and still every cue is heard from its first sample."""
        server = SoundServer(self.session, cycle=2048)
        program, _ = self.open_timer()
        self.assert_count_heard(*self.record_count(server, "long-cycles.raw"))
        self.assert_quiet_and_alive(program)

    def streams_of(self, program):
        """The program's streams at the sound server, as `pactl list sink-inputs` tells them."""
        listed = self.session.run(["pactl", "list", "sink-inputs"]).stdout
        return [stream for stream in listed.split("Sink Input #")
                if f'application.process.id = "{program.process.pid}"' in stream]

    def wait_for_the_stream(self, program):
        """Until the program's lasting stream is back at a server that has just started. The
        player tries again each second, also when the server drops a stream it made too early;
        the wait is a bound for a busy machine, not a figure: what counts is that the stream
        comes back, and the count it then plays."""
        wait_for(lambda: self.streams_of(program), 30, what="the program's stream at the server")

    def assert_mixers_see_the_program(self, program):
        """One stream of the program's, under the desktop entry's id and icon and with no role
        (so not with the system sounds' volume), after the count: paused on PulseAudio's server,
        left to run dry on PipeWire's (where a cue started from a pause came late)."""
        with open(DESKTOP_ENTRY) as entry:
            icon = next(line[5:].strip() for line in entry if line.startswith("Icon="))
        app_id = os.path.basename(DESKTOP_ENTRY)[:-len(".desktop")]
        between_cues = "Corked: no" if SoundServer is PipeWireServer else "Corked: yes"

        def ours():
            return self.streams_of(program)

        streams = wait_for(lambda: [s for s in ours() if between_cues in s], 5,
                           what="the program's stream, as it is between cues")
        self.assertEqual(len(ours()), 1, ours())
        stream = streams[0]
        self.assertIn('application.name = "Orvex companion"', stream)
        self.assertIn(f'application.id = "{app_id}"', stream)
        self.assertIn(f'application.icon_name = "{icon}"', stream)
        self.assertNotIn("media.role", stream)

    def test_cues_of_the_match_end(self):
        """106 and 107 (the 44.1 kHz stereo cues), the last five seconds, a Reset during 106 and
        one during 105 that both let the cue play to its end, and a START! right after 0:00
        whose first cue cuts 107 off. The probe starts the first match with 31 seconds left
        and the second with 6."""
        server = SoundServer(self.session)
        program, clock = self.open_timer(program=os.environ["ORVEX_PROBE"], args=("31", "6"))
        path, recorder = self.start_recording(server, "match-end.raw")
        started = self.press_start()
        # The count, the match from "0:31", and on its first tick 0:30 with 106: Reset in it.
        thirty = started + watch_clock(program, clock, started, (30, "orange"), 12)[(30, "orange")]
        sleep_until(thirty + 0.4)
        self.press(TIMER_RESET)
        self.wait_for_red_230(program, clock)
        sleep_until(thirty + 2.2)
        # The count again, the match from "0:06", 0:05 to 0:01 with 105 to 101, 0:00 with 107;
        # START! at once, so that the new count's first cue comes about a second into 107.
        second = self.press_start()
        watch_clock(program, clock, second, (0, "red"), 16)
        again = self.press_start()
        sleep_until(again + 1.5)
        self.press(TIMER_RESET)
        sleep_until(again + 2.8)
        server.stop(recorder)

        samples = read_recording(path)
        sounds = sounds_in(samples, RATE)
        # The cut-off 107 runs straight into the 105 that cut it: one sound.
        expected = COUNT + [106] + COUNT + LAST_FIVE + [107]
        self.assertEqual(len(sounds), len(expected), f"sounds heard (onset, end): {sounds}")
        self.assert_cues(samples, sounds, expected)
        self.assert_a_second_apart(sounds[:7])
        self.assert_a_second_apart(sounds[7:])
        self.assert_whole(sounds[:-1], expected[:-1])
        self.assert_apart(samples, sounds)
        # 106 sample for sample to its end, though Reset came 0.4 s into it.
        onset_106 = sounds[6][0]
        begins, ends = followed(samples, onset_106, self.cues[106][0])
        self.assertLess(begins - onset_106, 0.03)
        self.assertGreater(ends - begins, 1.70)

        # 107 until a second or so into it, then at once the new count's 105, whole, and
        # nothing more of 107.
        onset_107, end = sounds[-1]
        ending = self.cues[107][0]
        begins, cut = followed(samples, onset_107, ending)
        self.assertLess(begins - onset_107, 0.03)
        # About a second in: the count's first cue, not START! itself, cuts it. On a busy
        # machine 107 may reach the server a few tenths of a second after its tick while the
        # count keeps its time, so the cut may come that much earlier in 107.
        self.assertTrue(0.5 <= cut - begins <= 1.7, f"107 cut off {cut - begins:.3f} s in")
        # The next cue from the frame after the one in which 107 stopped.
        after_cut = samples[int((cut + FRAME) * RATE):]
        following = cut + FRAME + int(np.argmax(np.abs(after_cut) > THRESHOLD)) / RATE
        self.assertLess(following - cut, 0.05, "a gap between 107 and the cue that cut it")
        self.assert_cues(samples, [(following, end)], [105])
        self.assertAlmostEqual(end - following, self.heard_length[105], delta=LENGTH)
        # From the first sample of the cue that cut it, in every 50 ms: the two never sound
        # together.
        stretch, scaled, begins = line_up(samples, onset_107, ending)
        for start in np.arange(following, cut + 0.5, 0.05):
            under = slice(int((start - begins) * RATE), int((start + 0.05 - begins) * RATE))
            self.assertLess(abs(correlation(stretch[under], scaled[under])), 0.3,
                            f"107 still sounds {start - following:.2f} s into the cue that cut it")
        self.assert_quiet_and_alive(program)

    @unittest.skipIf(SoundServer is PipeWireServer, "no server at all: the PulseAudio run has it")
    def test_clock_keeps_time_without_a_sound_server(self):
        program, clock = self.open_timer()
        started = self.press_start()
        self.assert_clock_keeps_time(program, clock, started)
        self.assert_still_answers(program)
        self.assert_quiet_and_alive(program)

    def test_cues_due_while_the_server_is_held_are_never_heard(self):
        """The server stopped from 2.6 s to 5.2 s after START!, between the count's second cue
        and its last: the three cues due meanwhile are not played once it runs again (they
        would be seconds late), and the last is heard."""
        server = SoundServer(self.session)
        program, _ = self.open_timer()
        path, recorder = self.start_recording(server, "held-server.raw")
        started = self.press_start()
        sleep_until(started + 2.6)
        server.hold(2.6)
        sleep_until(started + 7.5)
        server.stop(recorder)
        samples = read_recording(path)
        # The recording lacks the time the server was held: the order of the sounds tells.
        sounds = sounds_in(samples, RATE)
        expected = [COUNT[0], COUNT[1], COUNT[-1]]
        self.assertEqual(len(sounds), len(expected), f"sounds heard (onset, end): {sounds}")
        self.assert_cues(samples, sounds, expected)
        self.assert_whole(sounds, expected)
        self.assert_quiet_and_alive(program)

    @unittest.skipIf(MULTIMEDIA_PLAYER, "the player finds the sound server once")
    def test_sound_comes_back_after_the_server_restarts(self):
        server = SoundServer(self.session)
        program, clock = self.open_timer()
        path, _ = self.start_recording(server, "before-kill.raw")
        started = self.press_start()
        sleep_until(started + 2.5)
        server.kill(tidy=False)
        killed = time.monotonic()
        # The program was playing through the server until then.
        heard = sounds_in(read_recording(path), RATE)
        self.assertGreaterEqual(len(heard), 1, "no cue reached the server before it went away")
        self.assert_clock_keeps_time(program, clock, started)
        self.assert_still_answers(program)
        # The same server again, five seconds after it went away; a new count is heard whole.
        sleep_until(killed + 5.0)
        server.start()
        self.wait_for_the_stream(program)
        self.press(TIMER_RESET)
        self.assert_count_heard(*self.record_count(server, "after-restart.raw"))
        self.assert_quiet_and_alive(program)

    @unittest.skipIf(MULTIMEDIA_PLAYER, "the player finds the sound server once")
    def test_sound_server_that_starts_after_the_program(self):
        begun = time.monotonic()
        program, _ = self.open_timer()
        # A count with nowhere to play its cues, then the server, three seconds in.
        self.press_start()
        sleep_until(begun + 3.0)
        server = SoundServer(self.session)
        self.wait_for_the_stream(program)
        self.press(TIMER_RESET)
        # A cue of that count that reached the server plays to its end after Reset (the
        # count's longest lasts 0.8 s): the recording of the new count starts after it.
        time.sleep(1.0)
        self.assert_count_heard(*self.record_count(server, "late-server.raw"))
        self.assert_quiet_and_alive(program)


if __name__ == "__main__":
    run_tests(needs=SoundServer.PROGRAMS + ("parec", "pacat", "pactl"),
              modules=(("numpy", "python3-numpy"),))
