// Talking to a D-Bus bus over its socket with a deadline: the login, a call and its reply.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>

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
    // The first value of the reply, as a string ("true" / "false" for a boolean).
    QByteArray value;
};

// One connection to a bus, made by connect(); every step waits at most until the deadline.
class Connection {
public:
    explicit Connection(const QDeadlineTimer &deadline)
        : deadline(deadline) {}
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    ~Connection();

    // Connects to the first entry of the address that can be reached ("unix:path=...",
    // "unix:abstract=..."; others are passed over), logs in as this user and says Hello, as
    // the bus library does before anything else.
    Answer connect(const QByteArray &address);

    // Calls a method whose arguments are all strings and reads its reply.
    Reply call(const QByteArray &destination, const QByteArray &path, const QByteArray &interface,
               const QByteArray &member, const QList<QByteArray> &arguments = {});

private:
    Answer open(const QByteArray &address);
    Answer logIn();
    Answer send(const QByteArray &bytes);
    Answer readLine(QByteArray &line);
    Reply readReply(quint32 serial);

    QDeadlineTimer deadline;
    int socket = -1;
    quint32 serial = 0;
    QByteArray received;
};

// Whether a connection to the address can be made and answered, from the login through a
// first call and its reply.
Answer roundTrip(const QByteArray &address, const QDeadlineTimer &deadline);

} // namespace busRoundTrip
