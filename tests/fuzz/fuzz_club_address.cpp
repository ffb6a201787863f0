// Any text at all goes to clubAddress, as given after --log=, and read from the bytes as UTF-8
// (half the inputs get the scheme put before them, to reach past it). It either refuses the
// address in one sentence or gives connect options that Qt's PostgreSQL driver hands to libpq.
// Those options must say exactly what the address said and nothing more:
//  - they read back, whole, as libpq's key='value' pairs separated by single blanks, each
//    value quoted with its quotes and backslashes escaped (so that no value can end its quotes
//    and add a pair of its own);
//  - no ';' anywhere (the driver would cut the options there);
//  - no password, and exactly one connect_timeout.
#include "log/club_address.h"
#include "log/store.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

// The laptop's own log, which the address reader names but the fuzzer never asks for (it would
// need the log's store and Qt SQL).
QString practice::defaultLogPath() {
    return {};
}

namespace {

[[noreturn]] void fail(const char *what, const QString &uri, const QString &options = {}) {
    std::fprintf(stderr, "fuzz_club_address: %s for \"%s\" (options: %s)\n", what, qPrintable(uri),
                 qPrintable(options));
    std::abort();
}

// The pairs of libpq's key='value' form, or false where the text is not wholly that form.
bool readPairs(const QString &text, QList<QPair<QString, QString>> *pairs) {
    qsizetype at = 0;
    while (at < text.size()) {
        if (!pairs->isEmpty()) {
            if (text[at] != u' ')
                return false;
            ++at;
        }
        QString key;
        while (at < text.size() && text[at] != u'=')
            key += text[at++];
        if (key.isEmpty() || at + 1 >= text.size() || text[at + 1] != u'\'')
            return false;
        at += 2;
        QString value;
        for (;;) {
            if (at >= text.size())
                return false;
            const QChar c = text[at++];
            if (c == u'\'')
                break;
            if (c == u'\\') {
                if (at >= text.size())
                    return false;
                value += text[at++];
            } else {
                value += c;
            }
        }
        pairs->append({key, value});
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    QString uri = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    if (data[0] & 1)
        uri.prepend(QStringLiteral("postgresql://"));
    practice::ClubAddress address;
    try {
        address = practice::clubAddress(uri);
    } catch (const practice::ClubAddressError &e) {
        if (e.message.isEmpty() || !e.message.endsWith(u'.'))
            fail("a refusal that is not one sentence", uri, e.message);
        return 0;
    }
    if (!practice::isClubAddress(uri))
        fail("an address taken that is not a club's", uri, address.connectOptions);
    const QString &options = address.connectOptions;
    if (options.contains(u';'))
        fail("a ';' in the options", uri, options);
    QList<QPair<QString, QString>> pairs;
    if (!readPairs(options, &pairs))
        fail("options that do not read back as key='value' pairs", uri, options);
    int timeouts = 0;
    for (const auto &[key, value] : pairs) {
        if (key == QLatin1String("password"))
            fail("a password passed on", uri, options);
        for (const QChar c : key)
            if (!c.isLetterOrNumber() && c != u'_')
                fail("a key that is not a keyword", uri, options);
        timeouts += key == QLatin1String("connect_timeout");
    }
    if (timeouts != 1)
        fail("not exactly one connect_timeout", uri, options);
    return 0;
}
