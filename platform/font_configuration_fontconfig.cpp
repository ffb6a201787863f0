// The font configuration read through fontconfig, the library Qt's font database asks.
#include "platform/font_configuration.h"

#include <fontconfig/fontconfig.h>
#include <thread>

namespace fontConfiguration {

namespace {

// The reader, started and waited for on the user-interface thread; if nothing waited for it,
// its destructor does at the program's end.
std::jthread reader;

} // namespace

void startReading() {
    if (!reader.joinable())
        reader = std::jthread([] { FcInit(); });
}

void waitUntilRead() {
    if (reader.joinable())
        reader.join();
}

} // namespace fontConfiguration
