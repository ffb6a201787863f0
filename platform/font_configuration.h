// Reading the system's font configuration ahead of the first font the windows ask for.
#pragma once

namespace fontConfiguration {

// Starts reading the system's font configuration (its rules and its list of fonts) on a thread
// of its own, where the system has such a configuration to read; elsewhere does nothing.
void startReading();
// Returns once what startReading() began is done (at once if it began nothing).
void waitUntilRead();

} // namespace fontConfiguration
