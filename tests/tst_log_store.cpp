// The practice log on disk: files that are not its own left byte for byte, runs kept through
// kill -9, two programs on one log, and a full or read-only disk that loses nothing.
#include "calculator/scoring.h"
#include "log/run.h"
#include "log/store.h"
#include "log/writer.h"
#include "writer_thread.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <sys/mount.h>

using namespace practice;

namespace {

// The run takes the current UTC time, so runs made one after another differ in time as well as id;
// beam 12 matches the default sheet.
Run runWithNote(const QString &note, int beam = 12) {
    ScoreSheet sheet;
    sheet.beamIndex = beam;
    Run run = newRun(sheet, pointsByMission(sheet), QDateTime::currentDateTimeUtc(), std::nullopt);
    run.note = note;
    return run;
}

QByteArray bytesOf(const QString &path) {
    QFile f(path);
    // A file that cannot be opened reads as no bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sorting lets two sets of runs be compared by id regardless of the order either came in.
QStringList idsOf(const QList<Run> &runs) {
    QStringList ids;
    for (const Run &run : runs)
        ids << run.id;
    ids.sort();
    return ids;
}

// An SQLite database made here, with the pragmas and table given.
void makeDatabase(const QString &path, const QStringList &statements) {
    {
        // The inner block destroys the database handle before removeDatabase, which warns while a
        // handle is still in use; the connection name is freed for the next call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "maker");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString &s : statements)
            QVERIFY2(q.exec(s), qPrintable(s));
        db.close();
    }
    QSqlDatabase::removeDatabase("maker");
}

// The test program started again as a writer of its own: it records `count` runs to the log,
// printing each run's id once its transaction has committed.
int writeRuns(const QString &path, int count, int pauseMs) {
    Store store(path);
    try {
        store.open();
        for (int i = 0; i < count; ++i) {
            const Run run = runWithNote(
                QStringLiteral("writer %1 run %2").arg(QCoreApplication::applicationPid()).arg(i),
                i % 49);
            store.record(run);
            std::printf("%s\n", qPrintable(run.id));
            std::fflush(stdout);
            if (pauseMs)
                QThread::msleep(pauseMs);
        }
    } catch (const StoreError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message));
        return 3;
    }
    return 0;
}

QProcess *startWriter(const QString &path, int count, int pauseMs, QObject *parent) {
    auto *p = new QProcess(parent);
    // The child is this same test program, which main switches to writing runs when it sees
    // --write-runs and three arguments.
    p->setProgram(QCoreApplication::applicationFilePath());
    p->setArguments({"--write-runs", path, QString::number(count), QString::number(pauseMs)});
    // The child's errors go straight to the test's own stderr; only stdout is captured, for
    // printedIds.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start();
    return p;
}

// Reads everything the child has printed so far, one id per non-empty line; called once the child
// has finished.
QStringList printedIds(QProcess *p) {
    QStringList ids;
    for (const QByteArray &line : p->readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            ids << QString::fromLatin1(line);
    return ids;
}

} // namespace

class LogStoreTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void foreignFilesAreLeftAlone_data();
    void foreignFilesAreLeftAlone();
    void newAndEmptyFilesBecomeLogs();
    void runsNotesAndMerges();
    void programsMakeOneLogAtOnce();
    void twoProgramsOnOneLog();
    void writerSeesTheOtherProgramsRuns();
    void newestRunsFirst();
    void killLoopLosesNoCommittedRun();
    void fullDiskKeepsRuns();
    void readOnlyFolderKeepsRuns();

private:
    // One temporary folder shared by every test, removed when the test object is destroyed, so
    // each test uses its own file names.
    QTemporaryDir dir;
};

void LogStoreTest::initTestCase() {
    QVERIFY(dir.isValid());
}

void LogStoreTest::foreignFilesAreLeftAlone_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("statements"); // an SQLite database made with these
    QTest::addColumn<QByteArray>("bytes");       // else a file of these bytes
    QTest::addColumn<QString>("says");

    QTest::newRow("garbage") << "garbage" << QStringList() << QByteArray("\x01\x02garbage\n", 10)
                             << "is not a practice log (it is not an SQLite database)";
    QTest::newRow("text") << "notes.txt" << QStringList() << QByteArray("run_id,total\r\n")
                          << "is not a practice log";
    // The explicit 16 keeps the trailing NUL of SQLite's 16-byte header string, so the file starts
    // like a real database and then holds nothing readable.
    QTest::newRow("SQLite header then garbage")
        << "torn" << QStringList() << QByteArray("SQLite format 3\0", 16) + QByteArray(200, '\x7f')
        << "cannot be read as a practice log";
    QTest::newRow("another program's database")
        << "other.sqlite" << QStringList{"CREATE TABLE contacts (name TEXT)"} << QByteArray()
        << "is another program's database";
    // A WAL-mode database of another program: refusing it must not leave -wal or -shm files
    // behind, which the file listing checks.
    QTest::newRow("another program's database in WAL mode")
        << "other-wal.sqlite"
        << QStringList{"PRAGMA journal_mode=WAL", "CREATE TABLE t (x)", "INSERT INTO t VALUES (1)"}
        << QByteArray() << "another program's database";
    QTest::newRow("another program's id")
        << "other-id.sqlite" << QStringList{"PRAGMA application_id=1234"} << QByteArray()
        << "is another program's database";
    // The program's own application id with a user_version one past the supported schema: refused
    // as foreign, naming the newer version.
    QTest::newRow("a log of a newer schema")
        << "newer.sqlite"
        << QStringList{QStringLiteral("PRAGMA application_id=%1").arg(Store::ApplicationId),
                       QStringLiteral("PRAGMA user_version=%1").arg(Store::SchemaVersion + 1),
                       "CREATE TABLE runs (run_id TEXT)"}
        << QByteArray()
        << QStringLiteral("was written by a newer version of the program (log version %1")
               .arg(Store::SchemaVersion + 1);
}

void LogStoreTest::foreignFilesAreLeftAlone() {
    QFETCH(QString, name);
    QFETCH(QStringList, statements);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    const QString path = dir.filePath(name);
    // No statements means the case gives raw bytes to write instead of a database.
    if (statements.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    } else {
        makeDatabase(path, statements);
    }
    // The content and the folder listing are taken before opening, so the check proves the refusal
    // neither changed the file nor added files beside it.
    const QByteArray before = bytesOf(path);
    const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files);
    Store store(path);
    try {
        store.open();
        QFAIL("the file was taken as a log");
    } catch (const StoreError &e) {
        // Every refusal here is flagged as foreign, and its message names both the reason and the
        // file's path.
        QVERIFY(e.foreign);
        QVERIFY2(e.message.contains(says) && e.message.contains(path), qPrintable(e.message));
    }
    QCOMPARE(bytesOf(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), filesBefore);
}

void LogStoreTest::newAndEmptyFilesBecomeLogs() {
    // A path under folders that do not exist yet, a zero-byte file and a database with nothing in
    // it each become a log.
    const QString fresh = dir.filePath("new/folder/practice-log.sqlite");
    const QString empty = dir.filePath("empty.sqlite");
    QFile(empty).open(QIODevice::WriteOnly);
    const QString emptyDatabase = dir.filePath("empty-database.sqlite");
    makeDatabase(emptyDatabase, {"PRAGMA user_version=0"});
    for (const QString &path : {fresh, empty, emptyDatabase}) {
        Run run = runWithNote(path);
        try {
            Store store(path);
            store.open();
            store.record(run);
        } catch (const StoreError &e) {
            QFAIL(qPrintable(e.message));
        }
        Store again(path);
        again.open();
        // A second store on the same path reads back exactly the one run recorded.
        QCOMPARE(again.runs(), QList<Run>{run});
        QVERIFY(bytesOf(path).startsWith(QByteArray("SQLite format 3\0", 16)));
    }
}

void LogStoreTest::runsNotesAndMerges() {
    const QString path = dir.filePath("merge.sqlite");
    Run a = runWithNote("a", 0), b = runWithNote("b, with \"quotes\"", 48),
        c = runWithNote("c", 30);
    const QDateTime edited = QDateTime::currentDateTimeUtc();
    {
        Store store(path);
        store.open();
        store.record(a);
        store.record(b);
        // Merging a teammate's file that holds some of these runs adds each run once.
        QCOMPARE(store.merge({a, c, b}).added, 1);
        QCOMPARE(store.merge({a, c, b}).added, 0);
        // The note edit and the deletion carry their change time, which the expected runs below
        // are given so that whole runs compare equal.
        store.setNote(a.id, "=edited", edited);
        store.remove(b.id, edited);
        // A run recorded again under its id replaces the old one.
        c.note = "replaced";
        store.record(c);
    }
    a.note = "=edited";
    a.noteEditedAt = edited;
    Store store(path);
    store.open();
    QCOMPARE(idsOf(store.runs()), idsOf({a, c}));
    for (const Run &run : store.runs())
        QCOMPARE(run, run.id == a.id ? a : c);
    // The deleted run stays as a marker, to be passed on.
    b.deleted = true;
    b.deletedChangedAt = edited;
    QCOMPARE(idsOf(store.runs(Store::Deleted::Kept)), idsOf({a, b, c}));
    QVERIFY(store.runs(Store::Deleted::Kept).contains(b));
    // The newest runs the window shows first, and their figures, leave it out too.
    Store::Totals totals;
    // Asking for 10 newest runs when 2 live ones exist gives both, and the totals count only those
    // 2.
    QCOMPARE(idsOf(store.newestRuns(10, &totals)), idsOf({a, c}));
    QCOMPARE(totals.count, 2);
}

// Programs that start on a log no one has made yet: one makes it, and none of them takes the
// log half made for another program's file.
void LogStoreTest::programsMakeOneLogAtOnce() {
    // Eight rounds of four writers racing to create a new log, two runs each: every writer must
    // exit with 0, meaning none was refused, and the log must hold all 8 runs.
    for (int round = 0; round < 8; ++round) {
        const QString path = dir.filePath(QStringLiteral("made-at-once-%1.sqlite").arg(round));
        QList<QProcess *> writers;
        for (int w = 0; w < 4; ++w)
            writers << startWriter(path, 2, 0, this);
        for (QProcess *writer : writers) {
            QVERIFY(writer->waitForFinished(60000));
            QCOMPARE(writer->exitCode(), 0);
        }
        Store store(path);
        store.open();
        QCOMPARE(store.runs().size(), 8);
    }
}

void LogStoreTest::twoProgramsOnOneLog() {
    const QString path = dir.filePath("shared.sqlite");
    // The 1 ms pause between runs lets the two writers interleave their transactions on the shared
    // log.
    QProcess *one = startWriter(path, 60, 1, this);
    QProcess *two = startWriter(path, 60, 1, this);
    QVERIFY(one->waitForFinished(60000) && two->waitForFinished(60000));
    QCOMPARE(one->exitCode(), 0);
    QCOMPARE(two->exitCode(), 0);
    const QStringList written = printedIds(one) + printedIds(two);
    QCOMPARE(written.size(), 120);
    Store store(path);
    store.open();
    QStringList sorted = written;
    sorted.sort();
    // The log holds exactly the 120 printed ids, none lost and none extra.
    QCOMPARE(idsOf(store.runs()), sorted);
}

void LogStoreTest::writerSeesTheOtherProgramsRuns() {
    const QString path = dir.filePath("watched.sqlite");
    WriterThread running(path);
    Writer *writer = running.writer;
    // The spy is attached before the thread starts, so the first load, of an empty log, is caught.
    QSignalSpy loaded(writer, &Writer::runsLoaded);
    running.thread.start();
    QTRY_VERIFY(!loaded.isEmpty());
    QCOMPARE(loaded.takeFirst().at(0).value<QList<Run>>().size(), 0);

    QProcess *other = startWriter(path, 3, 0, this);
    QVERIFY(other->waitForFinished(30000));
    QCOMPARE(other->exitCode(), 0);
    QStringList ids = printedIds(other);
    ids.sort();
    // After another process writes three runs, the writer must notice them by itself and emit them
    // within 5 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(
        !loaded.isEmpty() && idsOf(loaded.last().at(0).value<QList<Run>>()) == ids, 5000);
    running.thread.quit();
    running.thread.wait();
}

// A long log: the writer first hands on the newest runs with the totals of all, the same as
// reading every run gives, then every run.
void LogStoreTest::newestRunsFirst() {
    const QString path = dir.filePath("long.sqlite");
    QList<Run> runs, all;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-3);
    for (int k = 0; k < 320; ++k) {
        Run run = runWithNote(QString(), (k * 17) % 49);
        // Some runs share their time.
        run.scoredAt = start.addSecs(60 * (k - k % 4 / 3));
        runs << run;
    }
    {
        Store store(path);
        store.open();
        store.merge(runs);
        Store::Totals totals;
        all = store.runs();
        // runs() lists the oldest first, so the newest 300 are the last 300 of all 320, while the
        // totals still cover all 320.
        QCOMPARE(store.newestRuns(300, &totals), all.mid(20));
        QCOMPARE(totals.count, 320);
        int best = 0;
        qint64 sum = 0;
        for (const Run &run : runs) {
            best = std::max(best, run.total());
            sum += run.total();
        }
        QCOMPARE(totals.best, best);
        QCOMPARE(totals.sum, sum);
        // Asking for more runs than the log holds gives all of them.
        QCOMPARE(store.newestRuns(400, &totals), all);
    }
    WriterThread running(path);
    QSignalSpy newest(running.writer, &Writer::newestLoaded);
    QSignalSpy loaded(running.writer, &Writer::runsLoaded);
    running.thread.start();
    QTRY_VERIFY(!loaded.isEmpty());
    // The writer first emits newestLoaded once with only the newest runs, the tail of all, and the
    // full count 320; then runsLoaded with every run.
    QCOMPARE(newest.size(), 1);
    const QList<Run> first = newest.front().at(0).value<QList<Run>>();
    QVERIFY(!first.isEmpty() && first.size() < 320);
    QCOMPARE(first, all.mid(320 - first.size()));
    QCOMPARE(newest.front().at(1).toInt(), 320);
    QCOMPARE(loaded.front().at(0).value<QList<Run>>().size(), 320);
}

void LogStoreTest::killLoopLosesNoCommittedRun() {
    const QString path = dir.filePath("killed.sqlite");
    QStringList committed;
    QList<Run> earlier; // every run read back after the previous kill
    for (int round = 0; round < 15; ++round) {
        // 100000 runs are more than the writer can finish before the kill, so it is always killed
        // in the middle of its work.
        QProcess *writer = startWriter(path, 100000, 0, this);
        QVERIFY(writer->waitForStarted());
        // A random wait of 80 to 329 ms varies where in a transaction the kill lands.
        QTest::qWait(80 + QRandomGenerator::global()->bounded(250));
        ::kill(pid_t(writer->processId()), SIGKILL);
        QVERIFY(writer->waitForFinished(10000));
        committed += printedIds(writer);
        delete writer;

        Store store(path);
        store.open();
        const QList<Run> runs = store.runs();
        const QStringList ids = idsOf(runs);
        // Every id any writer printed in any round must still be in the log after reopening.
        for (const QString &id : std::as_const(committed))
            QVERIFY2(ids.contains(id),
                     qPrintable(QStringLiteral("round %1 lost %2").arg(round).arg(id)));
        // Runs of earlier rounds are read back exactly as they were.
        for (const Run &run : std::as_const(earlier))
            QVERIFY(runs.contains(run));
        earlier = runs;
    }
    // Across all rounds, more runs were committed than there were rounds, so the kills did land
    // while writers were committing.
    QVERIFY(committed.size() > 15);
}

void LogStoreTest::fullDiskKeepsRuns() {
    const QString mountPoint = dir.filePath("small-disk");
    QDir().mkpath(mountPoint);
    // Room for the log with the write-ahead log of the runs below (each run also numbers its
    // change for a club's server), and little more.
    if (::mount("tmpfs", qPrintable(mountPoint), "tmpfs", 0, "size=1m") != 0)
        QSKIP("a small tmpfs cannot be mounted here (the test needs to run as root)");
    // Declared right after the mount, the guard lazily unmounts the tmpfs at the end of the test,
    // even when it fails early.
    const auto unmount = qScopeGuard([&] { ::umount2(qPrintable(mountPoint), MNT_DETACH); });
    const QString path = mountPoint + "/practice-log.sqlite";

    WriterThread running(path);
    Writer *writer = running.writer;
    QSignalSpy pending(writer, &Writer::pendingChanged);
    QSignalSpy loaded(writer, &Writer::runsLoaded);
    QSignalSpy refused(writer, &Writer::refused);
    // Checked when the test ends: a full disk must hold runs back, never refuse them.
    const auto neverRefused = qScopeGuard([&] { QVERIFY(refused.isEmpty()); });
    running.thread.start();
    QTRY_VERIFY(!loaded.isEmpty());
    // record is queued to run on the writer's own thread; the run is copied into the call.
    const auto record = [&](const Run &run) {
        QMetaObject::invokeMethod(writer, [writer, run] { writer->record(run); });
    };
    // pendingChanged carries the runs still waiting in memory and, as its second argument, the
    // reason.
    const auto lastPending = [&] { return pending.last().at(0).value<QList<Run>>(); };

    // The disk fills up: the runs wait in memory, with the reason.
    const Run first = runWithNote("before the disk filled");
    record(first);
    // The first run is written while there is space, so the pending list is reported empty.
    QTRY_VERIFY(!pending.isEmpty() && lastPending().isEmpty());
    QFile filler(mountPoint + "/filler");
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // Writes 4 KiB blocks until a write or flush fails, that is until the tmpfs is full.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    QList<Run> waiting;
    for (int i = 0; i < 20; ++i) {
        // Twenty runs with 2000-character notes, each of a different letter, which cannot fit on
        // the full disk.
        waiting << runWithNote(QString(2000, QChar(u'a' + i)));
        record(waiting.last());
    }
    QTRY_VERIFY(!pending.isEmpty() && !lastPending().isEmpty());
    // The reason given for waiting names the log's path.
    QVERIFY2(pending.last().at(1).toString().contains(path),
             qPrintable(pending.last().at(1).toString()));

    // Space again: everything is written, in order.
    filler.close();
    // Removing the filler frees the space; the writer must write the waiting runs without another
    // record call.
    QFile::remove(filler.fileName());
    QTRY_VERIFY_WITH_TIMEOUT(lastPending().isEmpty(), 10000);

    running.thread.quit();
    running.thread.wait();
    Store store(path);
    store.open();
    // The log ends up holding the first run and all twenty waiting ones.
    QCOMPARE(idsOf(store.runs()), idsOf(QList<Run>{first} + waiting));
}

void LogStoreTest::readOnlyFolderKeepsRuns() {
    const QString mountPoint = dir.filePath("read-only-disk");
    QDir().mkpath(mountPoint);
    if (::mount("tmpfs", qPrintable(mountPoint), "tmpfs", MS_RDONLY, "size=512k") != 0)
        QSKIP("a tmpfs cannot be mounted here (the test needs to run as root)");
    const auto unmount = qScopeGuard([&] { ::umount2(qPrintable(mountPoint), MNT_DETACH); });
    const QString path = mountPoint + "/practice-log.sqlite";

    WriterThread running(path);
    Writer *writer = running.writer;
    QSignalSpy pending(writer, &Writer::pendingChanged);
    QSignalSpy refused(writer, &Writer::refused);
    running.thread.start();
    const Run run = runWithNote("while read-only");
    QMetaObject::invokeMethod(writer, [writer, run] { writer->record(run); });
    QTRY_VERIFY(!pending.isEmpty());
    QCOMPARE(idsOf(pending.last().at(0).value<QList<Run>>()), QStringList{run.id});
    QVERIFY2(pending.last().at(1).toString().contains(path),
             qPrintable(pending.last().at(1).toString()));

    // Remounting without MS_RDONLY makes the folder writable; the waiting run must then be written
    // and the pending list emptied.
    QCOMPARE(::mount("tmpfs", qPrintable(mountPoint), "tmpfs", MS_REMOUNT, "size=512k"), 0);
    QTRY_VERIFY_WITH_TIMEOUT(pending.last().at(0).value<QList<Run>>().isEmpty(), 10000);
    QVERIFY(refused.isEmpty());
    running.thread.quit();
    running.thread.wait();
    Store store(path);
    store.open();
    // The log holds exactly the one run that waited while the folder was read-only.
    QCOMPARE(store.runs(), QList<Run>{run});
}

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // With --write-runs and exactly three more arguments the program acts as a child writer
    // instead of running the tests; the core application comes first, as the process id, the
    // program path and the SQL driver use it.
    if (argc == 5 && QByteArray(argv[1]) == "--write-runs")
        return writeRuns(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(),
                         QByteArray(argv[4]).toInt());
    LogStoreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_log_store.moc"
