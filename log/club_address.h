// A club's log on a PostgreSQL server, named on the command line by libpq's connection URI:
// what the program reads from it, and what it refuses there.
#pragma once

#include <QString>

namespace practice {

// Whether the log named is a club's server (postgresql:// or postgres://) rather than a file.
bool isClubAddress(const QString &log);

// A club's server as the program connects to it.
struct ClubAddress {
    // libpq's keywords and values, quoted, for Qt's PostgreSQL driver's connect options.
    QString connectOptions;
    // The server as the user is shown it and as the laptop's log keeps its marks: the URI
    // without its parameters' values beyond host, port, database and user.
    QString shown;
};

// Why an address is not used: one sentence for the user.
struct ClubAddressError {
    QString message;
};

// Reads a libpq connection URI. Every libpq parameter passes as it is, except a password,
// which is refused (ClubAddressError): it belongs in libpq's password or service file, never in
// a command line that other users may list. A wait of at most ConnectSeconds to connect is
// asked for when the URI names none.
ClubAddress clubAddress(const QString &uri);
inline constexpr int ConnectSeconds = 10;

// The laptop's own log that a --log names: the default log for a club's server.
QString localLogPath(const QString &log);

} // namespace practice
