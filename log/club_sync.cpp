// The club's server, merged with on a thread of its own.
#include "log/club_sync.h"

#include "platform/socket_cut.h"

#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>
#include <cmath>
#include <condition_variable>
#include <libpq-fe.h>
#include <mutex>
#include <thread>

namespace practice {

namespace {

QAtomicInt connections;

// Runs sent in one transaction, and rows read in one request: a row holds at most about 200,000
// characters (see cellLimit), so a request stays within a few tens of megabytes.
constexpr int SentTogether = 500;
constexpr int ReadTogether = 100;

// Longer than any cell of a run can be, so that a longer one read from the server is cut there
// (and then refused) rather than read whole: a 10 MB note is not brought over the network.
int cellLimit(const QString &column) {
    if (column == QLatin1String("note"))
        return int(NoteLongest) + 2;
    if (column == QLatin1String("team") || column == QLatin1String("table_name"))
        return int(TeamLongest) + 2;
    return int(CountLongest) + 1;
}

QString serverReason(const QSqlError &error) {
    QString text = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    text = text.simplified();
    while (text.endsWith(u'.') || text.endsWith(u'?'))
        text.chop(1);
    return text;
}

} // namespace

// Cuts the connection of a request that takes longer than RequestSeconds: a server that accepts
// and never answers would otherwise keep the thread waiting for good.
class ClubSync::Watchdog {
public:
    Watchdog()
        : m_thread([this] { watch(); }) {}
    ~Watchdog() {
        {
            const std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    void arm(int socket) {
        const std::lock_guard lock(m_mutex);
        m_socket = socket;
        m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(RequestSeconds);
        m_changed.notify_all();
    }
    void disarm() {
        const std::lock_guard lock(m_mutex);
        m_socket = -1;
        m_changed.notify_all();
    }

private:
    void watch() {
        std::unique_lock lock(m_mutex);
        while (!m_ending) {
            if (m_socket < 0) {
                m_changed.wait(lock);
                continue;
            }
            if (m_changed.wait_until(lock, m_deadline) == std::cv_status::timeout &&
                m_socket >= 0 && std::chrono::steady_clock::now() >= m_deadline) {
                platform::cutSocket(m_socket);
                m_socket = -1;
            }
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_socket = -1;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_ending = false;
    std::thread m_thread;
};

namespace {

// Arms the watchdog for one request on the connection, and disarms it when the request ends.
class Guarded {
public:
    Guarded(auto &watchdog, const QSqlDatabase &db)
        : m_disarm([&watchdog] { watchdog.disarm(); }) {
        const QVariant handle = db.driver()->handle();
        int socket = -1;
        // The driver names the type by its typedef or by its struct.
        if (handle.isValid() && (qstrcmp(handle.typeName(), "PGconn*") == 0 ||
                                 qstrcmp(handle.typeName(), "pg_conn*") == 0))
            if (PGconn *conn = *static_cast<PGconn *const *>(handle.data()))
                socket = PQsocket(conn);
        watchdog.arm(socket);
    }
    ~Guarded() { m_disarm(); }
    Guarded(const Guarded &) = delete;
    Guarded &operator=(const Guarded &) = delete;

private:
    std::function<void()> m_disarm;
};

} // namespace

QList<Run> checkedServerRows(const QList<std::pair<qint64, QStringList>> &rows,
                             QStringList *refused) {
    QList<Run> runs;
    for (const auto &[seq, cells] : rows) {
        try {
            // As a row of an imported file: every cell, and points the sheet really scores.
            runs.append(runFromCells(cells, true));
        } catch (const CellError &e) {
            refused->append(
                QStringLiteral("Row %1 of the club log was left out: %2.").arg(seq).arg(e.message));
        }
    }
    return runs;
}

ClubSync::ClubSync(const ClubAddress &address, const QString &logPath)
    : m_address(address)
    , m_logPath(logPath)
    , m_connection(QStringLiteral("club-log-%1").arg(connections.fetchAndAddRelaxed(1))) {
    qRegisterMetaType<ClubState>();
}

ClubSync::~ClubSync() {
    m_watchdog.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::removeDatabase(m_connection);
}

void ClubSync::start() {
    m_watchdog = std::make_unique<Watchdog>();
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &ClubSync::syncNow);
    // Changes made here reach the log's file through the log's own thread: they are looked
    // for every second, by the file's data version, which costs one read of a counter.
    m_local = new QTimer(this);
    m_local->setInterval(1000);
    connect(m_local, &QTimer::timeout, this, &ClubSync::watchLocal);
    m_local->start();
    // A notification lost while the connection was being made again is made up for here.
    m_safety = new QTimer(this);
    m_safety->setInterval(30000);
    connect(m_safety, &QTimer::timeout, this, &ClubSync::syncNow);
    m_safety->start();
    syncNow();
}

void ClubSync::watchLocal() {
    if (!m_store)
        return;
    const qint64 version = m_store->dataVersion();
    if (version != m_localVersion) {
        m_localVersion = version;
        syncNow();
    }
}

void ClubSync::syncNow() {
    if (m_state.refused)
        return;
    if (!m_store) {
        auto store = std::make_unique<Store>(m_logPath);
        try {
            store->open();
        } catch (const StoreError &e) {
            m_state.problem = e.message;
            m_state.refused = e.foreign;
            report();
            if (!e.foreign)
                m_retry->start(2000);
            return;
        }
        m_store = std::move(store);
        m_localVersion = m_store->dataVersion();
    }
    try {
        if (!connectServer()) {
            report();
            if (!m_state.refused) {
                m_retry->start(m_retrySeconds * 1000);
                m_retrySeconds = std::min(m_retrySeconds * 2, 8);
            }
            return;
        }
        send();
        read();
        m_retrySeconds = 1;
    } catch (const StoreError &e) {
        // The laptop's log could not be read or written: tried again with a fresh connection.
        m_store.reset();
        m_state.problem = e.message;
        m_retry->start(2000);
    }
    report();
}

void ClubSync::report() {
    if (m_store) {
        try {
            m_state.waiting = m_store->countChangedAfter(m_store->clubMarks(m_address.shown).sent);
        } catch (const StoreError &) {
            // The count stays as it was last read.
        }
    }
    emit stateChanged(m_state);
}

bool ClubSync::connectServer() {
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (db.isValid() && db.isOpen())
        return true;
    if (!db.isValid()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
        if (!db.isValid()) {
            m_state.refused = true;
            m_state.problem = QStringLiteral(
                "The club log cannot be used: Qt's PostgreSQL driver is not installed (Debian "
                "package libqt6sql6-psql).");
            return false;
        }
    }
    db.setConnectOptions(m_address.connectOptions);
    // Bounded by connect_timeout, which the address always names.
    if (!db.open()) {
        const QString why = serverReason(db.lastError());
        db.close();
        disconnectServer(why.contains(QLatin1String("certificate"), Qt::CaseInsensitive)
                             ? QStringLiteral("The club log's server %1 did not show a "
                                              "certificate this laptop trusts (%2), so the "
                                              "program does not connect to it.")
                                   .arg(m_address.shown, why)
                             : QStringLiteral("The club log's server %1 cannot be reached: %2.")
                                   .arg(m_address.shown, why));
        return false;
    }
    // The server's schema: the program reads what it knows, and alters nothing.
    int version = -1;
    {
        const Guarded guard(*m_watchdog, db);
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT max(version) FROM club_log_schema")) && q.next())
            version = q.value(0).toInt();
        else if (q.lastError().nativeErrorCode() == QLatin1String("42P01")) {
            m_state.refused = true;
            m_state.problem =
                QStringLiteral("The database %1 holds no club log: its administrator sets it up "
                               "with club-log.sql (see the README).")
                    .arg(m_address.shown);
            db.close();
            return false;
        } else {
            disconnectServer(QStringLiteral("The club log's server %1 cannot be read: %2.")
                                 .arg(m_address.shown, serverReason(q.lastError())));
            return false;
        }
    }
    if (version > ServerSchemaVersion) {
        m_state.refused = true;
        m_state.problem = QStringLiteral("The club log at %1 was set up by a newer version of the "
                                         "program (schema %2; this one reads up to %3), so this "
                                         "laptop keeps its runs to itself until it is updated.")
                              .arg(m_address.shown)
                              .arg(version)
                              .arg(ServerSchemaVersion);
        db.close();
        return false;
    }
    if (!measureClock(db))
        return false;
    if (!db.driver()->subscribeToNotification(QStringLiteral("club_log"))) {
        disconnectServer(QStringLiteral("The club log's server %1 cannot be listened to: %2.")
                             .arg(m_address.shown, serverReason(db.driver()->lastError())));
        return false;
    }
    connect(db.driver(), &QSqlDriver::notification, this, &ClubSync::syncNow, Qt::UniqueConnection);
    m_state.online = true;
    m_state.offlineSince = QDateTime();
    m_state.problem.clear();
    return true;
}

// A laptop whose clock is wrong by an hour would win every edit made in that hour elsewhere,
// and list its runs an hour away: every time it sends is put on the server's clock, and every
// time read is put back on its own, so that edits are ordered by one clock.
bool ClubSync::measureClock(QSqlDatabase &db) {
    const Guarded guard(*m_watchdog, db);
    QSqlQuery q(db);
    const QDateTime before = m_clock();
    if (!q.exec(QStringLiteral("SELECT (extract(epoch FROM clock_timestamp()) * 1000)::bigint")) ||
        !q.next()) {
        disconnectServer(QStringLiteral("The club log's server %1 cannot be read: %2.")
                             .arg(m_address.shown, serverReason(q.lastError())));
        return false;
    }
    const QDateTime after = m_clock();
    const qint64 local = before.toMSecsSinceEpoch() + before.msecsTo(after) / 2;
    const qint64 offset = q.value(0).toLongLong() - local;
    m_clockOffsetMs =
        std::abs(offset) < ClockToleranceMs ? 0 : std::llround(offset / 1000.0) * 1000;
    return true;
}

namespace {

void shiftClock(Run &run, qint64 ms) {
    if (ms == 0)
        return;
    for (QDateTime *t :
         {&run.scoredAt, &run.noteEditedAt, &run.deletedChangedAt, &run.teamEditedAt})
        if (t->isValid())
            *t = t->addMSecs(ms);
    if (run.match && run.match->countStartedAt.isValid())
        run.match->countStartedAt = run.match->countStartedAt.addMSecs(ms);
}

} // namespace

void ClubSync::disconnectServer(const QString &why) {
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isValid())
            db.close();
    }
    if (m_state.online || !m_state.offlineSince.isValid())
        m_state.offlineSince = QDateTime::currentDateTime();
    m_state.online = false;
    m_state.problem = why;
}

// Every run changed here after the last one the server was sent, a transaction at a time; the
// mark moves only once the server has committed them. A run the server holds already in the
// same state (sent again after a cut before the mark moved) is not added twice.
void ClubSync::send() {
    const QStringList names = columnNames();
    QStringList same;
    for (const char *name :
         {"note", "note_edited_at", "deleted", "deleted_changed_at", "team", "team_edited_at"})
        same << QStringLiteral("%1 = ?").arg(QLatin1String(name));
    const QString insert =
        QStringLiteral("INSERT INTO club_runs (%1) SELECT %2 WHERE NOT EXISTS (SELECT 1 FROM "
                       "club_runs WHERE run_id = ? AND %3)")
            .arg(names.join(u','), QStringList(names.size(), QStringLiteral("?")).join(u','),
                 same.join(QLatin1String(" AND ")));
    const int sameAt[] = {int(names.indexOf(QLatin1String("note"))),
                          int(names.indexOf(QLatin1String("note_edited_at"))),
                          int(names.indexOf(QLatin1String("deleted"))),
                          int(names.indexOf(QLatin1String("deleted_changed_at"))),
                          int(names.indexOf(QLatin1String("team"))),
                          int(names.indexOf(QLatin1String("team_edited_at")))};
    Store::ClubMarks marks = m_store->clubMarks(m_address.shown);
    for (;;) {
        const QList<Store::Changed> changed = m_store->changedAfter(marks.sent, SentTogether);
        if (changed.isEmpty())
            return;
        QSqlDatabase db = QSqlDatabase::database(m_connection);
        bool ok = true;
        QString why;
        {
            const Guarded guard(*m_watchdog, db);
            ok = db.transaction();
            QSqlQuery q(db);
            ok = ok && q.prepare(insert);
            for (const Store::Changed &c : changed) {
                if (!ok)
                    break;
                if (c.run.id.isEmpty())
                    continue;
                Run run = c.run;
                shiftClock(run, m_clockOffsetMs);
                const QStringList cells = cellsOf(run);
                int k = 0;
                for (const QString &cell : cells)
                    q.bindValue(k++, cell.isNull() ? QStringLiteral("") : cell);
                q.bindValue(k++, cells[0]);
                for (int at : sameAt)
                    q.bindValue(k++, cells[at].isNull() ? QStringLiteral("") : cells[at]);
                ok = q.exec();
            }
            why = serverReason(q.lastError());
            q.finish();
            if (ok) {
                ok = db.commit();
                if (!ok)
                    why = serverReason(db.lastError());
            } else
                db.rollback();
        }
        if (!ok) {
            disconnectServer(QStringLiteral("The club log's server %1 stopped answering while runs "
                                            "were sent: %2.")
                                 .arg(m_address.shown, why));
            return;
        }
        marks.sent = changed.last().number;
        m_store->setClubMarks(m_address.shown, marks);
    }
}

// Every row after the last one read, in the server's order; each checked before it is merged.
void ClubSync::read() {
    if (!m_state.online)
        return;
    const QStringList names = columnNames();
    QStringList cut;
    for (const QString &name : names)
        cut << QStringLiteral("left(%1, %2)").arg(name).arg(cellLimit(name));
    const QString select = QStringLiteral("SELECT seq, %1 FROM club_runs WHERE seq > ? ORDER BY "
                                          "seq LIMIT %2")
                               .arg(cut.join(u','))
                               .arg(ReadTogether);
    Store::ClubMarks marks = m_store->clubMarks(m_address.shown);
    bool any = false;
    for (;;) {
        QSqlDatabase db = QSqlDatabase::database(m_connection);
        QList<std::pair<qint64, QStringList>> rows;
        bool ok = true;
        QString why;
        {
            const Guarded guard(*m_watchdog, db);
            QSqlQuery q(db);
            q.setForwardOnly(true);
            ok = q.prepare(select);
            q.addBindValue(marks.read);
            ok = ok && q.exec();
            while (ok && q.next()) {
                QStringList cells;
                for (int k = 0; k < names.size(); ++k)
                    cells.append(q.value(k + 1).toString());
                rows.append({q.value(0).toLongLong(), cells});
            }
            why = serverReason(q.lastError());
        }
        if (!ok) {
            disconnectServer(QStringLiteral("The club log's server %1 stopped answering while runs "
                                            "were read: %2.")
                                 .arg(m_address.shown, why));
            return;
        }
        if (rows.isEmpty())
            break;
        QStringList refused;
        QList<Run> runs = checkedServerRows(rows, &refused);
        for (Run &run : runs)
            shiftClock(run, -m_clockOffsetMs);
        for (const QString &message : refused)
            emit rowRefused(message);
        if (!runs.isEmpty())
            m_store->merge(runs, Store::From::Server);
        marks.read = rows.last().first;
        m_store->setClubMarks(m_address.shown, marks);
        any = true;
        if (rows.size() < ReadTogether)
            break;
    }
    if (any) {
        // Our own writes are not another program's: the data version seen stays ours.
        m_localVersion = m_store->dataVersion();
        emit merged();
    }
}

} // namespace practice
