"""A misbehaving X client: it takes the clipboard back at once whenever it loses it, and every
20 ms besides, and never answers a request for its contents, so whoever asks it for the
clipboard's text waits until giving up.

Run it as a program on the display in DISPLAY; it prints its window id once it owns the
clipboard and goes on until it is ended."""

import select
import sys
import time

from Xlib import X, display

PERIOD = 0.02


def main():
    d = display.Display()
    window = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    clipboard = d.intern_atom("CLIPBOARD")

    def grab():
        window.set_selection_owner(clipboard, X.CurrentTime)
        d.flush()

    grab()
    d.sync()
    print(window.id, flush=True)
    next_grab = time.monotonic() + PERIOD
    while True:
        # Requests for the contents are read and dropped, unanswered.
        while d.pending_events():
            if d.next_event().type == X.SelectionClear:
                grab()
        wait = next_grab - time.monotonic()
        if wait > 0:
            select.select([d], [], [], wait)
            continue
        grab()
        next_grab = max(next_grab + PERIOD, time.monotonic())


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
