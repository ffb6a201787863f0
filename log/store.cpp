// The practice log on disk.
#include "log/store.h"

#include "core/typed_text.h"
#include "log/csv.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QVariant>
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace practice {

namespace {

QAtomicInt connections;

[[noreturn]] void fail(const QString &message) {
    throw StoreError{message, false};
}

[[noreturn]] void refuse(const QString &message) {
    throw StoreError{message, true};
}

QString reason(const QSqlError &error) {
    const QString text = error.driverText().isEmpty() ? error.text() : error.driverText();
    const QString detail = error.databaseText();
    return detail.isEmpty() || detail == text ? text : detail;
}

// The table has one text column per cell of a run, in the order of the exported file: those of
// version 1 made the table, and each later version added its own at the end.
QString firstTableColumns() {
    QStringList parts;
    for (const QString &name : columnNames().first(FirstColumnCount))
        parts << (name == QLatin1String("run_id") ? name + QStringLiteral(" TEXT PRIMARY KEY")
                                                  : name + QStringLiteral(" TEXT NOT NULL"));
    return parts.join(u", ");
}

// How many of the columns a table of each version has.
qsizetype columnCount(int version) {
    return ColumnCounts[std::clamp(version, 1, int(std::size(ColumnCounts))) - 1];
}

// The values users edit after a run is scored, each with the time of its last edit.
constexpr std::pair<const char *, const char *> EditedValues[] = {
    {"note", "note_edited_at"},
    {"deleted", "deleted_changed_at"},
    {"team", "team_edited_at"},
};

QString columnList(qsizetype count) {
    return columnNames().first(count).join(u',');
}

QString placeholders(qsizetype count) {
    return QStringList(count, QStringLiteral("?")).join(u',');
}

// How a file that SQLite has not opened yet looks: none, empty, SQLite or something else.
enum class Kind { Missing, Empty, Sqlite, Other, Unreadable, NotAFile };

Kind kindOf(const QString &path) {
    // One look at what the name is: SQLite makes and removes the files beside a log while
    // another program writes it, and a file seen to exist may be gone when asked its type.
    std::error_code error;
    const std::filesystem::file_type type =
        std::filesystem::status(QFile(path).filesystemFileName(), error).type();
    if (type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::none)
        return Kind::Missing;
    if (type != std::filesystem::file_type::regular)
        return Kind::NotAFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.exists() ? Kind::Unreadable : Kind::Missing;
    const QByteArray head = file.read(16);
    if (head.isEmpty() && file.size() == 0)
        return Kind::Empty;
    return head == QByteArray("SQLite format 3\0", 16) ? Kind::Sqlite : Kind::Other;
}

} // namespace

// What a database says it is.
struct Identity {
    bool readable = false;
    QString why;
    int applicationId = 0;
    int userVersion = 0;
    int tables = 0;
};

namespace {

// What tells that a log file changed: the size and time of writing of the file and of its
// write-ahead log.
using FileStamp = std::array<std::pair<std::uintmax_t, std::filesystem::file_time_type>, 2>;

FileStamp stampOf(const QString &path) {
    FileStamp stamp{};
    const QString names[] = {path, path + QStringLiteral("-wal")};
    for (int i = 0; i < 2; ++i) {
        // As the system names it (wide on Windows, the file system's bytes elsewhere).
        const std::filesystem::path file = QFile(names[i]).filesystemFileName();
        std::error_code error;
        stamp[i].first = std::filesystem::file_size(file, error);
        stamp[i].second = std::filesystem::last_write_time(file, error);
    }
    return stamp;
}

Identity identify(const QSqlDatabase &db) {
    Identity id;
    QSqlQuery q(db);
    id.readable = q.exec(QStringLiteral("PRAGMA application_id")) && q.next();
    if (id.readable) {
        id.applicationId = q.value(0).toInt();
        id.readable = q.exec(QStringLiteral("PRAGMA user_version")) && q.next();
    }
    if (id.readable) {
        id.userVersion = q.value(0).toInt();
        id.readable = q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && q.next();
    }
    if (id.readable)
        id.tables = q.value(0).toInt();
    else
        id.why = reason(q.lastError());
    q.finish();
    return id;
}

// The counts of a season's sheets are a handful of texts ("0", "1", "2"): each run read holds
// the one copy of its text rather than a copy of its own, five per run.
class SharedCounts {
public:
    void share(Run &run) {
        for (QString ScoreSheet::*count :
             {&ScoreSheet::pinsDown, &ScoreSheet::flagsUp, &ScoreSheet::blueSquares,
              &ScoreSheet::orangeSquares, &ScoreSheet::loopsInBase}) {
            QString &text = run.sheet.*count;
            const auto known = m_texts.constFind(text);
            if (known != m_texts.cend())
                text = *known;
            else if (m_texts.size() < 64)
                m_texts.insert(text);
        }
    }

private:
    QSet<QString> m_texts;
};

} // namespace

QString defaultLogPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/orvex-companion/practice-log.sqlite");
}

Store::Store(const QString &path)
    : m_path(path)
    , m_connection(QStringLiteral("practice-log-%1").arg(connections.fetchAndAddRelaxed(1))) {}

QString Store::shownPath() const {
    return quotedPath(m_path);
}

Store::~Store() {
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::removeDatabase(m_connection);
}

void Store::open() {
    check();
    const bool fresh = !QFileInfo::exists(m_path) || QFileInfo(m_path).size() == 0;
    if (fresh && !QDir().mkpath(QFileInfo(m_path).absolutePath()))
        fail(QStringLiteral("The folder of the practice log %1 cannot be made.").arg(shownPath()));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open())
        fail(QStringLiteral("The practice log %1 cannot be opened: %2.")
                 .arg(shownPath(), reason(db.lastError())));
    // Asked again before anything is written: a database in WAL mode may hold in its write-ahead
    // log what its main file, read above, does not show yet.
    // Its questions in one read, so that a log another program makes meanwhile is seen whole or
    // not at all.
    QSqlQuery(db).exec(QStringLiteral("BEGIN"));
    const Identity id = identify(db);
    QSqlQuery(db).exec(QStringLiteral("COMMIT"));
    if (!id.readable)
        fail(QStringLiteral("The practice log %1 cannot be read: %2.").arg(shownPath(), id.why));
    judge(id);
    // Readers and the writer of other programs do not wait for each other; a commit is on disk
    // when it returns (FULL syncs the write-ahead log at every commit).
    exec(QStringLiteral("PRAGMA busy_timeout=10000"));
    QSqlQuery mode(db);
    if (!mode.exec(QStringLiteral("PRAGMA journal_mode")) || !mode.next())
        fail(QStringLiteral("The practice log %1 cannot be read: %2.")
                 .arg(shownPath(), reason(mode.lastError())));
    // Switching needs the file to itself: a log made a moment ago by another program may still
    // be busy, and SQLite does not wait for that, so it is tried again for a while.
    QString journal = mode.value(0).toString();
    mode.finish();
    for (int attempt = 0; journal != QLatin1String("wal"); ++attempt) {
        if (attempt == 100)
            fail(QStringLiteral("The practice log %1 cannot be written: %2.")
                     .arg(shownPath(), reason(mode.lastError())));
        if (attempt > 0)
            QThread::msleep(50);
        journal = mode.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && mode.next()
                      ? mode.value(0).toString()
                      : QString();
        mode.finish();
    }
    exec(QStringLiteral("PRAGMA synchronous=FULL"));
    QSqlQuery version(db);
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next())
        fail(QStringLiteral("The practice log %1 cannot be read: %2.")
                 .arg(shownPath(), reason(version.lastError())));
    const int from = version.value(0).toInt();
    // A statement left open keeps its read snapshot, and SQLite would refuse the write lock at
    // once, without waiting, once another program has written.
    version.finish();
    migrate(from);
}

void Store::openToRead() {
    check();
    switch (kindOf(m_path)) {
    case Kind::Missing:
        fail(QStringLiteral("There is no practice log at %1.").arg(shownPath()));
    case Kind::Empty:
        m_version = 0;
        return;
    default:
        break;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    const auto version = [&]() -> std::optional<int> {
        if (!db.open())
            return std::nullopt;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
            return std::nullopt;
        return q.value(0).toInt();
    };
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
    std::optional<int> read = version();
    if (!read) {
        // On a read-only disk SQLite cannot make the shared-memory file a log in write-ahead
        // mode needs: the file is then read as it stands, since no one can be writing it.
        db.close();
        db.setDatabaseName(
            QUrl::fromLocalFile(QFileInfo(m_path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
            QStringLiteral("?immutable=1"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        read = version();
    }
    if (!read)
        fail(QStringLiteral("The practice log %1 cannot be read: %2.")
                 .arg(shownPath(), reason(db.lastError())));
    m_version = *read;
}

void Store::judge(const Identity &id) {
    if (!id.readable)
        refuse(QStringLiteral(
                   "The file %1 cannot be read as a practice log (%2), so the program leaves it "
                   "as it is and records nothing.")
                   .arg(shownPath(), id.why));
    if (id.applicationId == ApplicationId && id.userVersion > SchemaVersion)
        refuse(
            QStringLiteral("The file %1 was written by a newer version of the program (log version "
                           "%2; this one reads up to %3), so it is left as it is and nothing "
                           "is recorded.")
                .arg(shownPath())
                .arg(id.userVersion)
                .arg(SchemaVersion));
    // An empty database is a log still to be made; anything else must carry our id.
    if (id.applicationId != ApplicationId && !(id.applicationId == 0 && id.tables == 0))
        refuse(
            QStringLiteral("The file %1 is another program's database, not a practice log, so the "
                           "program leaves it as it is and records nothing.")
                .arg(shownPath()));
}

// Looks at the file before anything may write to it: SQLite opened read-only, and nothing else.
void Store::check() {
    // Opening a pipe or a device could block for good; SQLite's files beside the log too.
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        if (kindOf(m_path + QLatin1String(suffix)) == Kind::NotAFile)
            refuse(QStringLiteral("The file %1 beside the practice log is not a regular file, so "
                                  "the program leaves the log as it is and records nothing.")
                       .arg(quotedPath(m_path + QLatin1String(suffix))));
    switch (kindOf(m_path)) {
    case Kind::NotAFile:
        refuse(QStringLiteral("The practice log %1 is not a regular file (it is a folder, a pipe, "
                              "a device or a socket), so the program leaves it as it is and "
                              "records nothing.")
                   .arg(shownPath()));
    case Kind::Missing:
    case Kind::Empty:
        return;
    case Kind::Unreadable:
        fail(QStringLiteral("The practice log %1 cannot be read.").arg(shownPath()));
    case Kind::Other:
        refuse(QStringLiteral(
                   "The file %1 is not a practice log (it is not an SQLite database), so the "
                   "program leaves it as it is and records nothing.")
                   .arg(shownPath()));
    case Kind::Sqlite:
        break;
    }
    // Another program may be making the log, or writing to it, while it is read here: a
    // reading taken while the file changed may be torn, and is taken again.
    Identity id;
    bool whole = true;
    for (int attempt = 0;; ++attempt) {
        const FileStamp before = stampOf(m_path);
        const QString probe = m_connection + QStringLiteral("-check");
        // With no write-ahead log beside it, the file is whole and is read as immutable: SQLite
        // then makes no journal, write-ahead log or shared-memory file beside it, which read-only
        // alone would for a database in WAL mode. With one (a program writes it now, or ended
        // without closing it), the main file alone may be incomplete, and read-only is the way to
        // read it.
        const QFileInfo wal(m_path + QStringLiteral("-wal"));
        whole = !wal.exists() || wal.size() == 0;
        id = Identity();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), probe);
            if (whole) {
                db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(m_path).absoluteFilePath())
                                       .toString(QUrl::FullyEncoded) +
                                   QStringLiteral("?immutable=1"));
                db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
            } else {
                db.setDatabaseName(m_path);
                db.setConnectOptions(
                    QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
            }
            if (db.open()) {
                QSqlQuery(db).exec(QStringLiteral("BEGIN"));
                id = identify(db);
                QSqlQuery(db).exec(QStringLiteral("COMMIT"));
            } else
                id.why = reason(db.lastError());
            db.close();
        }
        QSqlDatabase::removeDatabase(probe);
        if (stampOf(m_path) == before || attempt == 50)
            break;
        QThread::msleep(20);
    }
    // A file being written may be unreadable for a moment; one that is whole is what it is.
    if (!id.readable && !whole)
        fail(QStringLiteral("The practice log %1 cannot be read: %2.").arg(shownPath(), id.why));
    judge(id);
}

// The steps from each schema to the next; a log of an older version is brought up to date in
// one transaction.
void Store::migrate(int from) {
    m_version = SchemaVersion;
    if (from == SchemaVersion)
        return;
    // Under the write lock, and asked again: another program may have made the log meanwhile.
    exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        const Identity id = identify(QSqlDatabase::database(m_connection));
        if (!id.readable)
            fail(
                QStringLiteral("The practice log %1 cannot be read: %2.").arg(shownPath(), id.why));
        judge(id);
        from = id.userVersion;
        if (from < 1) {
            exec(QStringLiteral("CREATE TABLE runs (%1)").arg(firstTableColumns()));
            exec(QStringLiteral("CREATE INDEX runs_by_time ON runs (scored_at)"));
            exec(QStringLiteral("PRAGMA application_id=%1").arg(ApplicationId));
        }
        if (from < 2) {
            // Empty text is "never": an edit time, then whether the run is deleted and since
            // when.
            exec(QStringLiteral(
                "ALTER TABLE runs ADD COLUMN note_edited_at TEXT NOT NULL DEFAULT ''"));
            exec(QStringLiteral("ALTER TABLE runs ADD COLUMN deleted TEXT NOT NULL DEFAULT '0'"));
            exec(QStringLiteral(
                "ALTER TABLE runs ADD COLUMN deleted_changed_at TEXT NOT NULL DEFAULT ''"));
        }
        if (from < 3) {
            exec(QStringLiteral("ALTER TABLE runs ADD COLUMN team TEXT NOT NULL DEFAULT ''"));
            exec(QStringLiteral(
                "ALTER TABLE runs ADD COLUMN team_edited_at TEXT NOT NULL DEFAULT ''"));
        }
        if (from < 4) {
            exec(QStringLiteral("ALTER TABLE runs ADD COLUMN table_name TEXT NOT NULL DEFAULT ''"));
            // Every run added or changed takes the next number, so that what a club's server
            // has not been sent is found by one look at an index. The runs already held are
            // numbered in the order scored.
            // A change the server sent is kept "known" to it: it is not sent back.
            exec(QStringLiteral("CREATE TABLE run_changes (run_id TEXT PRIMARY KEY, change INTEGER "
                                "NOT NULL, known INTEGER NOT NULL DEFAULT 0)"));
            exec(QStringLiteral("CREATE INDEX run_changes_in_order ON run_changes (change)"));
            exec(QStringLiteral("INSERT INTO run_changes SELECT run_id, row_number() OVER "
                                "(ORDER BY scored_at, run_id), 0 FROM runs"));
            for (const char *event : {"INSERT", "UPDATE"})
                exec(QStringLiteral(
                         "CREATE TRIGGER runs_numbered_%1 AFTER %2 ON runs BEGIN INSERT OR REPLACE "
                         "INTO run_changes VALUES (NEW.run_id, (SELECT coalesce(max(change), 0) + "
                         "1 FROM run_changes), 0); END")
                         .arg(QString::fromLatin1(event).toLower(), QLatin1String(event)));
            exec(QStringLiteral("CREATE TABLE club_marks (server TEXT PRIMARY KEY, sent INTEGER "
                                "NOT NULL DEFAULT 0, read INTEGER NOT NULL DEFAULT 0)"));
        }
        exec(QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion));
        exec(QStringLiteral("COMMIT"));
    } catch (const StoreError &) {
        QSqlQuery(QSqlDatabase::database(m_connection)).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void Store::exec(const QString &sql) {
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!q.exec(sql))
        fail(QStringLiteral("The practice log %1 cannot be written: %2.")
                 .arg(shownPath(), reason(q.lastError())));
}

// One transaction for all the statements and rows: on any failure none of them is written.
// Returns the number of rows each statement changed.
QList<int> Store::write(const QList<Statement> &statements) {
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    // The write lock at once: a transaction that reads first could find, when it comes to
    // write, that another program has written meanwhile, and fail without waiting.
    exec(QStringLiteral("BEGIN IMMEDIATE"));
    QList<int> changed;
    bool ok = true;
    QString why;
    for (const Statement &statement : statements) {
        QSqlQuery q(db);
        ok = q.prepare(statement.sql);
        changed.append(0);
        for (qsizetype r = 0; ok && r < statement.rows.size(); ++r) {
            const QStringList &row = statement.rows[r];
            for (qsizetype k = 0; k < row.size(); ++k)
                // An empty cell is empty text, not NULL.
                q.bindValue(int(k), row[k].isNull() ? QStringLiteral("") : row[k]);
            ok = q.exec();
            if (ok)
                changed.back() += std::max(0, q.numRowsAffected());
        }
        why = reason(q.lastError());
        q.finish();
        if (!ok)
            break;
    }
    QSqlQuery end(db);
    if (ok) {
        if (end.exec(QStringLiteral("COMMIT")))
            return changed;
        why = reason(end.lastError());
    }
    end.exec(QStringLiteral("ROLLBACK"));
    fail(QStringLiteral("The practice log %1 cannot be written: %2.").arg(shownPath(), why));
}

void Store::record(const Run &run) {
    const qsizetype n = columnNames().size();
    write({{QStringLiteral("INSERT OR REPLACE INTO runs (%1) VALUES (%2)")
                .arg(columnList(n), placeholders(n)),
            {cellsOf(run)}}});
}

Store::Merged Store::merge(const QList<Run> &runs, From from) {
    QList<QStringList> rows;
    rows.reserve(runs.size());
    for (const Run &run : runs)
        rows.append(cellsOf(run));
    const qsizetype n = columnNames().size();
    QList<Statement> statements{{QStringLiteral("INSERT OR IGNORE INTO runs (%1) VALUES (%2)")
                                     .arg(columnList(n), placeholders(n)),
                                 rows}};
    // Then, for each value the users edit, the later of two edits wins; of two at the same time
    // the greater text, so that every laptop comes to the same run in whatever order the files
    // meet.
    const QStringList names = columnNames();
    for (const auto &[value, time] : EditedValues) {
        const qsizetype v = names.indexOf(QLatin1String(value));
        const qsizetype t = names.indexOf(QLatin1String(time));
        Statement statement{QStringLiteral("UPDATE runs SET %1 = ?, %2 = ? WHERE run_id = ? AND "
                                           "(%2 < ? OR (%2 = ? AND %1 < ?))")
                                .arg(QLatin1String(value), QLatin1String(time)),
                            {}};
        for (const QStringList &cells : rows)
            statement.rows.append({cells[v], cells[t], cells[0], cells[t], cells[t], cells[v]});
        statements.append(statement);
    }
    const qsizetype counted = statements.size();
    if (from == From::Server) {
        // A run the log now holds exactly as the server sent it is not sent back to it; one
        // that kept a later edit of the log's own is.
        QString same;
        for (const auto &[value, time] : EditedValues)
            same += QStringLiteral(" AND %1 = ? AND %2 = ?")
                        .arg(QLatin1String(value), QLatin1String(time));
        Statement quiet{QStringLiteral("UPDATE run_changes SET known = 1 WHERE run_id = ? AND "
                                       "EXISTS (SELECT 1 FROM runs WHERE run_id = ?%1)")
                            .arg(same),
                        {}};
        for (const QStringList &cells : rows) {
            QStringList bound{cells[0], cells[0]};
            for (const auto &[value, time] : EditedValues)
                bound << cells[names.indexOf(QLatin1String(value))]
                      << cells[names.indexOf(QLatin1String(time))];
            quiet.rows.append(bound);
        }
        statements.append(quiet);
    }
    const QList<int> changed = write(statements);
    Merged merged{changed[0], 0};
    for (qsizetype k = 1; k < counted; ++k)
        merged.changed += changed[k];
    return merged;
}

namespace {
QString timeCell(const QDateTime &at) {
    return at.toUTC().toString(Qt::ISODateWithMs);
}
} // namespace

void Store::setNote(const QString &id, const QString &note, const QDateTime &at) {
    write({{QStringLiteral("UPDATE runs SET note = ?, note_edited_at = ? WHERE run_id = ?"),
            {{csv::guardedText(note), timeCell(at), id}}}});
}

void Store::setTeam(const QString &id, const QString &team, const QDateTime &at) {
    write({{QStringLiteral("UPDATE runs SET team = ?, team_edited_at = ? WHERE run_id = ?"),
            {{csv::guardedText(team), timeCell(at), id}}}});
}

void Store::remove(const QString &id, const QDateTime &at) {
    write(
        {{QStringLiteral("UPDATE runs SET deleted = '1', deleted_changed_at = ? WHERE run_id = ?"),
          {{timeCell(at), id}}}});
}

namespace {

// The runs of the rows a query reads, each row `width` cells.
QList<Run> runsOfRows(QSqlQuery &q, qsizetype width) {
    QList<Run> runs;
    QStringList cells;
    SharedCounts counts;
    while (q.next()) {
        cells.clear();
        for (int k = 0; k < width; ++k)
            cells.append(q.value(k).toString());
        try {
            // Every row was checked against the rules before it was written.
            runs.append(runFromCells(cells, false));
            counts.share(runs.back());
        } catch (const CellError &) {
            // A row some other hand has changed is left in the file and out of the figures.
        }
    }
    return runs;
}

} // namespace

QList<Run> Store::runs(Deleted deleted) {
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.setForwardOnly(true);
    // An empty file opened to read has no table yet.
    if (m_version == 0)
        return {};
    const qsizetype width = columnCount(m_version);
    const QString which = m_version >= 2 && deleted == Deleted::Left
                              ? QStringLiteral(" WHERE deleted = '0'")
                              : QString();
    if (!q.exec(QStringLiteral("SELECT %1 FROM runs%2 ORDER BY scored_at, run_id")
                    .arg(columnList(width), which)))
        fail(QStringLiteral("The practice log %1 cannot be read: %2.")
                 .arg(shownPath(), reason(q.lastError())));
    QList<Run> runs = runsOfRows(q, width);
    q.finish();
    return runs;
}

QList<Store::Changed> Store::changedAfter(qint64 number, int most) {
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.setForwardOnly(true);
    const qsizetype width = columnNames().size();
    QStringList columns;
    for (const QString &name : columnNames().first(width))
        columns << QStringLiteral("runs.") + name;
    q.prepare(
        QStringLiteral("SELECT run_changes.change, %1 FROM run_changes JOIN runs USING "
                       "(run_id) WHERE run_changes.change > ? AND NOT run_changes.known ORDER "
                       "BY run_changes.change "
                       "LIMIT ?")
            .arg(columns.join(u',')));
    q.addBindValue(number);
    q.addBindValue(most);
    if (!q.exec())
        fail(QStringLiteral("The practice log %1 cannot be read: %2.")
                 .arg(shownPath(), reason(q.lastError())));
    QList<Changed> changed;
    QStringList cells;
    while (q.next()) {
        cells.clear();
        for (int k = 0; k < width; ++k)
            cells.append(q.value(k + 1).toString());
        try {
            changed.append({q.value(0).toLongLong(), runFromCells(cells, false)});
        } catch (const CellError &) {
            // A row some other hand has changed is not sent either; its number is passed.
            changed.append({q.value(0).toLongLong(), Run()});
        }
    }
    q.finish();
    return changed;
}

qsizetype Store::countChangedAfter(qint64 number) {
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT count(*) FROM run_changes WHERE change > ? AND NOT known"));
    q.addBindValue(number);
    if (!q.exec() || !q.next())
        fail(QStringLiteral("The practice log %1 cannot be read: %2.")
                 .arg(shownPath(), reason(q.lastError())));
    const qsizetype count = q.value(0).toLongLong();
    q.finish();
    return count;
}

Store::ClubMarks Store::clubMarks(const QString &server) {
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT sent, read FROM club_marks WHERE server = ?"));
    q.addBindValue(server);
    if (!q.exec())
        fail(QStringLiteral("The practice log %1 cannot be read: %2.")
                 .arg(shownPath(), reason(q.lastError())));
    ClubMarks marks;
    if (q.next())
        marks = {q.value(0).toLongLong(), q.value(1).toLongLong()};
    q.finish();
    return marks;
}

void Store::setClubMarks(const QString &server, const ClubMarks &marks) {
    write(
        {{QStringLiteral("INSERT OR REPLACE INTO club_marks (server, sent, read) VALUES (?, ?, ?)"),
          {{server, QString::number(marks.sent), QString::number(marks.read)}}}});
}

QList<Run> Store::newestRuns(int count, Totals *all) {
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    const auto failed = [&](const QSqlQuery &q) {
        const QString why = reason(q.lastError());
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        fail(QStringLiteral("The practice log %1 cannot be read: %2.").arg(shownPath(), why));
    };
    // Deletion markers are no runs to show.
    const QString live = m_version >= 2 ? QStringLiteral(" WHERE deleted = '0'") : QString();
    const qsizetype width = columnCount(m_version);
    // One read: the figures and the runs of the same moment.
    QSqlQuery(db).exec(QStringLiteral("BEGIN"));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT count(*), max(CAST(total AS INTEGER)), "
                               "sum(CAST(total AS INTEGER)) FROM runs") +
                live) ||
        !q.next())
        failed(q);
    *all = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toLongLong()};
    q.finish();
    if (!q.exec(
            QStringLiteral("SELECT %1 FROM runs%2 ORDER BY scored_at DESC, run_id DESC LIMIT %3")
                .arg(columnList(width), live)
                .arg(count)))
        failed(q);
    QList<Run> runs = runsOfRows(q, width);
    // Read newest first, shown in the order scored.
    std::reverse(runs.begin(), runs.end());
    q.finish();
    QSqlQuery(db).exec(QStringLiteral("COMMIT"));
    return runs;
}

void Store::releaseMemory() {
    QSqlQuery(QSqlDatabase::database(m_connection)).exec(QStringLiteral("PRAGMA shrink_memory"));
}

qint64 Store::dataVersion() {
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!q.exec(QStringLiteral("PRAGMA data_version")) || !q.next())
        return -1;
    const qint64 version = q.value(0).toLongLong();
    q.finish();
    return version;
}

} // namespace practice
