// A club's log on a PostgreSQL server: laptops that each keep their own log and meet on the
// server, a server that dies in the middle, is silent, or is newer than the program, rows on it
// that are not runs of ours, and addresses that hold a password. Each test that needs a server
// starts a private one of its own.
#include "calculator/scoring.h"
#include "club_laptop.h"
#include "log/club_address.h"
#include "log/club_sync.h"
#include "log/exchange.h"
#include "log/run.h"
#include "log/store.h"
#include "private_postgres.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUuid>
#include <memory>
#include <optional>

using namespace practice;

namespace {

// How long a laptop may take to see what another sent: far beyond what it takes (about a
// second; scripts/bench.sh measures it), so that a loaded machine passes.
constexpr int Seen = 60000;

Run runAt(int beam, const QDateTime &at) {
    ScoreSheet sheet;
    sheet.beamIndex = beam;
    return newRun(sheet, pointsByMission(sheet), at, std::nullopt);
}

QList<Run> season(int count, const QString &table) {
    QList<Run> runs;
    const QDateTime start(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        runs << runAt(i % 49, start.addSecs(60LL * i));
        runs.last().table = table;
    }
    return runs;
}

QSet<QString> idsOf(const QList<Run> &runs) {
    QSet<QString> ids;
    for (const Run &run : runs)
        ids.insert(run.id);
    return ids;
}

} // namespace

class ClubLogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void addresses_data();
    void addresses();
    void passwordsRefused_data();
    void passwordsRefused();
    void laptopsMeetOnTheServer();
    void laptopWithAWrongClock();
    void serverKilledMidSync();
    void silentServer();
    void frozenServer();
    void newerServerSchema();
    void memberRole();
    void credentialsRefused_data();
    void credentialsRefused();
    void hostileRows_data();
    void hostileRows();

private:
    QString schema;
    QTemporaryDir dir;
    int made = 0;
    QString newLog() { return dir.filePath(QStringLiteral("laptop-%1.sqlite").arg(++made)); }
    // One server for the test case, started again by tests that kill it; a database of its
    // own for each test.
    std::unique_ptr<PrivateServer> cluster;
    // A server over TLS on a TCP port of the loopback, with passwords.
    std::unique_ptr<PrivateServer> tls;
    quint16 tlsPort = 0;
    int databases = 0;
    PrivateServer *server() {
        return cluster->makeDatabase(QStringLiteral("club%1").arg(++databases), schema)
                   ? cluster.get()
                   : nullptr;
    }
};

void ClubLogTest::initTestCase() {
    schema = QFINDTESTDATA("../packaging/club-log.sql");
    QVERIFY(!schema.isEmpty());
    cluster = std::make_unique<PrivateServer>();
    QVERIFY(cluster->usable());
    QVERIFY(cluster->make());
}

// Every libpq parameter reaches the driver as it is, quoted as libpq's key=value form wants.
void ClubLogTest::addresses_data() {
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("shown");

    QTest::newRow("host, port, database, user")
        << "postgresql://coach@club.example:5433/season"
        << "user='coach' host='club.example' port='5433' dbname='season' connect_timeout='10'"
        << "postgresql://coach@club.example:5433/season";
    QTest::newRow("socket folder, encoded")
        << "postgresql://%2Fvar%2Frun%2Fpostgresql/club"
        << "host='/var/run/postgresql' dbname='club' connect_timeout='10'"
        << "postgresql:///var/run/postgresql/club";
    QTest::newRow("several hosts, IPv6, parameters")
        << "postgres://[::1]:5432,db2/club?sslmode=verify-full&connect_timeout=3"
        << "host='::1,db2' port='5432,' dbname='club' sslmode='verify-full' connect_timeout='3'"
        << "postgresql://::1,db2:5432,/club";
    QTest::newRow("a service, a quote in a value")
        << "postgresql:///club?service=club&application_name=it%27s"
        << "dbname='club' service='club' application_name='it\\'s' connect_timeout='10'"
        << "postgresql:///club?service=club";
    QTest::newRow("a parameter names the host again")
        << "postgresql://a/club?host=b"
        << "dbname='club' host='b' connect_timeout='10'"
        << "postgresql://b/club";
}

void ClubLogTest::addresses() {
    QFETCH(QString, uri);
    QFETCH(QString, options);
    QFETCH(QString, shown);
    QVERIFY(isClubAddress(uri));
    const ClubAddress address = clubAddress(uri);
    QCOMPARE(address.connectOptions, options);
    QCOMPARE(address.shown, shown);
}

void ClubLogTest::passwordsRefused_data() {
    QTest::addColumn<QString>("uri");
    QTest::newRow("in the user part") << "postgresql://coach:secret@club.example/club";
    QTest::newRow("empty, in the user part") << "postgresql://coach:@club.example/club";
    QTest::newRow("a parameter") << "postgresql://club.example/club?password=secret";
    QTest::newRow("a parameter, encoded") << "postgresql://club.example/club?pass%77ord=secret";
    QTest::newRow("after another") << "postgresql:///club?sslmode=require&password=x";
}

// Refused before anything is sent anywhere, and the sentence says where a password goes.
void ClubLogTest::passwordsRefused() {
    QFETCH(QString, uri);
    try {
        clubAddress(uri);
        QFAIL("a password was taken");
    } catch (const ClubAddressError &e) {
        QVERIFY2(e.message.contains("password file") && e.message.contains("service file"),
                 qPrintable(e.message));
        QVERIFY(!e.message.contains("secret"));
    }
}

// Two laptops scoring at once, in the same seconds, and one offline for a while: each ends with
// every run of both once, and a note edited later on one wins on the other.
void ClubLogTest::laptopsMeetOnTheServer() {
    PrivateServer *pg = server();
    QVERIFY(pg);
    // A week offline: runs scored while the server is down wait in the laptop's log.
    pg->kill();
    Laptop a(newLog(), pg->uri());
    const QList<Run> week = season(40, "Table A");
    a.record(week);
    QTRY_VERIFY_WITH_TIMEOUT(a.state.offlineSince.isValid() && a.state.waiting == 40, Seen);
    QVERIFY(!a.state.online);
    QVERIFY(!a.state.problem.isEmpty());

    QVERIFY(pg->start());
    Laptop b(newLog(), pg->uri());
    // Scored at the same moments as A's, at another table.
    const QList<Run> other = season(25, "Table B");
    b.record(other);
    const QSet<QString> all = idsOf(week) + idsOf(other);
    QTRY_COMPARE_WITH_TIMEOUT(a.ids(), all, Seen);
    QTRY_COMPARE_WITH_TIMEOUT(b.ids(), all, Seen);
    QTRY_VERIFY_WITH_TIMEOUT(a.state.online && a.state.waiting == 0, Seen);
    // Each run is on the server once.
    QCOMPARE(pg->sql("SELECT count(*), count(DISTINCT run_id) FROM club_runs"), "65|65");
    QCOMPARE(b.runs().size(), 65);
    // The runs arrive as they were scored, with their table.
    for (const Run &run : b.runs())
        if (idsOf(week).contains(run.id))
            QCOMPARE(run.table, "Table A");

    // A note edited later on B wins on A; A's earlier edit of the same run does not come back.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    {
        Store store(a.log);
        store.open();
        store.setNote(week[3].id, "wheel slipped", now);
    }
    {
        Store store(b.log);
        store.open();
        store.setNote(week[3].id, "wheel slipped at the ramp", now.addSecs(5));
    }
    const auto noteOf = [](Laptop &laptop, const QString &id) {
        for (const Run &run : laptop.runs())
            if (run.id == id)
                return run.note;
        return QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(noteOf(a, week[3].id), "wheel slipped at the ramp", Seen);
    QTRY_COMPARE_WITH_TIMEOUT(noteOf(b, week[3].id), "wheel slipped at the ramp", Seen);
    QCOMPARE(a.runs().size(), 65);
}

// A laptop whose clock is an hour fast: its runs reach the others at the time they were
// scored, and its edits do not win over edits made elsewhere after them.
void ClubLogTest::laptopWithAWrongClock() {
    PrivateServer *pg = server();
    QVERIFY(pg);
    constexpr qint64 Hour = 3600 * 1000;
    Laptop fast(newLog(), pg->uri(), [] { return QDateTime::currentDateTimeUtc().addMSecs(Hour); });
    Laptop right(newLog(), pg->uri());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const Run scored = runAt(7, now.addMSecs(Hour)); // as the fast laptop's clock reads it
    fast.record({scored});
    QTRY_VERIFY_WITH_TIMEOUT(right.run(scored.id).has_value(), Seen);
    QVERIFY2(qAbs(right.run(scored.id)->scoredAt.msecsTo(now)) < 10000,
             qPrintable(right.run(scored.id)->scoredAt.toString(Qt::ISODateWithMs)));
    // On the fast laptop it keeps the time it was scored at by its own clock.
    QTRY_VERIFY_WITH_TIMEOUT(fast.state.online && fast.state.waiting == 0, Seen);
    QCOMPARE(fast.run(scored.id)->scoredAt, scored.scoredAt);

    // A note typed on the fast laptop, then another on the right one five seconds later: the
    // later one is kept everywhere.
    {
        Store store(fast.log);
        store.open();
        store.setNote(scored.id, "first try", now.addMSecs(Hour));
    }
    QTRY_COMPARE_WITH_TIMEOUT(right.run(scored.id)->note, "first try", Seen);
    {
        Store store(right.log);
        store.open();
        store.setNote(scored.id, "second try", now.addSecs(5));
    }
    QTRY_COMPARE_WITH_TIMEOUT(fast.run(scored.id)->note, "second try", Seen);
    QCOMPARE(right.run(scored.id)->note, "second try");
}

// The server is cut off while a laptop sends, started again, cut off again: every run ends on
// the server, and on the other laptop, exactly once.
void ClubLogTest::serverKilledMidSync() {
    PrivateServer *pg = server();
    QVERIFY(pg);
    const QList<Run> runs = season(3000, "Table A");
    Laptop a(newLog(), pg->uri());
    a.record(runs);
    for (int cut = 0; cut < 2; ++cut) {
        // Killed once some runs are on the server, while more are being sent.
        const qint64 before = pg->sql("SELECT count(*) FROM club_runs").toLongLong();
        QTRY_VERIFY_WITH_TIMEOUT(pg->sql("SELECT count(*) FROM club_runs").toLongLong() > before,
                                 Seen);
        pg->kill();
        QTRY_VERIFY_WITH_TIMEOUT(!a.state.online, Seen);
        QVERIFY(pg->start());
    }
    Laptop b(newLog(), pg->uri());
    QTRY_COMPARE_WITH_TIMEOUT(b.ids(), idsOf(runs), 3 * Seen);
    QCOMPARE(b.runs().size(), runs.size());
    QCOMPARE(pg->sql("SELECT count(DISTINCT run_id) FROM club_runs"), QString::number(runs.size()));
    QTRY_VERIFY_WITH_TIMEOUT(a.state.online && a.state.waiting == 0, Seen);
}

// A socket that takes the connection and never answers: the laptop says it is offline within
// the wait it asked for, and keeps its runs.
void ClubLogTest::silentServer() {
    QTemporaryDir folder;
    QLocalServer silent;
    QVERIFY(silent.listen(folder.filePath(".s.PGSQL.5432")));
    QList<QLocalSocket *> held;
    connect(&silent, &QLocalServer::newConnection, this, [&] {
        while (QLocalSocket *s = silent.nextPendingConnection())
            held << s;
    });
    Laptop a(newLog(), QStringLiteral("postgresql:///club?host=%1&connect_timeout=2")
                           .arg(QString::fromUtf8(QUrl::toPercentEncoding(folder.path()))));
    a.record(season(3, "Table A"));
    QTRY_VERIFY_WITH_TIMEOUT(a.state.offlineSince.isValid() && a.state.waiting == 3, Seen);
    QVERIFY(!held.isEmpty());
    QVERIFY2(a.state.problem.contains("cannot be reached"), qPrintable(a.state.problem));
    QCOMPARE(a.runs().size(), 3);
    qDeleteAll(held);
}

// A server that hangs with the connection open, in the middle of the laptop's work: the request
// is cut after its bound, the laptop says it is offline, and sends once the server is back.
void ClubLogTest::frozenServer() {
    PrivateServer *pg = server();
    QVERIFY(pg);
    Laptop a(newLog(), pg->uri());
    QTRY_VERIFY_WITH_TIMEOUT(a.state.online, Seen);
    pg->freeze();
    const auto thaw = qScopeGuard([&] { pg->thaw(); });
    const QList<Run> runs = season(5, "Table A");
    a.record(runs);
    QTRY_VERIFY_WITH_TIMEOUT(!a.state.online, ClubSync::RequestSeconds * 1000 + Seen);
    QCOMPARE(a.state.waiting, 5);
    QVERIFY2(a.state.problem.contains("stopped answering"), qPrintable(a.state.problem));
    pg->thaw();
    QTRY_VERIFY_WITH_TIMEOUT(a.state.online && a.state.waiting == 0, Seen);
    QCOMPARE(pg->sql("SELECT count(DISTINCT run_id) FROM club_runs"), "5");
}

// A laptop logged in as a member of the role club-log.sql makes: it sends and reads runs, and
// may change or remove nothing on the server.
void ClubLogTest::memberRole() {
    PrivateServer *pg = server();
    QVERIFY(pg);
    const QString role = QStringLiteral("table%1").arg(databases);
    QVERIFY(!pg->sql(QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE club_member").arg(role))
                 .startsWith("ERROR"));
    Laptop a(newLog(), pg->uri().replace("user=postgres", "user=" + role));
    Laptop b(newLog(), pg->uri().replace("user=postgres", "user=" + role));
    const QList<Run> runs = season(3, "Table A");
    a.record(runs);
    QTRY_COMPARE_WITH_TIMEOUT(b.ids(), idsOf(runs), Seen);
    for (const char *statement :
         {"UPDATE club_runs SET note = 'x'", "DELETE FROM club_runs", "DROP TABLE club_runs",
          "ALTER TABLE club_runs ADD COLUMN x text", "UPDATE club_log_schema SET version = 9",
          "SELECT setval('club_runs_seq', 1)"}) {
        const QString said = pg->sql(statement, role);
        QVERIFY2(said.contains("permission denied") || said.contains("must be owner"),
                 qPrintable(QStringLiteral("%1: %2").arg(statement, said)));
    }
    QCOMPARE(pg->sql("SELECT count(*), max(version) FROM club_runs, club_log_schema"), "3|1");
}

// A server set up by a newer program is refused in one sentence and sent nothing.
void ClubLogTest::newerServerSchema() {
    PrivateServer *pg = server();
    QVERIFY(pg);
    pg->sql("INSERT INTO club_log_schema VALUES (2)");
    Laptop a(newLog(), pg->uri());
    a.record(season(2, "Table A"));
    QTRY_VERIFY_WITH_TIMEOUT(a.state.refused, Seen);
    QVERIFY2(a.state.problem.contains("newer version") && a.state.problem.contains("schema 2"),
             qPrintable(a.state.problem));
    QCOMPARE(pg->sql("SELECT count(*) FROM club_runs"), "0");
}

// Over TLS with the server's certificate checked, and a password from libpq's password file:
// a wrong one of either is refused in one sentence that says which, and the right ones connect.
void ClubLogTest::credentialsRefused_data() {
    QTest::addColumn<QString>("authority"); // the certificate authority the laptop trusts
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("said"); // empty: connects

    QTest::newRow("both right") << "club-ca.crt"
                                << "right"
                                << "";
    QTest::newRow("a wrong password") << "club-ca.crt"
                                      << "not-this-one"
                                      << "password authentication failed";
    QTest::newRow("a certificate of another authority") << "other-ca.crt"
                                                        << "right"
                                                        << "certificate this laptop trusts";
}

void ClubLogTest::credentialsRefused() {
    QFETCH(QString, authority);
    QFETCH(QString, password);
    QFETCH(QString, said);
    if (!tls) {
        tls = std::make_unique<PrivateServer>();
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        tlsPort = probe.serverPort();
        probe.close();
        const QString openssl = QStandardPaths::findExecutable("openssl");
        QVERIFY(!openssl.isEmpty());
        const auto path = [&](const QString &name) { return tls->path(name); };
        QFile extensions(path("server.ext"));
        QVERIFY(extensions.open(QIODevice::WriteOnly));
        extensions.write("subjectAltName=IP:127.0.0.1\n");
        extensions.close();
        for (const char *ca : {"club-ca", "other-ca"})
            QVERIFY(tls->tool(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days",
                                        "2", "-subj", QStringLiteral("/CN=%1").arg(ca), "-keyout",
                                        path(QLatin1String(ca) + ".key"), "-out",
                                        path(QLatin1String(ca) + ".crt")}));
        QVERIFY(tls->tool(openssl, {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=club",
                                    "-keyout", path("server.key"), "-out", path("server.csr")}));
        QVERIFY(tls->tool(openssl,
                          {"x509", "-req", "-in", path("server.csr"), "-CA", path("club-ca.crt"),
                           "-CAkey", path("club-ca.key"), "-CAcreateserial", "-days", "2",
                           "-extfile", path("server.ext"), "-out", path("server.crt")}));
        QVERIFY(tls->make({"listen_addresses=127.0.0.1", QStringLiteral("port=%1").arg(tlsPort),
                           "ssl=on", "ssl_cert_file=" + path("server.crt"),
                           "ssl_key_file=" + path("server.key")},
                          {"hostssl all all 127.0.0.1/32 scram-sha-256"}));
        QVERIFY(tls->makeDatabase("club", schema));
        tls->sql("ALTER ROLE postgres PASSWORD 'right'");
    }
    QFile passwords(
        tls->path(QStringLiteral("pgpass-%1").arg(QTest::currentDataTag()).replace(' ', '-')));
    QVERIFY(passwords.open(QIODevice::WriteOnly));
    passwords.write(
        QStringLiteral("127.0.0.1:%1:club:postgres:%2\n").arg(tlsPort).arg(password).toUtf8());
    passwords.close();
    passwords.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    Laptop a(newLog(),
             QStringLiteral("postgresql://127.0.0.1:%1/club?user=postgres&sslmode=verify-full&"
                            "sslrootcert=%2&passfile=%3&connect_timeout=5")
                 .arg(tlsPort)
                 .arg(QString::fromUtf8(QUrl::toPercentEncoding(tls->path(authority))),
                      QString::fromUtf8(QUrl::toPercentEncoding(passwords.fileName()))));
    a.record(season(1, "Table A"));
    if (said.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(a.state.online && a.state.waiting == 0, Seen);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(a.state.offlineSince.isValid() && a.state.waiting == 1, Seen);
    QVERIFY2(a.state.problem.contains(said), qPrintable(a.state.problem));
    QVERIFY2(!a.state.problem.contains(password), qPrintable(a.state.problem));
    QCOMPARE(a.state.waiting, 1);
}

// Rows put on the server by another hand: each is left out and named, and the good rows beside
// them arrive.
void ClubLogTest::hostileRows_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value"); // an SQL expression
    QTest::addColumn<QString>("named");

    QTest::newRow("a 10 MB note") << "note"
                                  << "repeat('x', 10000000)"
                                  << "note";
    QTest::newRow("a total out of range") << "total"
                                          << "'99999'"
                                          << "total";
    QTest::newRow("a total the sheet does not score") << "total"
                                                      << "'7'"
                                                      << "total";
    QTest::newRow("points the sheet does not score") << "points_beam"
                                                     << "'40'"
                                                     << "Beam";
    QTest::newRow("a count that is no number") << "pins_down"
                                               << "'lots'"
                                               << "pins_down";
    QTest::newRow("not a run id") << "run_id"
                                  << "'1; DROP TABLE runs'"
                                  << "run_id";
    QTest::newRow("a long table name") << "table_name"
                                       << "repeat('t', 500)"
                                       << "table_name";
}

void ClubLogTest::hostileRows() {
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, named);
    PrivateServer *pg = server();
    QVERIFY(pg);
    // A good run is sent by a laptop, copied by hand with the one cell changed, and followed by
    // another good run whose note a spreadsheet would run as a formula.
    Laptop a(newLog(), pg->uri());
    QList<Run> good = season(2, "Table A");
    good[1].note = "=HYPERLINK(\"http://example.com\")";
    a.record({good[0]});
    QTRY_COMPARE_WITH_TIMEOUT(pg->sql("SELECT count(*) FROM club_runs"), "1", Seen);
    const QStringList names = columnNames();
    QStringList copied = names;
    copied.replaceInStrings(QRegularExpression("^" + column + "$"), value);
    copied.replaceInStrings(QRegularExpression("^run_id$"),
                            "'" + QUuid::createUuid().toString(QUuid::WithoutBraces) + "'");
    QCOMPARE(pg->sql(QStringLiteral("INSERT INTO club_runs (%1) SELECT %2 FROM club_runs")
                         .arg(names.join(','), copied.join(','))),
             "INSERT 0 1");
    a.record({good[1]});

    Laptop b(newLog(), pg->uri());
    QTRY_COMPARE_WITH_TIMEOUT(b.ids(), idsOf(good), Seen);
    QTRY_COMPARE_WITH_TIMEOUT(b.refused.size(), 1, Seen);
    QVERIFY2(b.refused[0].contains(named), qPrintable(b.refused[0]));
    QVERIFY(b.refused[0].size() < 400);
    // The formula stays text: exported, it is written after an apostrophe.
    QVERIFY(exportRuns(b.runs()).contains("'=HYPERLINK"));
}

QTEST_GUILESS_MAIN(ClubLogTest)
#include "tst_club_log.moc"
