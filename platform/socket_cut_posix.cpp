// Ending a connection another thread waits on, on POSIX systems.
#include "platform/socket_cut.h"

#include <sys/socket.h>

namespace platform {

void cutSocket(int socket) {
    if (socket >= 0)
        ::shutdown(socket, SHUT_RDWR);
}

} // namespace platform
