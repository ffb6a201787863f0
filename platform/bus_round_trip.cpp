// Talking to a D-Bus bus with a deadline, through the bus library's private connections.
#include "platform/bus_round_trip.h"

#include <dbus/dbus.h>

namespace busRoundTrip {
namespace {

// The library's own wait for a reply ends at the deadline; by then less than this is left.
constexpr qint64 RanOutNs = 2'000'000;

// The first value of a reply, through a variant, as text; empty for other types.
QByteArray firstValue(DBusMessage *reply) {
    DBusMessageIter values;
    if (!dbus_message_iter_init(reply, &values))
        return {};
    DBusMessageIter inner;
    if (dbus_message_iter_get_arg_type(&values) == DBUS_TYPE_VARIANT) {
        dbus_message_iter_recurse(&values, &inner);
        values = inner;
    }
    switch (dbus_message_iter_get_arg_type(&values)) {
    case DBUS_TYPE_STRING:
    case DBUS_TYPE_OBJECT_PATH: {
        const char *text = nullptr;
        dbus_message_iter_get_basic(&values, &text);
        return QByteArray(text);
    }
    case DBUS_TYPE_BOOLEAN: {
        dbus_bool_t flag = false;
        dbus_message_iter_get_basic(&values, &flag);
        return flag ? "true" : "false";
    }
    default:
        return {};
    }
}

} // namespace

Connection::~Connection() {
    // A private connection is closed by its owner before its last reference goes: the library
    // aborts the program otherwise.
    if (connection) {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
}

Answer Connection::connect(const QByteArray &address) {
    if (deadline.hasExpired())
        return Answer::Silent;
    DBusError error;
    dbus_error_init(&error);
    // Each entry of the address is tried in turn; an entry that cannot be reached is passed
    // over, and the first one reached is kept.
    connection = dbus_connection_open_private(address.constData(), &error);
    dbus_error_free(&error);
    if (!connection)
        return Answer::Refused;
    // The login happens on the way to Hello's reply, which comes by the deadline or never.
    // Hello is sent here and not through dbus_bus_register(), which gives its reply a fixed 25
    // seconds.
    const Reply hello = call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello");
    if (hello.answer == Answer::Answered && hello.error)
        return Answer::Refused; // the bridge's connection fails at once too
    return hello.answer;
}

Reply Connection::call(const char *destination, const char *path, const char *interface,
                       const char *member, const QList<QByteArray> &arguments) {
    const qint64 left = deadline.remainingTime();
    if (left == 0)
        return {Answer::Silent, false, {}};
    DBusMessage *message = dbus_message_new_method_call(destination, path, interface, member);
    if (!message)
        return {Answer::Refused, false, {}};
    for (const QByteArray &argument : arguments) {
        const char *text = argument.constData();
        dbus_message_append_args(message, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
    }
    DBusError error;
    dbus_error_init(&error);
    DBusMessage *reply =
        dbus_connection_send_with_reply_and_block(connection, message, int(left), &error);
    dbus_message_unref(message);
    if (reply) {
        Reply answered{Answer::Answered, false, firstValue(reply)};
        dbus_message_unref(reply);
        return answered;
    }
    const bool noReply = dbus_error_has_name(&error, DBUS_ERROR_NO_REPLY);
    dbus_error_free(&error);
    // A bus that hung up, or sent what is not D-Bus, has refused: the library drops it at once.
    if (!dbus_connection_get_is_connected(connection))
        return {Answer::Refused, false, {}};
    // No reply by the deadline: the library's own wait ran out, with the connection still up.
    if (noReply && deadline.remainingTimeNSecs() < RanOutNs)
        return {Answer::Silent, false, {}};
    // An error reply, which the bridge takes at once as well.
    return {Answer::Answered, true, {}};
}

Answer roundTrip(const QByteArray &address, const QDeadlineTimer &deadline) {
    Connection connection(deadline);
    return connection.connect(address);
}

} // namespace busRoundTrip
