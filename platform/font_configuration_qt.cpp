// Without fontconfig there is nothing to read ahead: Qt's font database asks the system for
// its fonts itself, the first time a font is wanted.
#include "platform/font_configuration.h"

namespace fontConfiguration {

void startReading() {}

void waitUntilRead() {}

} // namespace fontConfiguration
