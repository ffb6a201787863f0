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
    static constexpr int SchemaVersion = 1;
    static constexpr int ApplicationId = 0x4F52564C; // "ORVL"

    // Each store is a connection of its own, used by one thread.
    explicit Store(const QString &path);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // Opens the file, making it (and its folder) when there is none, and brings an older
    // schema up to date. Throws StoreError for a file that is not a log of ours (garbage,
    // another program's database, a log of a newer schema), leaving it as it was, and for a
    // file that cannot be opened.
    void open();

    // Adds a run, or replaces the run of the same id; one transaction.
    void record(const Run &run);
    // Adds the runs whose ids the log does not hold yet, all in one transaction, and returns
    // how many were new.
    int merge(const QList<Run> &runs);
    void setNote(const QString &id, const QString &note);
    void remove(const QString &id);
    // Every run, in the order scored.
    QList<Run> runs();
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

    const QString &path() const { return m_path; }

private:
    void check();
    void judge(const Identity &id);
    void migrate(int from);
    void exec(const QString &sql);
    // Returns the number of rows changed.
    int write(const QString &sql, const QList<QStringList> &rows);

    QString m_path;
    QString m_connection;
};

// The log the program keeps when no file is named: practice-log.sqlite in the program's folder
// of the user's data ($XDG_DATA_HOME/orvex-companion).
QString defaultLogPath();

} // namespace practice
