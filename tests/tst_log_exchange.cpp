// Sharing the practice log between laptops: notes and deletions that come to the same state on
// every laptop in whatever order the files meet, logs of every earlier version, exports that are
// whole or nothing and go only where a file may, imports of a bounded size, and logs that cannot
// block the program.
#include "calculator/scoring.h"
#include "core/typed_text.h"
#include "log/csv.h"
#include "log/exchange.h"
#include "log/practice_log.h"
#include "log/run.h"
#include "log/store.h"
#include "log/writer.h"
#include "writer_thread.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// Exercises the practice log's sharing paths end to end: Store files built on disk from helper
// runs, CSV bytes from exportRuns read back by importRuns and merged, and the command-line
// module's exportLog and importLog, which return 0 or 1 and fill in a message. The Writer on its
// WriterThread is driven by queued calls and watched through QSignalSpy on its finished, refused,
// availabilityChanged and runsLoaded signals. Every file comes from newPath, so each test and data
// row gets fresh paths in one temporary folder. The tests that need a small or read-only tmpfs
// skip themselves when SmallDisk cannot mount.
extern "C" const practice::Module *companionPracticeLog();

using namespace practice;

namespace {

// A default score sheet with only the beam index set, scored with pointsByMission, recorded at the
// given time.
Run runAt(int beam, const QDateTime &at) {
    ScoreSheet sheet;
    sheet.beamIndex = beam;
    return newRun(sheet, pointsByMission(sheet), at, std::nullopt);
}

QList<Run> season(int count) {
    QList<Run> runs;
    // Runs one minute apart from 09:00 UTC, with the beam cycling through 0..48; run 50, for
    // example, has beam 1 and is stamped 09:50.
    const QDateTime start(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < count; ++i)
        runs << runAt(i % 49, start.addSecs(60LL * i));
    return runs;
}

// A file that cannot be opened reads as empty, so tests treat an empty result as "no earlier
// content to compare".
QByteArray bytesOf(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    // True only when the file opens and every byte is written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Opens a new or existing log and merges the runs into it; the store is destroyed when the
// function returns.
void makeLog(const QString &path, const QList<Run> &runs) {
    Store store(path);
    store.open();
    store.merge(runs);
}

// A small file system of our own (Linux, as root), unmounted when the test ends.
struct SmallDisk {
    QString path;
    bool mounted = false;
    SmallDisk(const QString &where, const char *size, unsigned long flags = 0)
        : path(where) {
        QDir().mkpath(path);
        // mounted stays false when the mount call fails, as it does without root, and callers skip
        // on that.
        mounted = ::mount("tmpfs", qPrintable(path), "tmpfs", flags,
                          qPrintable(QStringLiteral("size=%1").arg(QLatin1String(size)))) == 0;
    }
    bool remount(unsigned long flags) {
        // Remounts with no data string; passing 0 keeps MS_RDONLY out, which makes a read-only
        // disk writable again.
        return ::mount("tmpfs", qPrintable(path), "tmpfs", MS_REMOUNT | flags, nullptr) == 0;
    }
    ~SmallDisk() {
        // A lazy detach, and only for a mount this object made.
        if (mounted)
            ::umount2(qPrintable(path), MNT_DETACH);
    }
};

// A change one laptop makes to the shared run, at a minute of the day.
struct Edit {
    char laptop; // 'A', 'B' or 'C'
    enum Kind { Note, Delete, Restore, Team } kind;
    // The text of a Note, and for Team the team name; Delete and Restore leave it empty.
    QString note;
    // Minutes after noon of the test day in laptopsAgree, which become the edit's time.
    int minute;
};

} // namespace

// Lets QList<Edit> be a QTest data column.
Q_DECLARE_METATYPE(QList<Edit>)

class LogExchangeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    void laptopsAgree_data();
    void laptopsAgree();
    void earlierVersionsOpen_data();
    void earlierVersionsOpen();
    void exportTargets_data();
    void exportTargets();
    void shortWriteIsAFailure();
    void readOnlyLogExports();
    void logsThatAreNotFiles_data();
    void logsThatAreNotFiles();
    void logThatOpensLateIsRead();
    void readOnlyLogShowsItsRuns();
    void importBounds_data();
    void importBounds();
    void pathsAreShownSafely_data();
    void pathsAreShownSafely();

private:
    // One folder for the whole run; files are not removed between tests.
    QTemporaryDir dir;
    int made = 0;
    // The counter prefix makes every call a new path even for the same name: the first call with
    // "x" gives "1-x", the next "2-x".
    QString newPath(const QString &name) {
        return dir.filePath(QStringLiteral("%1-%2").arg(++made).arg(name));
    }
};

// The state of one run after its laptops' edits meet: for the note, the deletion and the team,
// the latest change wins; of two notes at the same time, the greater text.
void LogExchangeTest::laptopsAgree_data() {
    QTest::addColumn<QList<Edit>>("edits");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("team");

    // The note and the deletion are kept apart: a later delete does not clear the note.
    QTest::newRow("A edits, B deletes later")
        << QList<Edit>{{'A', Edit::Note, "arm fixed", 1}, {'B', Edit::Delete, {}, 2}} << "arm fixed"
        << true << "";
    QTest::newRow("B deletes, A edits later")
        << QList<Edit>{{'B', Edit::Delete, {}, 1}, {'A', Edit::Note, "arm fixed", 2}} << "arm fixed"
        << true << "";
    // A's restore at minute 3 is later than B's delete at minute 1, so the run ends up not
    // deleted.
    QTest::newRow("B deletes, A deletes and restores later")
        << QList<Edit>{{'B', Edit::Delete, {}, 1},
                       {'A', Edit::Delete, {}, 2},
                       {'A', Edit::Restore, {}, 3}}
        << "" << false << "";
    QTest::newRow("A restores, B deletes later") << QList<Edit>{{'A', Edit::Delete, {}, 1},
                                                                {'A', Edit::Restore, {}, 2},
                                                                {'B', Edit::Delete, {}, 3}}
                                                 << "" << true << "";
    // Listed out of order, so the outcome rests on the edit times, not on the order of the list.
    QTest::newRow("three notes, the latest wins") << QList<Edit>{{'A', Edit::Note, "first", 1},
                                                                 {'C', Edit::Note, "=last", 3},
                                                                 {'B', Edit::Note, "second", 2}}
                                                  << "=last" << false << "";
    QTest::newRow("B names the team, C renames it later, A edits the note")
        << QList<Edit>{{'B', Edit::Team, "Gearheads", 1},
                       {'C', Edit::Team, "Gearheads II", 4},
                       {'A', Edit::Note, "new gripper", 2}}
        << "new gripper" << false << "Gearheads II";
    // Equal times: "banana" sorts after "apple" and wins.
    QTest::newRow("two notes at once")
        << QList<Edit>{{'A', Edit::Note, "apple", 5}, {'B', Edit::Note, "banana", 5}} << "banana"
        << false << "";
}

void LogExchangeTest::laptopsAgree() {
    QFETCH(QList<Edit>, edits);
    QFETCH(QString, note);
    QFETCH(bool, deleted);
    QFETCH(QString, team);
    const QDateTime day(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    // Every laptop records this run; only C also records the other one, to show merges keep runs
    // that only one side has.
    const Run shared = runAt(30, day);
    const Run other = runAt(12, day.addSecs(30));

    // Each laptop's log with the shared run and its own edits, as a file it exports.
    const auto laptop = [&](char name) {
        // Each call builds a new file, so calling laptop again starts from a clean log.
        const QString path = newPath(QStringLiteral("laptop-%1.sqlite").arg(QLatin1Char(name)));
        Store store(path);
        store.open();
        store.record(shared);
        if (name == 'C')
            store.record(other);
        for (const Edit &edit : edits) {
            if (edit.laptop != name)
                continue;
            const QDateTime at = day.addSecs(60LL * edit.minute);
            if (edit.kind == Edit::Note)
                store.setNote(shared.id, edit.note, at);
            else if (edit.kind == Edit::Team)
                store.setTeam(shared.id, edit.note, at);
            else if (edit.kind == Edit::Delete)
                store.remove(shared.id, at);
            else {
                // Undo in the window puts the run back as it was, restored now.
                Run run = store.runs(Store::Deleted::Kept).front();
                run.deleted = false;
                // The restore carries its own deletion time, so a merge can weigh it against B's
                // earlier delete.
                run.deletedChangedAt = at;
                store.record(run);
            }
        }
        return path;
    };
    const auto exported = [](const QString &path) {
        Store store(path);
        store.open();
        // Exports deleted runs too, so a deletion travels to the other laptops along with its
        // time.
        return exportRuns(store.runs(Store::Deleted::Kept));
    };
    const auto stateOf = [&](const QString &path) {
        Store store(path);
        store.open();
        // Searches the deleted runs too; a run lost in a merge yields "(missing)" and fails the
        // compare.
        for (const Run &run : store.runs(Store::Deleted::Kept))
            if (run.id == shared.id)
                return std::make_tuple(run.note, run.deleted, run.team);
        return std::make_tuple(QStringLiteral("(missing)"), false, QString());
    };

    // C takes A's and B's files in either order, and each file twice.
    const QList<QList<char>> orders = {{'A', 'B'}, {'B', 'A'}, {'A', 'B', 'A', 'B'}};
    for (const QList<char> &order : orders) {
        // New laptops for each order, so merges from the previous order do not carry over.
        const QString a = laptop('A'), b = laptop('B'), c = laptop('C');
        for (char from : order) {
            Store store(c);
            store.open();
            store.merge(importRuns(exported(from == 'A' ? a : b)));
        }
        QCOMPARE(stateOf(c), std::make_tuple(note, deleted, team));
        // The runs C holds that the others do not are still there.
        Store store(c);
        store.open();
        // runs() with no argument leaves out deleted runs; the other run is never deleted, so it
        // must be listed.
        QCOMPARE(store.runs().contains(other), true);
    }
    // A and B take each other's file, then C's: all three agree.
    const QString a = laptop('A'), b = laptop('B'), c = laptop('C');
    // All three files are exported before any merge, so each holds only its own laptop's edits and
    // nothing is relayed.
    const QByteArray fromA = exported(a), fromB = exported(b), fromC = exported(c);
    // Each laptop takes the other two files, in a different order for each.
    for (const auto &[path, files] : {std::make_pair(a, QList<QByteArray>{fromB, fromC}),
                                      std::make_pair(b, QList<QByteArray>{fromC, fromA}),
                                      std::make_pair(c, QList<QByteArray>{fromA, fromB})}) {
        Store store(path);
        store.open();
        for (const QByteArray &file : files)
            store.merge(importRuns(file));
    }
    for (const QString &path : {a, b, c})
        QCOMPARE(stateOf(path), std::make_tuple(note, deleted, team));
}

// Every schema the program ever wrote, as a committed log: read as it is, and brought up to
// date with its runs and notes kept.
void LogExchangeTest::earlierVersionsOpen_data() {
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("runsOf"); // an exported file of the same runs

    QTest::newRow("version 1") << QFINDTESTDATA("data/practice-log-v1.sqlite")
                               << QFINDTESTDATA("fuzz/corpus/log_csv/two_runs_quoted");
    // With a note's edit time and a deletion marker, and the file it exported.
    QTest::newRow("version 2") << QFINDTESTDATA("data/practice-log-v2.sqlite")
                               << QFINDTESTDATA("data/practice-log-v2.csv");
    // With team names, edited notes and a deletion marker, and the file it exported.
    QTest::newRow("version 3") << QFINDTESTDATA("data/practice-log-v3.sqlite")
                               << QFINDTESTDATA("data/practice-log-v3.csv");
}

void LogExchangeTest::earlierVersionsOpen() {
    QFETCH(QString, log);
    QFETCH(QString, runsOf);
    // The expected runs come from the exported CSV; an empty list would make the test prove
    // nothing.
    const QList<Run> expected = importRuns(bytesOf(runsOf));
    QVERIFY(!expected.isEmpty());
    const QString path = newPath(QStringLiteral("old.sqlite"));
    // A copy is worked on, so the committed file never changes.
    QVERIFY(QFile::copy(log, path));
    const QByteArray before = bytesOf(path);
    {
        Store store(path);
        store.openToRead();
        // openToRead must show the old schema's runs as they are and, as the compare below checks,
        // leave the file's bytes alone.
        QCOMPARE(store.runs(Store::Deleted::Kept), expected);
    }
    QCOMPARE(bytesOf(path), before);

    const QDateTime at = QDateTime::currentDateTimeUtc();
    {
        Store store(path);
        // open brings the schema up to date; the runs must read the same afterwards.
        store.open();
        QCOMPARE(store.runs(Store::Deleted::Kept), expected);
        // Each edit uses a field that the later schemas hold: the note's edit time, the deletion
        // and the team.
        store.setNote(expected[0].id, "after the update", at);
        store.remove(expected[1].id, at);
        store.setTeam(expected[0].id, "Gearheads", at);
    }
    Store store(path);
    store.openToRead();
    QList<Run> now = store.runs(Store::Deleted::Kept);
    QCOMPARE(now.size(), expected.size());
    QCOMPARE(now[0].note, QStringLiteral("after the update"));
    QCOMPARE(now[0].noteEditedAt, at);
    QCOMPARE(now[0].team, QStringLiteral("Gearheads"));
    QVERIFY(now[1].deleted);
    // The deleted run is left out of the default listing.
    QCOMPARE(store.runs().size(), expected.size() - 1);
    // Runs held before the update are sent to a club's server too.
    QCOMPARE(store.changedAfter(0, 1000).size(), expected.size());
}

void LogExchangeTest::exportTargets_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("says"); // empty: the export is written

    QTest::newRow("the log itself") << "log"
                                    << "is the practice log itself";
    QTest::newRow("its write-ahead log") << "log-wal"
                                         << "is the practice log itself";
    QTest::newRow("its shared memory") << "log-shm"
                                       << "is the practice log itself";
    QTest::newRow("a link to the log") << "link"
                                       << "is the practice log itself";
    QTest::newRow("a folder") << "folder"
                              << "is not a regular file";
    QTest::newRow("a pipe") << "pipe"
                            << "is not a regular file";
    QTest::newRow("a device") << "device"
                              << "is not a regular file";
    QTest::newRow("a file of the user's") << "file"
                                          << "";
}

void LogExchangeTest::exportTargets() {
    QFETCH(QString, kind);
    QFETCH(QString, says);
    const QString log = newPath("shared.sqlite");
    const QList<Run> runs = season(5);
    makeLog(log, runs);
    QString target = newPath(kind);
    // "log", "log-wal" and "log-shm" become the log path with "", "-wal" or "-shm" added, since
    // mid(3) of "log-wal" is "-wal".
    if (kind.startsWith("log"))
        target = log + kind.mid(3);
    else if (kind == "link")
        QVERIFY(QFile::link(log, target));
    else if (kind == "folder")
        QVERIFY(QDir().mkpath(target));
    else if (kind == "pipe")
        QCOMPARE(::mkfifo(qPrintable(target), 0600), 0);
    else if (kind == "device")
        target = "/dev/full";
    else
        QVERIFY(writeFile(target, "a file the user had here\n"));
    const QByteArray logBefore = bytesOf(log);
    const QByteArray targetBefore =
        kind == "pipe" || kind == "device" ? QByteArray() : bytesOf(target);

    QString message;
    // Status 0 means written; 1 means refused, with the reason in message.
    const int status = companionPracticeLog()->exportLog(log, target, &message);
    if (says.isEmpty()) {
        QCOMPARE(status, 0);
        QCOMPARE(importRuns(bytesOf(target)), runs);
        return;
    }
    QCOMPARE(status, 1);
    // The message must name the reason and hold at least one full stop.
    QVERIFY2(message.contains(says) && message.count(u'.') >= 1, qPrintable(message));
    QCOMPARE(bytesOf(log), logBefore);
    // A target that had content must keep it byte for byte.
    if (!targetBefore.isEmpty())
        QCOMPARE(bytesOf(target), targetBefore);
    // The folder or the pipe is still there and has not been replaced by a regular file.
    if (kind == "folder" || kind == "pipe")
        QVERIFY(QFileInfo::exists(target) && !QFileInfo(target).isFile());
    // The log still opens and holds the same runs after the refusal.
    Store store(log);
    store.open();
    QCOMPARE(store.runs(), runs);
}

// A disk with room for part of the export: nothing is written, the file that was there stays,
// and the failure is reported.
void LogExchangeTest::shortWriteIsAFailure() {
    // 256 KiB of room, which the test relies on to be too little for an export of 3000 runs.
    const SmallDisk disk(newPath("small-disk"), "256k");
    if (!disk.mounted)
        QSKIP("a small tmpfs cannot be mounted here (the test needs to run as root)");
    const QString log = newPath("big.sqlite");
    makeLog(log, season(3000));
    const QString target = disk.path + "/runs.csv";
    QVERIFY(writeFile(target, "yesterday's export\n"));

    QString message;
    QCOMPARE(companionPracticeLog()->exportLog(log, target, &message), 1);
    QVERIFY2(message.startsWith("The runs could not be exported to \"" + target + "\": "),
             qPrintable(message));
    QCOMPARE(bytesOf(target), QByteArray("yesterday's export\n"));
    // Counting hidden files too, only the old export is left: no partial or temporary file
    // remains.
    QCOMPARE(QDir(disk.path).entryList(QDir::Files | QDir::Hidden), QStringList{"runs.csv"});

    // The log's own thread, for the window's Export..., the same.
    WriterThread running(log);
    QThread &thread = running.thread;
    Writer *writer = running.writer;
    QSignalSpy finished(writer, &Writer::finished);
    thread.start();
    // The call is queued to the writer, so the export runs on the writer's thread, not on the
    // test's.
    QMetaObject::invokeMethod(writer, [writer, target] { writer->exportTo(target); });
    // Up to 20 seconds, since the writer reads 3000 runs before it fails.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    thread.quit();
    thread.wait();
    // The first argument of finished is the message shown to the user.
    QVERIFY2(finished[0][0].toString().startsWith("The runs could not be exported"),
             qPrintable(finished[0][0].toString()));
    QCOMPARE(bytesOf(target), QByteArray("yesterday's export\n"));
}

// A teammate's USB stick: read-only, its log in write-ahead mode.
void LogExchangeTest::readOnlyLogExports() {
    SmallDisk disk(newPath("stick"), "4m");
    if (!disk.mounted)
        QSKIP("a tmpfs cannot be mounted here (the test needs to run as root)");
    const QList<Run> runs = season(7);
    // Both logs are put on the disk while it can still be written; the remount then makes it
    // read-only.
    makeLog(disk.path + "/practice-log.sqlite", runs);
    QVERIFY(QFile::copy(QFINDTESTDATA("data/practice-log-v1.sqlite"), disk.path + "/old.sqlite"));
    QVERIFY(disk.remount(MS_RDONLY));
    for (const QString &name :
         {QStringLiteral("practice-log.sqlite"), QStringLiteral("old.sqlite")}) {
        const QString target = newPath("from-stick.csv");
        QString message;
        // The export must succeed even though nothing can be written next to the log.
        QCOMPARE(companionPracticeLog()->exportLog(disk.path + '/' + name, target, &message), 0);
        QVERIFY2(message.contains(" exported from "), qPrintable(message));
        if (name == "practice-log.sqlite")
            QCOMPARE(importRuns(bytesOf(target)), runs);
        else
            QCOMPARE(importRuns(bytesOf(target)).size(), 2);
    }
}

// What the user names as a log may be no file at all: it is refused at once, never waited on.
void LogExchangeTest::logsThatAreNotFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a pipe") << "pipe";
    QTest::newRow("a pipe as its write-ahead log") << "pipe-wal";
}

void LogExchangeTest::logsThatAreNotFiles() {
    QFETCH(QString, kind);
    const QString log = newPath("not-a-file.sqlite");
    if (kind == "folder")
        QVERIFY(QDir().mkpath(log));
    else if (kind == "pipe")
        QCOMPARE(::mkfifo(qPrintable(log), 0600), 0);
    else {
        makeLog(log, season(2));
        // The log is a real file, but its write-ahead log is a FIFO, which would block if it were
        // opened.
        QCOMPARE(::mkfifo(qPrintable(log + "-wal"), 0600), 0);
    }
    const QString csv = newPath("runs.csv");
    QString message;
    QCOMPARE(companionPracticeLog()->exportLog(log, csv, &message), 1);
    QVERIFY2(message.contains("not a regular file"), qPrintable(message));
    // A refused export must not create the target.
    QVERIFY(!QFile::exists(csv));
    // A valid CSV, so the import can only be refused because of the log.
    QVERIFY(writeFile(csv, exportRuns(season(1))));
    QCOMPARE(companionPracticeLog()->importLog(log, csv, &message), 1);
    QVERIFY2(message.contains("not a regular file"), qPrintable(message));

    // The window's log says so at once, before any run is recorded.
    WriterThread running(log);
    QThread &thread = running.thread;
    Writer *writer = running.writer;
    QSignalSpy refused(writer, &Writer::refused);
    thread.start();
    // refused must come without any run being recorded first.
    QTRY_COMPARE(refused.size(), 1);
    QVERIFY(refused[0][0].toString().contains("not a regular file"));
    thread.quit();
    // A 10 second bound, so a writer stuck on the pipe fails the test instead of hanging it.
    QVERIFY(thread.wait(10000));
}

// A log that cannot be opened says why at once, and once it opens its runs are shown.
void LogExchangeTest::logThatOpensLateIsRead() {
    const QString blocker = newPath("not-yet-a-folder");
    // A regular file stands where the log's folder would be, so the log cannot be created.
    QVERIFY(writeFile(blocker, "a file where the log's folder will be\n"));
    const QString log = blocker + "/practice-log.sqlite";
    WriterThread running(log);
    QThread &thread = running.thread;
    Writer *writer = running.writer;
    QSignalSpy problems(writer, &Writer::availabilityChanged);
    QSignalSpy loaded(writer, &Writer::runsLoaded);
    thread.start();
    // One report, and it names the log's path.
    QTRY_COMPARE(problems.size(), 1);
    QVERIFY2(problems[0][0].toString().contains(log), qPrintable(problems[0][0].toString()));

    // The folder appears with a log of seven runs, as a teammate's copy would.
    const QList<Run> runs = season(7);
    const QString elsewhere = newPath("seven.sqlite");
    makeLog(elsewhere, runs);
    QVERIFY(QFile::remove(blocker));
    QVERIFY(QDir().mkpath(blocker));
    // The folder and the log appear only now; the writer has to notice them on its own.
    QVERIFY(QFile::copy(elsewhere, log));
    QTRY_VERIFY_WITH_TIMEOUT(
        !loaded.isEmpty() && loaded.last()[0].value<QList<Run>>().size() == runs.size(), 5000);
    // An empty message means the log is available again.
    QCOMPARE(problems.last()[0].toString(), QString());
    thread.quit();
    thread.wait();
}

// A log on a read-only disk: its runs are shown, with why new ones wait; once the disk can be
// written, they are written.
void LogExchangeTest::readOnlyLogShowsItsRuns() {
    SmallDisk disk(newPath("read-only"), "4m");
    if (!disk.mounted)
        QSKIP("a tmpfs cannot be mounted here (the test needs to run as root)");
    const QList<Run> runs = season(7);
    const QString log = disk.path + "/practice-log.sqlite";
    makeLog(log, runs);
    QVERIFY(disk.remount(MS_RDONLY));
    WriterThread running(log);
    QThread &thread = running.thread;
    Writer *writer = running.writer;
    QSignalSpy problems(writer, &Writer::availabilityChanged);
    QSignalSpy loaded(writer, &Writer::runsLoaded);
    thread.start();
    QTRY_VERIFY(!loaded.isEmpty());
    // The first load already shows the log's runs, even though the disk is read-only.
    QCOMPARE(loaded[0][0].value<QList<Run>>(), runs);
    // One availability report, naming the log, explains why new runs cannot be written yet.
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems[0][0].toString().contains(log), qPrintable(problems[0][0].toString()));

    const Run late = runAt(3, QDateTime::currentDateTimeUtc());
    // Recorded while the disk is still read-only, so the run has to wait.
    QMetaObject::invokeMethod(writer, [writer, late] { writer->record(late); });
    QVERIFY(disk.remount(0));
    // Once the disk can be written, the waiting run is shown after the seven.
    QTRY_VERIFY_WITH_TIMEOUT(loaded.last()[0].value<QList<Run>>() == runs + QList<Run>{late}, 5000);
    QTRY_COMPARE(problems.last()[0].toString(), QString());
    thread.quit();
    thread.wait();
    Store store(log);
    store.openToRead();
    // Reopening the file shows that the waiting run was written to disk and not only held in
    // memory.
    QCOMPARE(store.runs(), runs + QList<Run>{late});
}

void LogExchangeTest::importBounds_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("says"); // empty: imported

    QTest::newRow("an endless device") << "/dev/zero"
                                       << "it is not a regular file";
    QTest::newRow("a folder") << "folder"
                              << "it is not a regular file";
    QTest::newRow("a file past the size") << "huge"
                                          << "goes past 32 MiB";
    QTest::newRow("a note of 10 MB") << "long note"
                                     << "a note holds at most 4000";
    QTest::newRow("a count of 40,000 digits") << "long count"
                                              << "longer than a count box holds";
    QTest::newRow("a blank line at the end") << "blank end"
                                             << "";
    QTest::newRow("blank lines at the end, CRLF") << "blank ends"
                                                  << "";
    QTest::newRow("a blank line between runs") << "blank between"
                                               << "line 3: it has 1 cells";
}

void LogExchangeTest::importBounds() {
    QFETCH(QString, kind);
    QFETCH(QString, says);
    const QList<Run> runs = season(2);
    QByteArray file = exportRuns(runs);
    QString path = newPath("import.csv");
    int line = 0;
    // A kind that begins with '/' is used as the path itself.
    if (kind.startsWith('/'))
        path = kind;
    else if (kind == "folder")
        QVERIFY(QDir().mkpath(path));
    else if (kind == "huge") {
        // Rows of one length, so the line that passes the size is known.
        const QByteArray row = QByteArray(exportRuns({runs[0]})).mid(exportRuns({}).size());
        const QByteArray header = exportRuns({});
        const qint64 limit = 32LL * 1024 * 1024;
        file = header;
        // Rows are added until the file is more than one row past the limit, so some row must
        // cross it.
        while (file.size() <= limit + row.size())
            file += row;
        line = int((limit - header.size()) / row.size()) + 2;
        says = QStringLiteral("line %1 goes past 32 MiB").arg(line);
    } else if (kind == "long note") {
        Run run = runs[0];
        // Ten million characters, far past the 4000 a note may hold.
        run.note = QString(10'000'000, u'n');
        file = exportRuns({run});
    } else if (kind == "long count") {
        QStringList cells = cellsOf(runs[0]);
        // Forty thousand digits in the flags_up column, each row otherwise valid.
        cells[columnNames().indexOf("flags_up")] = QString(40'000, u'0');
        file = exportRuns({}) + csv::formatRecord(cells);
    } else if (kind == "blank end")
        file += "\r\n";
    else if (kind == "blank ends")
        file += "\r\n\r\n\r\n";
    else if (kind == "blank between")
        file = exportRuns({runs[0]}) + "\r\n" + exportRuns({runs[1]}).mid(exportRuns({}).size());
    // The device and the folder are read as they stand; every other kind is written out first.
    if (!kind.startsWith('/') && kind != "folder")
        QVERIFY(writeFile(path, file));

    try {
        // importFile throws ImportError when it refuses a file.
        const QList<Run> read = importFile(path);
        // Reaching this line means the file was imported, which only rows with an empty says may
        // do.
        QVERIFY2(says.isEmpty(), "the file was imported");
        QCOMPARE(read, runs);
    } catch (const ImportError &e) {
        QVERIFY2(!says.isEmpty(), qPrintable(e.message));
        QVERIFY2(e.message.startsWith("Nothing was imported from \"" + path + "\": ") &&
                     e.message.contains(says),
                 qPrintable(e.message));
        // The line number is checked only for the oversized file, the one case where it was worked
        // out.
        if (line)
            QCOMPARE(e.line, line);
    }
}

// Names the user gives come back visible and short, in the command line's messages too.
void LogExchangeTest::pathsAreShownSafely_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain") << "/home/team/runs.csv"
                           << "\"/home/team/runs.csv\"";
    // Control characters come back as their visible control-picture symbols.
    QTest::newRow("escape and bell") << "/tmp/\x1b[31mred\a.csv"
                                     << "\"/tmp/␛[31mred␇.csv\"";
    QTest::newRow("line break") << "/tmp/a\nb.csv"
                                << "\"/tmp/a␊b.csv\"";
    QTest::newRow("128 KiB") << "/tmp/" + QString(128 * 1024, u'x') + "/end.csv"
                             << "\"/tmp/" + QString(35, u'x') + "…" + QString(72, u'x') +
                                    "/end.csv\" (131085 characters)";
}

void LogExchangeTest::pathsAreShownSafely() {
    QFETCH(QString, path);
    QFETCH(QString, shown);
    QCOMPARE(quotedPath(path), shown);
    QString message;
    // The import fails, and its message must show the path in the same form as quotedPath.
    QCOMPARE(companionPracticeLog()->importLog(newPath("log.sqlite"), path, &message), 1);
    QVERIFY2(message.contains(shown), qPrintable(message));
    // However long the path is, the message stays under 400 characters.
    QVERIFY(message.size() < 400);
    // No C0 control character and no DEL may reach the terminal.
    QVERIFY(std::none_of(message.begin(), message.end(),
                         [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }));
}

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(LogExchangeTest)

#include "tst_log_exchange.moc"
