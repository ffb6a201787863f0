// Talking to a D-Bus bus over its socket with a deadline: the login, a call and its reply.
#include "app/bus_round_trip.h"

#include <QByteArrayList>
#include <QtEndian>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace busRoundTrip {
namespace {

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
        const QByteArray value = QByteArray::fromPercentEncoding(pair.mid(equals + 1));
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

// A message in D-Bus's little-endian wire format, built field by field.
class Message {
public:
    void align(qsizetype boundary) {
        while (bytes.size() % boundary)
            bytes.append('\0');
    }
    void byte(char value) { bytes.append(value); }
    void word(quint32 value) {
        align(4);
        char le[4];
        qToLittleEndian(value, le);
        bytes.append(le, 4);
    }
    void string(const QByteArray &value) {
        word(quint32(value.size()));
        bytes.append(value).append('\0');
    }
    void signature(const QByteArray &value) {
        byte(char(value.size()));
        bytes.append(value).append('\0');
    }
    void field(char code, char type, const QByteArray &value) {
        align(8);
        byte(code);
        signature(QByteArray(1, type));
        if (type == 'g')
            signature(value);
        else
            string(value);
    }
    void setWord(qsizetype at, quint32 value) { qToLittleEndian(value, bytes.data() + at); }

    QByteArray bytes;
};

// Method call header fields.
constexpr char PathField = 1, InterfaceField = 2, MemberField = 3, ReplySerialField = 5,
               DestinationField = 6, SignatureField = 8;
constexpr char MethodReturn = 2, ErrorReply = 3;

QByteArray methodCall(quint32 serial, const QByteArray &destination, const QByteArray &path,
                      const QByteArray &interface, const QByteArray &member,
                      const QList<QByteArray> &arguments) {
    Message body;
    for (const QByteArray &argument : arguments)
        body.string(argument);
    Message message;
    for (const char c : {'l', '\1', '\0', '\1'})
        message.byte(c);
    message.word(quint32(body.bytes.size()));
    message.word(serial);
    message.word(0); // the length of the header fields, filled in below
    message.field(PathField, 'o', path);
    message.field(InterfaceField, 's', interface);
    message.field(MemberField, 's', member);
    message.field(DestinationField, 's', destination);
    if (!arguments.isEmpty())
        message.field(SignatureField, 'g', QByteArray(arguments.size(), 's'));
    message.setWord(12, quint32(message.bytes.size() - 16));
    message.align(8);
    return message.bytes + body.bytes;
}

// Reads a message of either byte order; each read fails past the end of the bytes.
class Reader {
public:
    Reader(const QByteArray &bytes, bool bigEndian)
        : bytes(bytes)
        , bigEndian(bigEndian) {}

    bool align(qsizetype boundary) {
        at = (at + boundary - 1) / boundary * boundary;
        return at <= bytes.size();
    }
    bool byte(char &value) {
        if (at + 1 > bytes.size())
            return false;
        value = bytes[at++];
        return true;
    }
    bool word(quint32 &value) {
        if (!align(4) || at + 4 > bytes.size())
            return false;
        value = bigEndian ? qFromBigEndian<quint32>(bytes.constData() + at)
                          : qFromLittleEndian<quint32>(bytes.constData() + at);
        at += 4;
        return true;
    }
    bool string(QByteArray &value) {
        quint32 length = 0;
        if (!word(length) || at + qsizetype(length) + 1 > bytes.size())
            return false;
        value = bytes.mid(at, length);
        at += length + 1;
        return true;
    }
    bool signature(QByteArray &value) {
        char length = 0;
        if (!byte(length) || at + uchar(length) + 1 > bytes.size())
            return false;
        value = bytes.mid(at, uchar(length));
        at += uchar(length) + 1;
        return true;
    }
    // One value of a basic type the header or a reply holds; false for any other.
    bool value(char type, QByteArray &text, quint32 &number) {
        switch (type) {
        case 's':
        case 'o':
            return string(text);
        case 'g':
            return signature(text);
        case 'u':
        case 'b':
            if (!word(number))
                return false;
            text = type == 'b' ? QByteArray(number ? "true" : "false") : QByteArray::number(number);
            return true;
        default:
            return false;
        }
    }

    QByteArray bytes;
    bool bigEndian;
    qsizetype at = 0;
};

// The length of the whole message at the start of the bytes, once its header is in; 0 while
// more is needed, -1 for bytes that are not a message.
qsizetype messageLength(const QByteArray &bytes) {
    if (bytes.size() < 16)
        return 0;
    if (bytes[0] != 'l' && bytes[0] != 'B')
        return -1;
    Reader reader(bytes.left(16), bytes[0] == 'B');
    reader.at = 4;
    quint32 body = 0, serial = 0, fields = 0;
    reader.word(body);
    reader.word(serial);
    reader.word(fields);
    // The bus refuses messages of more than 128 MiB.
    if (body > (1u << 27) || fields > (1u << 27))
        return -1;
    return (16 + qsizetype(fields) + 7) / 8 * 8 + qsizetype(body);
}

} // namespace

Connection::~Connection() {
    if (socket >= 0)
        close(socket);
}

Answer Connection::send(const QByteArray &bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(socket, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return Answer::Refused;
        } else if (!waitFor(socket, POLLOUT, deadline)) {
            return Answer::Silent;
        }
    }
    return Answer::Answered;
}

// Reads more bytes into received; a bus that hangs up has refused.
static Answer receive(int socket, QByteArray &received, const QDeadlineTimer &deadline) {
    for (;;) {
        char chunk[4096];
        const ssize_t n = recv(socket, chunk, sizeof chunk, 0);
        if (n > 0) {
            received.append(chunk, n);
            return Answer::Answered;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            return Answer::Refused;
        if (!waitFor(socket, POLLIN, deadline))
            return Answer::Silent;
    }
}

Answer Connection::readLine(QByteArray &line) {
    for (;;) {
        const qsizetype end = received.indexOf("\r\n");
        if (end >= 0) {
            line = received.left(end);
            received.remove(0, end + 2);
            return Answer::Answered;
        }
        if (received.size() > 16384)
            return Answer::Refused;
        if (const Answer answer = receive(socket, received, deadline); answer != Answer::Answered)
            return answer;
    }
}

Reply Connection::readReply(quint32 wanted) {
    for (;;) {
        const qsizetype length = messageLength(received);
        if (length < 0)
            return {Answer::Refused, false, {}};
        if (length == 0 || received.size() < length) {
            if (const Answer answer = receive(socket, received, deadline);
                answer != Answer::Answered)
                return {answer, false, {}};
            continue;
        }
        const QByteArray message = received.left(length);
        received.remove(0, length);
        Reader reader(message, message[0] == 'B');
        reader.at = 12;
        quint32 fieldsLength = 0;
        reader.word(fieldsLength);
        const qsizetype fieldsEnd = 16 + qsizetype(fieldsLength);
        quint32 replySerial = 0;
        QByteArray signature;
        while (reader.align(8) && reader.at < fieldsEnd) {
            char code = 0;
            QByteArray type, text;
            quint32 number = 0;
            if (!reader.byte(code) || !reader.signature(type) || type.size() != 1 ||
                !reader.value(type[0], text, number))
                break;
            if (code == ReplySerialField)
                replySerial = number;
            else if (code == SignatureField)
                signature = text;
        }
        const char kind = message[1];
        if ((kind != MethodReturn && kind != ErrorReply) || replySerial != wanted)
            continue; // a signal, such as NameAcquired after Hello
        Reply reply{Answer::Answered, kind == ErrorReply, {}};
        reader.at = (fieldsEnd + 7) / 8 * 8;
        quint32 number = 0;
        if (signature == "v") {
            QByteArray inner;
            if (reader.signature(inner) && inner.size() == 1)
                reader.value(inner[0], reply.value, number);
        } else if (signature.size() >= 1) {
            reader.value(signature[0], reply.value, number);
        }
        return reply;
    }
}

Answer Connection::open(const QByteArray &address) {
    for (const QByteArray &entry : address.split(';')) {
        sockaddr_un where;
        socklen_t length = 0;
        if (!socketAddress(entry.trimmed(), where, length))
            continue;
        const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (s < 0)
            return Answer::Refused;
        if (::connect(s, reinterpret_cast<const sockaddr *>(&where), length) == 0) {
            socket = s;
            return Answer::Answered;
        }
        const int error = errno;
        close(s);
        // A full queue of connections: the bus library would wait on it.
        if (error == EAGAIN || error == EINPROGRESS)
            return Answer::Silent;
        // One that cannot be reached is passed over, as the bus library does.
    }
    return Answer::Refused;
}

Answer Connection::logIn() {
    // EXTERNAL: the bus reads who we are from the socket; the user id goes along in hex digits.
    const QByteArray user = QByteArray::number(quint64(getuid())).toHex();
    if (const Answer answer = send(QByteArray("\0AUTH EXTERNAL ", 15) + user + "\r\n");
        answer != Answer::Answered)
        return answer;
    QByteArray line;
    if (const Answer answer = readLine(line); answer != Answer::Answered)
        return answer;
    // REJECTED or an error: the bus library tries its other ways to log in, each answered at
    // once by a bus that answers this one.
    if (!line.startsWith("OK "))
        return Answer::Refused;
    return send("BEGIN\r\n");
}

Answer Connection::connect(const QByteArray &address) {
    if (const Answer answer = open(address); answer != Answer::Answered)
        return answer;
    if (const Answer answer = logIn(); answer != Answer::Answered)
        return answer;
    const Reply hello =
        call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello");
    return hello.answer;
}

Reply Connection::call(const QByteArray &destination, const QByteArray &path,
                       const QByteArray &interface, const QByteArray &member,
                       const QList<QByteArray> &arguments) {
    const quint32 id = ++serial;
    if (const Answer answer = send(methodCall(id, destination, path, interface, member, arguments));
        answer != Answer::Answered)
        return {answer, false, {}};
    return readReply(id);
}

Answer roundTrip(const QByteArray &address, const QDeadlineTimer &deadline) {
    Connection connection(deadline);
    return connection.connect(address);
}

} // namespace busRoundTrip
