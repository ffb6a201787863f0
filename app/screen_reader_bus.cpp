// Checking that a D-Bus bus answers before Qt's screen-reader bridge connects to it.
#include "app/screen_reader_bus.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include <QByteArray>
#include <QByteArrayList>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#ifdef COMPANION_X11
#include <xcb/xcb.h>
#endif

namespace screenReaderBus {
namespace {

// A healthy bus answers within a millisecond or so; this leaves room for a busy machine.
constexpr int AnswerWaitMs = 1000;

// An address that no bus listens at, refused at once without a connection being tried.
constexpr char NoBus[] = "disabled:";

enum class Bus { Answers, Silent, NotAsked };

// A value of a bus address, with its %XX escapes undone.
QByteArray unescaped(const QByteArray &value) {
    return QByteArray::fromPercentEncoding(value);
}

// The socket address of one entry of a bus address ("unix:path=/run/user/1000/bus",
// "unix:abstract=/tmp/dbus-x,guid=..."); false for any other transport.
bool socketAddress(const QByteArray &entry, sockaddr_un &address, socklen_t &length) {
    if (!entry.startsWith("unix:"))
        return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    for (const QByteArray &pair : entry.mid(5).split(',')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = pair.left(equals);
        const QByteArray value = unescaped(pair.mid(equals + 1));
        const bool abstract = key == "abstract";
        if ((key != "path" && !abstract) || value.isEmpty() ||
            value.size() + 1 > qsizetype(sizeof address.sun_path))
            continue;
        // An abstract name starts with a NUL byte in place of a path.
        std::memcpy(address.sun_path + (abstract ? 1 : 0), value.constData(), value.size());
        length = socklen_t(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + value.size() +
                           (abstract ? 0 : 1));
        return true;
    }
    return false;
}

// Waits for the socket until the deadline; false when the time ran out.
bool waitFor(int socket, short events, const QDeadlineTimer &deadline) {
    pollfd watched{socket, events, 0};
    for (;;) {
        const int result = poll(&watched, 1, int(deadline.remainingTime()));
        if (result > 0)
            return true;
        if (result == 0 || errno != EINTR)
            return false;
    }
}

// Connects to one bus socket and asks to authenticate with no mechanism named, to which a bus
// answers at once with the mechanisms it offers. A socket that cannot be reached is not silent:
// the bus library gives up on it at once and tries the next address. One whose queue of
// connections is full is: the bus library would wait for it.
Bus ask(const sockaddr_un &address, socklen_t length, const QDeadlineTimer &deadline) {
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0)
        return Bus::NotAsked;
    Bus bus = Bus::NotAsked;
    if (connect(s, reinterpret_cast<const sockaddr *>(&address), length) == 0) {
        static const char Greeting[] = "\0AUTH\r\n";
        if (send(s, Greeting, sizeof Greeting - 1, MSG_NOSIGNAL) < 0)
            bus = Bus::NotAsked;
        else // an answer, or the bus closing the connection at once
            bus = waitFor(s, POLLIN, deadline) ? Bus::Answers : Bus::Silent;
    } else if (errno == EAGAIN || errno == EINPROGRESS) {
        bus = Bus::Silent;
    }
    close(s);
    return bus;
}

// The first entry of the address that can be reached decides, as it does for the bus library.
Bus check(const QByteArray &busAddress) {
    const QDeadlineTimer deadline(AnswerWaitMs);
    for (const QByteArray &entry : busAddress.split(';')) {
        sockaddr_un address;
        socklen_t length = 0;
        if (!socketAddress(entry.trimmed(), address, length))
            continue;
        const Bus bus = ask(address, length, deadline);
        if (bus != Bus::NotAsked)
            return bus;
    }
    return Bus::NotAsked;
}

#ifdef COMPANION_X11
// The accessibility bus the desktop announces on the first screen's root window, if any.
QByteArray announcedBus(xcb_connection_t *connection) {
    static const char Name[] = "AT_SPI_BUS";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, true, sizeof Name - 1, Name), nullptr);
    QByteArray address;
    if (atom && atom->atom != XCB_ATOM_NONE) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_get_property_reply_t *property = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, false, root, atom->atom, XCB_ATOM_STRING, 0, 128),
            nullptr);
        if (property && property->format == 8)
            address = QByteArray(static_cast<const char *>(xcb_get_property_value(property)),
                                 xcb_get_property_value_length(property));
        std::free(property);
    }
    std::free(atom);
    return address;
}

#endif

} // namespace

void leaveOutIfSilent() {
    // The bridge takes the accessibility bus named here, else asks the session bus for one.
    const QByteArray accessibility = qgetenv("AT_SPI_BUS_ADDRESS");
    const QByteArray bus =
        accessibility.isEmpty() ? qgetenv("DBUS_SESSION_BUS_ADDRESS") : accessibility;
    if (bus.isEmpty() || check(bus) != Bus::Silent)
        return;
    // With no accessibility bus named and a session bus that refuses at once, the bridge gives
    // up without a word. Nothing else in the program uses the session bus.
    qunsetenv("AT_SPI_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", NoBus);
}

void leaveOutIfAnnouncedBusSilent() {
#ifdef COMPANION_X11
    // The announced bus is only looked for when no bus is named and the session bus works.
    if (qEnvironmentVariableIsSet("AT_SPI_BUS_ADDRESS") ||
        qgetenv("DBUS_SESSION_BUS_ADDRESS") == NoBus)
        return;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    const QByteArray bus = announcedBus(x11->connection());
    if (bus.isEmpty() || check(bus) != Bus::Silent)
        return;
    // The bridge asks for its connection by this name, and is handed the one already made.
    QDBusConnection::connectToBus(QString::fromLatin1(NoBus), QStringLiteral("a11y"));
#endif
}

} // namespace screenReaderBus

#else

// Elsewhere screen readers do not reach the program through D-Bus: nothing to check.
namespace screenReaderBus {
void leaveOutIfSilent() {}
void leaveOutIfAnnouncedBusSilent() {}
} // namespace screenReaderBus

#endif
