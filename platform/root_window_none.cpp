// Where the program is on no X server: no root window announces anything.
#include "platform/root_window.h"

namespace rootWindow {

QByteArray announcedAccessibilityBus() {
    return {};
}

} // namespace rootWindow
