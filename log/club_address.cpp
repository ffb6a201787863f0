// A club's log on a PostgreSQL server, named by its connection URI.
#include "log/club_address.h"

#include "log/store.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

namespace practice {

namespace {

const QLatin1String Schemes[] = {QLatin1String("postgresql://"), QLatin1String("postgres://")};

[[noreturn]] void refuse(const QString &message) {
    throw ClubAddressError{message};
}

QString decoded(const QString &part) {
    return QUrl::fromPercentEncoding(part.toUtf8());
}

// A value as libpq's key=value form reads it: in single quotes, with quotes and backslashes
// escaped. Qt's driver turns every ';' of its options into a space, so none may stand in one.
QString quoted(const QString &key, const QString &value) {
    if (value.contains(u';'))
        refuse(QStringLiteral("The club log's address has a \";\" in its \"%1\", which the "
                              "program cannot pass on; name it in a service file instead.")
                   .arg(key));
    QString escaped = value;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return QStringLiteral("%1='%2'").arg(key, escaped);
}

QString passwordRefused() {
    return QStringLiteral(
        "The club log's address holds a password, which the program never takes from a command "
        "line or keeps in its settings: put it in libpq's password file (~/.pgpass, or the file "
        "PGPASSFILE names) or in a service file (~/.pg_service.conf, named with ?service=), and "
        "leave it out of the address.");
}

} // namespace

bool isClubAddress(const QString &log) {
    for (const QLatin1String &scheme : Schemes)
        if (log.startsWith(scheme, Qt::CaseInsensitive))
            return true;
    return false;
}

QString localLogPath(const QString &log) {
    return isClubAddress(log) || log.isEmpty() ? defaultLogPath() : log;
}

ClubAddress clubAddress(const QString &uri) {
    QString rest;
    for (const QLatin1String &scheme : Schemes)
        if (uri.startsWith(scheme, Qt::CaseInsensitive))
            rest = uri.mid(scheme.size());
    if (!isClubAddress(uri))
        refuse(QStringLiteral("The club log's address must start with postgresql://."));
    const qsizetype question = rest.indexOf(u'?');
    const QString query = question < 0 ? QString() : rest.mid(question + 1);
    rest = rest.left(question < 0 ? rest.size() : question);
    const qsizetype slash = rest.indexOf(u'/');
    const QString database = slash < 0 ? QString() : decoded(rest.mid(slash + 1));
    QString authority = rest.left(slash < 0 ? rest.size() : slash);

    QList<QPair<QString, QString>> options;
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0) {
        const QString userInfo = authority.left(at);
        authority = authority.mid(at + 1);
        const qsizetype colon = userInfo.indexOf(u':');
        if (colon >= 0)
            refuse(passwordRefused());
        if (!userInfo.isEmpty())
            options.append({QStringLiteral("user"), decoded(userInfo)});
    }
    // Hosts and ports, each host with its own port or none: "a:5432,b", "[::1]:5433".
    QStringList hosts, ports;
    bool anyPort = false;
    if (!authority.isEmpty()) {
        for (const QString &hostPort : authority.split(u',')) {
            QString host = hostPort, port;
            const qsizetype close = hostPort.lastIndexOf(u']');
            const qsizetype colon = hostPort.lastIndexOf(u':');
            if (colon > close && (close >= 0 || hostPort.count(u':') == 1)) {
                host = hostPort.left(colon);
                port = hostPort.mid(colon + 1);
                anyPort = true;
            }
            if (host.startsWith(u'[') && host.endsWith(u']'))
                host = host.mid(1, host.size() - 2);
            hosts << decoded(host);
            ports << decoded(port);
        }
        if (std::any_of(hosts.begin(), hosts.end(), [](const QString &h) { return !h.isEmpty(); }))
            options.append({QStringLiteral("host"), hosts.join(u',')});
        if (anyPort)
            options.append({QStringLiteral("port"), ports.join(u',')});
    }
    if (!database.isEmpty())
        options.append({QStringLiteral("dbname"), database});
    bool timeoutNamed = false;
    for (const QString &pair : query.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        const QString key = decoded(pair.left(equals < 0 ? pair.size() : equals));
        const QString value = equals < 0 ? QString() : decoded(pair.mid(equals + 1));
        if (key == QLatin1String("password"))
            refuse(passwordRefused());
        // A key libpq does not know is refused by libpq itself, with its own sentence; this
        // guards only the form of the options the driver is handed.
        if (key.isEmpty() || !std::all_of(key.begin(), key.end(), [](QChar c) {
                return c.isLetterOrNumber() || c == u'_';
            }))
            refuse(QStringLiteral("The club log's address has a parameter that is not a libpq "
                                  "keyword."));
        timeoutNamed |= key == QLatin1String("connect_timeout");
        // A later parameter takes the place of what the URI's parts said, as in libpq.
        options.removeIf([&](const QPair<QString, QString> &o) { return o.first == key; });
        options.append({key, value});
    }
    if (!timeoutNamed)
        options.append({QStringLiteral("connect_timeout"), QString::number(ConnectSeconds)});

    ClubAddress address;
    QStringList parts;
    QString host, port, user, dbname, service;
    for (const auto &[key, value] : options) {
        parts << quoted(key, value);
        if (key == QLatin1String("host"))
            host = value;
        else if (key == QLatin1String("port"))
            port = value;
        else if (key == QLatin1String("user"))
            user = value;
        else if (key == QLatin1String("dbname"))
            dbname = value;
        else if (key == QLatin1String("service"))
            service = value;
    }
    address.connectOptions = parts.join(u' ');
    address.shown = QStringLiteral("postgresql://%1%2%3/%4%5")
                        .arg(user.isEmpty() ? QString() : user + u'@', host,
                             port.isEmpty() ? QString() : u':' + port, dbname,
                             service.isEmpty() ? QString() : QStringLiteral("?service=") + service);
    return address;
}

} // namespace practice
