// The bus check where screen readers do not reach the program through D-Bus: it does nothing.
#include "platform/screen_reader_bus.h"

// Elsewhere screen readers do not reach the program through D-Bus: nothing to check.
namespace screenReaderBus {
void startCheck() {}
void checkAnnouncedBus() {}
QString leaveOutUnlessAnswered() {
    return {};
}
} // namespace screenReaderBus
