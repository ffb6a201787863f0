// Talking to a D-Bus bus with a deadline: the connection, the login, a call and its reply.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>

struct DBusConnection;

namespace busRoundTrip {

// How a bus met a request.
enum class Answer {
    // It answered in full.
    Answered,
    // It could not be reached, refused, hung up or said something that is not D-Bus: the bus
    // library gives up at once on such a bus, so nothing would wait on it.
    Refused,
    // The time ran out: the bus library would wait on it, 25 seconds a call or without end.
    Silent,
};

// The reply to a call.
struct Reply {
    Answer answer = Answer::Refused;
    // An error reply: the bus answered, and the call failed.
    bool error = false;
    // The first value of the reply, as a string ("true" / "false" for a boolean), a variant's
    // too.
    QByteArray value;
};

// One private connection of the bus library to a bus, made by connect(); every step waits at
// most until the deadline. Used on one thread.
class Connection {
public:
    explicit Connection(const QDeadlineTimer &deadline)
        : deadline(deadline) {}
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    ~Connection();

    // Connects to the first entry of the address that can be reached, logs in and says Hello,
    // as the bridge's connection does before anything else.
    Answer connect(const QByteArray &address);

    // Calls a method whose arguments are all strings and reads its reply.
    Reply call(const char *destination, const char *path, const char *interface, const char *member,
               const QList<QByteArray> &arguments = {});

private:
    DBusConnection *connection = nullptr;
    QDeadlineTimer deadline;
};

// Whether a connection to the address can be made and answered, from the login through a
// first call and its reply.
Answer roundTrip(const QByteArray &address, const QDeadlineTimer &deadline);

} // namespace busRoundTrip
