// Checking the buses that Qt's screen-reader bridge will use, before the bridge waits on them.
#include "platform/bus_round_trip.h"
#include "platform/root_window.h"
#include "platform/screen_reader_bus.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <vector>

namespace screenReaderBus {
namespace {

using busRoundTrip::Answer;

// A healthy bus answers each step within a millisecond or so; the whole check, a dozen steps,
// is given this long from its start, which leaves room for a busy machine and still shows the
// window well within a second and a half.
constexpr int CheckMs = 750;

// An address that no bus listens at, refused at once without a connection being tried.
constexpr char NoBus[] = "disabled:";

// What one part of the check found: nothing amiss, or the bus that did not answer.
using Finding = std::optional<QString>;

QDeadlineTimer deadline;
std::vector<std::future<Finding>> checks;

// Runs one part of the check on a thread of its own, which ends by the deadline and is never
// waited for beyond it.
template <typename Work> void start(Work work) {
    std::promise<Finding> promise;
    checks.push_back(promise.get_future());
    std::thread([work, promise = std::move(promise)]() mutable {
        promise.set_value(work());
    }).detach();
}

QString accessibilityBus(const QByteArray &address) {
    return QStringLiteral("the accessibility bus at %1").arg(QString::fromLocal8Bit(address));
}

// A bus that the bridge connects to: answered twice, by two connections one after the other,
// since the bridge's own connection comes after this check's.
Finding checkBus(const QByteArray &address, const QString &name, const QDeadlineTimer &deadline) {
    for (int connection = 0; connection < 2; ++connection)
        if (busRoundTrip::roundTrip(address, deadline) == Answer::Silent)
            return name;
    return std::nullopt;
}

// The session bus, and on it the accessibility bus launcher and the bus it hands out, asked
// what the bridge asks them, in the same order.
Finding checkSession(const QByteArray &session, bool alwaysOn, const QDeadlineTimer &deadline) {
    const QString sessionBus = QStringLiteral("the session bus");
    const QString launcher = QStringLiteral("the accessibility bus launcher");
    busRoundTrip::Connection bus(deadline);
    switch (bus.connect(session)) {
    case Answer::Refused: // the bridge gives up at once
        return std::nullopt;
    case Answer::Silent:
        return sessionBus;
    case Answer::Answered:
        break;
    }
    if (checkBus(session, sessionBus, deadline))
        return sessionBus;
    const busRoundTrip::Reply owner =
        bus.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                 "NameHasOwner", {"org.a11y.Bus"});
    if (owner.answer == Answer::Silent)
        return sessionBus;
    if (owner.value != "true")
        return std::nullopt; // no launcher: the bridge waits for one without blocking
    bool enabled = alwaysOn;
    for (const char *property : {"ScreenReaderEnabled", "IsEnabled"}) {
        const busRoundTrip::Reply reply =
            bus.call("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get",
                     {"org.a11y.Status", property});
        if (reply.answer == Answer::Silent)
            return launcher;
        enabled = enabled || reply.value == "true";
    }
    if (!enabled)
        return std::nullopt; // the bridge stays off and connects to nothing more
    const busRoundTrip::Reply address =
        bus.call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    if (address.answer == Answer::Silent)
        return launcher;
    if (address.error || address.value.isEmpty())
        return std::nullopt;
    return checkBus(address.value, accessibilityBus(address.value), deadline);
}

} // namespace

void startCheck() {
    deadline = QDeadlineTimer(CheckMs);
    // Read here, before any thread runs, as the bridge reads them.
    const QByteArray accessibility = qgetenv("AT_SPI_BUS_ADDRESS");
    const QByteArray session = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const bool alwaysOn = qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    if (!accessibility.isEmpty()) {
        // The bridge takes the bus named here and nothing else.
        start([accessibility, until = deadline] {
            return checkBus(accessibility, accessibilityBus(accessibility), until);
        });
    } else if (!session.isEmpty()) {
        start([session, alwaysOn, until = deadline] {
            return checkSession(session, alwaysOn, until);
        });
    }
}

void checkAnnouncedBus() {
    // The announced bus is only looked for when no bus is named.
    if (!qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS") ||
        qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QByteArray bus = rootWindow::announcedAccessibilityBus();
    if (!bus.isEmpty())
        start([bus, until = deadline] { return checkBus(bus, accessibilityBus(bus), until); });
}

QString leaveOutUnlessAnswered() {
    Finding finding;
    bool late = false;
    for (std::future<Finding> &check : checks) {
        // The check's own waits end by the deadline; a little more covers the thread's ending.
        if (check.wait_until(deadline.deadline<std::chrono::steady_clock>() +
                             std::chrono::milliseconds(100)) == std::future_status::ready) {
            if (const Finding found = check.get(); found && !finding)
                finding = found;
        } else {
            late = true;
        }
    }
    checks.clear();
    if (!finding && !late)
        return {};
    // The bridge asks for its connections by these names, and is handed the closed ones.
    QDBusConnection::connectToBus(QString::fromLatin1(NoBus),
                                  QStringLiteral("qt_default_session_bus"));
    QDBusConnection::connectToBus(QString::fromLatin1(NoBus), QStringLiteral("a11y"));
    return QStringLiteral("%1 did not answer in time, so screen readers cannot follow the "
                          "program in this run.")
        .arg(finding ? *finding : QStringLiteral("a bus of the desktop's"));
}

} // namespace screenReaderBus
