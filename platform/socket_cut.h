// Ending a connection another thread waits on: its socket is shut, so that the wait returns at
// once with an error.
#pragma once

namespace platform {

void cutSocket(int socket);

} // namespace platform
