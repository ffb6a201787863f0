// Where the program has no clipboard code of its own: Qt hands the clipboard on.
#include "platform/clipboard_manager.h"

namespace clipboardManager {

// Without the program's own X11 code, Qt hands the clipboard on as the system does (it stays
// after the program on Windows and macOS): nothing is cleared here.
void handOver(int) {}

} // namespace clipboardManager
