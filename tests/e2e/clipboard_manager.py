"""A working clipboard manager, as desktops run one: asked to save the clipboard (SAVE_TARGETS
on the CLIPBOARD_MANAGER selection, as a program that holds the clipboard asks as it ends), it
reads the clipboard's text from its holder, takes the clipboard over with that text, and says
it is done.

Run it as a program on the display in DISPLAY; it prints its window id once it is the manager
and goes on until it is ended."""

import sys

from Xlib import X, Xatom, display, protocol


def main():
    d = display.Display()
    window = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    manager, clipboard = d.intern_atom("CLIPBOARD_MANAGER"), d.intern_atom("CLIPBOARD")
    utf8, targets = d.intern_atom("UTF8_STRING"), d.intern_atom("TARGETS")
    kept = d.intern_atom("E2E_KEPT")
    window.set_selection_owner(manager, X.CurrentTime)
    d.sync()
    print(window.id, flush=True)
    text, saving = None, None  # what it keeps; the save request it is answering
    while True:
        event = d.next_event()
        if event.type == X.SelectionRequest and event.selection == manager:
            saving = event
            window.convert_selection(clipboard, utf8, kept, X.CurrentTime)
            d.flush()
        elif event.type == X.SelectionNotify and saving is not None:
            if event.property != X.NONE:
                reply = window.get_full_property(kept, X.AnyPropertyType)
                text = bytes(reply.value) if reply else None
                window.set_selection_owner(clipboard, X.CurrentTime)
            saving.requestor.send_event(protocol.event.SelectionNotify(
                time=saving.time, requestor=saving.requestor, selection=manager,
                target=saving.target, property=saving.property))
            d.flush()
            saving = None
        elif event.type == X.SelectionRequest and event.selection == clipboard:
            prop = event.property if event.property != X.NONE else event.target
            if event.target == utf8 and text is not None:
                event.requestor.change_property(prop, utf8, 8, text)
            elif event.target == targets:
                event.requestor.change_property(prop, Xatom.ATOM, 32, [targets, utf8])
            else:
                prop = X.NONE
            event.requestor.send_event(protocol.event.SelectionNotify(
                time=event.time, requestor=event.requestor, selection=event.selection,
                target=event.target, property=prop))
            d.flush()


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
