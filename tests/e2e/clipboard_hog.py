"""A misbehaving X client: it takes the clipboard back at once whenever it loses it, and every
20 ms besides, and never answers a request for its contents, so whoever asks it for the
clipboard's text waits until giving up.

Run it as a program on the display in DISPLAY; it prints its window id once it owns what it
was asked to own and goes on until it is ended. By default it holds the clipboard; each
--own NAME holds the selection NAME (CLIPBOARD, PRIMARY) instead, and --own NAME=TEXT makes it
a well-behaved holder of that one, which answers with TEXT and lets others take it; with
--answer-after SECONDS it answers that much later, as a busy program does."""

import argparse
import select
import sys
import time

from Xlib import X, Xatom, display, protocol

PERIOD = 0.02


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--own", action="append", default=[], metavar="NAME[=TEXT]")
    parser.add_argument("--answer-after", type=float, default=0.0, metavar="SECONDS")
    args = parser.parse_args()
    due = []  # (time, request) of the answers held back
    d = display.Display()
    window = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    utf8 = d.intern_atom("UTF8_STRING")
    targets = d.intern_atom("TARGETS")
    silent, answers = [], {}
    for own in args.own or ["CLIPBOARD"]:
        name, has_text, text = own.partition("=")
        atom = d.intern_atom(name)
        if has_text:
            answers[atom] = text.encode("utf-8")
        else:
            silent.append(atom)

    def grab(selections):
        for selection in selections:
            window.set_selection_owner(selection, X.CurrentTime)
        d.flush()

    def answer(request):
        text = answers.get(request.selection)
        prop = request.property if request.property != X.NONE else request.target
        if text is None:
            return  # requests to the silent ones are read and dropped, unanswered
        if request.target == utf8:
            request.requestor.change_property(prop, utf8, 8, text)
        elif request.target == targets:
            request.requestor.change_property(prop, Xatom.ATOM, 32, [targets, utf8])
        else:
            prop = X.NONE
        request.requestor.send_event(protocol.event.SelectionNotify(
            time=request.time, requestor=request.requestor, selection=request.selection,
            target=request.target, property=prop))
        d.flush()

    grab(silent + list(answers))
    d.sync()
    print(window.id, flush=True)
    next_grab = time.monotonic() + PERIOD
    while True:
        while d.pending_events():
            event = d.next_event()
            if event.type == X.SelectionClear and event.atom in silent:
                grab([event.atom])
            elif event.type == X.SelectionRequest:
                due.append((time.monotonic() + args.answer_after, event))
        while due and due[0][0] <= time.monotonic():
            answer(due.pop(0)[1])
        wait = min([next_grab] + [when for when, _ in due[:1]]) - time.monotonic()
        if wait > 0:
            select.select([d], [], [], wait)
            continue
        grab(silent)
        next_grab = max(next_grab + PERIOD, time.monotonic())


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
