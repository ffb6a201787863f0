"""A misbehaving drag source: it drags text over a window and drops it there through the X
drag-and-drop protocol (XDND), then never answers the request for what it dropped, so a
program that reads the drop waits until giving up.

Run it as a program on the display in DISPLAY with the target window's id and a point of the
root window inside it; it prints "dropped" once it has dropped, and goes on until it is ended."""

import argparse
import select
import sys
import time

from Xlib import X, display, protocol


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("window", type=lambda v: int(v, 0))
    parser.add_argument("x", type=int)
    parser.add_argument("y", type=int)
    args = parser.parse_args()
    d = display.Display()
    atom = d.intern_atom
    source = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    source.set_selection_owner(atom("XdndSelection"), X.CurrentTime)
    target = d.create_resource_object("window", args.window)
    types = [atom("text/plain;charset=utf-8"), atom("UTF8_STRING"), atom("text/plain")]

    def send(name, data):
        event = protocol.event.ClientMessage(window=target, client_type=atom(name),
                                             data=(32, data + [0] * (5 - len(data))))
        target.send_event(event, event_mask=X.NoEventMask)
        d.flush()

    def wait_status(seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while d.pending_events():
                event = d.next_event()
                if event.type == X.ClientMessage and event.client_type == atom("XdndStatus"):
                    return
            select.select([d], [], [], 0.05)

    send("XdndEnter", [source.id, 5 << 24] + types)
    for step in range(3):
        send("XdndPosition", [source.id, 0, ((args.x + step) << 16) | args.y, X.CurrentTime,
                              atom("XdndActionCopy")])
        wait_status(1.0)
    send("XdndDrop", [source.id, 0, X.CurrentTime])
    print("dropped", flush=True)
    while True:
        # Requests for the dropped text are read and dropped, unanswered.
        while d.pending_events():
            d.next_event()
        select.select([d], [], [], 0.5)


if __name__ == "__main__":
    sys.exit(main())
