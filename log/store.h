// The practice log on disk: an SQLite file of the log's own, written in write-ahead mode, one
// transaction per change. A file that is not a log of ours is never written to.
#pragma once

#include "log/run.h"

#include <QList>
#include <QString>

namespace practice {

struct Identity;

// Why the store cannot go on: the message is one sentence for the user.
struct StoreError {
    QString message;
    // The file is not a log of ours: it is never written, and trying again will not help. Any
    // other error (a full disk, a read-only folder, a lock held too long) may pass.
    bool foreign = false;
};

class Store {
public:
    // The schema this program writes (PRAGMA user_version), and the file's application id.
    // Version 1: the runs; 2: note edit times and deletion markers; 3: team names; 4: the table
    // a run was scored at, and the changes numbered for a club's server.
    static constexpr int SchemaVersion = 4;
    static constexpr int ApplicationId = 0x4F52564C; // "ORVL"

    // Each store is a connection of its own, used by one thread.
    explicit Store(const QString &path);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // Opens the file, making it (and its folder) when there is none, and brings an older
    // schema up to date. Throws StoreError for a file that is not a log of ours (garbage,
    // another program's database, a log of a newer schema, a folder, a pipe or a device),
    // leaving it as it was, and for a file that cannot be opened.
    void open();
    // Opens an existing log to read it only, as it is, also on a read-only disk: nothing is
    // made, migrated or written.
    void openToRead();

    // Adds a run, or replaces the run of the same id; one transaction.
    void record(const Run &run);
    struct Merged {
        int added = 0;   // runs the log did not hold
        int changed = 0; // notes and deletions taken from the runs given
    };
    // Where merged runs come from: a file, or a club's server, which holds them already and is
    // not sent back those the log now holds exactly as the server does.
    enum class From { File, Server };
    // Adds the runs whose ids the log does not hold yet and, for the runs it holds, takes each
    // note and each deletion (or restoring) made later than the log's own; one transaction.
    Merged merge(const QList<Run> &runs, From from = From::File);
    // A note edited, a run deleted at a time (kept as a marker).
    void setNote(const QString &id, const QString &note, const QDateTime &at);
    void remove(const QString &id, const QDateTime &at);
    void setTeam(const QString &id, const QString &team, const QDateTime &at);
    // Every run, in the order scored; with the deletion markers when asked.
    enum class Deleted { Left, Kept };
    QList<Run> runs(Deleted deleted = Deleted::Left);
    // The `count` runs scored last, in the order scored, and the totals of every row in one
    // read: how many rows, the best total and their sum.
    struct Totals {
        int count = 0;
        int best = 0;
        qint64 sum = 0;
    };
    QList<Run> newestRuns(int count, Totals *all);
    // Gives back the pages of the file kept in memory: once every run is read, they are not
    // needed until the next reading.
    void releaseMemory();
    // Changes when another connection (another program) has written to the file.
    qint64 dataVersion();

    // Each change to a run is numbered, in the order made (a run changed again takes a new
    // number): a club's server is sent the runs changed after the last number it was sent.
    struct Changed {
        qint64 number = 0;
        Run run;
    };
    QList<Changed> changedAfter(qint64 number, int most);
    qsizetype countChangedAfter(qint64 number);
    // What the log has sent to and read from the club's server `server`: the last change
    // number sent, and the server's own number of the last row read.
    struct ClubMarks {
        qint64 sent = 0;
        qint64 read = 0;
    };
    ClubMarks clubMarks(const QString &server);
    void setClubMarks(const QString &server, const ClubMarks &marks);

    const QString &path() const { return m_path; }

private:
    void check();
    void judge(const Identity &id);
    QString shownPath() const;
    void migrate(int from);
    void exec(const QString &sql);
    struct Statement {
        QString sql;
        QList<QStringList> rows; // the values bound, one row each time it runs
    };
    QList<int> write(const QList<Statement> &statements);

    QString m_path;
    QString m_connection;
    int m_version = SchemaVersion; // of the file open
};

// The log the program keeps when no file is named: practice-log.sqlite in the program's folder
// of the user's data ($XDG_DATA_HOME/orvex-companion).
QString defaultLogPath();

} // namespace practice
