// Handing what the program holds on the clipboard to the desktop's clipboard manager as the
// program ends, without waiting long on it.
#pragma once

namespace paste {

// How long a clipboard manager has to take the clipboard's contents as the program ends: a
// working one takes them within a few milliseconds.
constexpr int HandOverWaitMs = 500;

// Call after the event loop, while the windows and the application object are still there.
// A program that holds the clipboard (the maker link's address) offers its contents to the
// desktop's clipboard manager, if there is one, so that they outlast the program; Qt does the
// same as the application object goes, but waits five seconds on a manager that never answers
// and then says so on standard error. This offers them first, runs the event loop (which hands
// the manager what it asks for) until the manager is done or HandOverWaitMs has passed, and
// then lets go of whatever the program still holds, the primary selection too, so that Qt has
// nothing left to offer.
void handOverClipboard();

} // namespace paste
