// A later program on the same practice log finds the one that has it open: asked for the same
// file, however it is named, that program shows its log window; asked for another, it does not;
// a socket nobody answers on costs a bounded wait, and the later program takes its place.
#include "log/running_log.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace practice;

namespace {

int timesShown = 0;
void countShown() {
    ++timesShown;
}

// What a later program's question gets, asked from a thread of its own while this one answers;
// `elapsed` is how long the question took.
bool askFromAnotherProgram(const QString &path, qint64 *elapsed = nullptr,
                           int waitMs = RunningLogWait) {
    bool shown = false;
    qint64 took = 0;
    QScopedPointer<QThread> asking(QThread::create([&] {
        QElapsedTimer clock;
        clock.start();
        shown = showInRunningProgram(path, waitMs);
        took = clock.elapsed();
    }));
    asking->start();
    // However it goes, the test ends: a question that never returns fails it below.
    QDeadlineTimer limit(30000);
    while (!asking->wait(QDeadlineTimer(10)) && !limit.hasExpired())
        QCoreApplication::processEvents();
    if (!asking->isFinished())
        qFatal("the question to the running program did not return in 30 s");
    if (elapsed)
        *elapsed = took;
    return shown;
}

// A socket file with nothing behind it, as a program that was killed leaves it; or, with
// `listening`, a program that is frozen: it never accepts what the system queues for it.
int unixSocketAt(const QString &name, bool listening) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(name);
    if (fd < 0 || path.size() >= qsizetype(sizeof address.sun_path))
        qFatal("cannot make a socket at %s", path.constData());
    std::copy(path.begin(), path.end(), address.sun_path);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        (listening && ::listen(fd, 0) != 0))
        qFatal("cannot bind a socket at %s", path.constData());
    if (!listening) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

class RunningLogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void sameLogIsShown_data();
    void sameLogIsShown();
    void noProgramNoWait();
    void unansweredSocket_data();
    void unansweredSocket();

private:
    QTemporaryDir runtime;
    QTemporaryDir dir;
};

void RunningLogTest::initTestCase() {
    QVERIFY(runtime.isValid() && dir.isValid());
    // The sockets of this test, away from the user's own.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("real/sub")));
    QVERIFY(
        QFile::link(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("link"))));
}

void RunningLogTest::init() {
    timesShown = 0;
}

void RunningLogTest::sameLogIsShown_data() {
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("made");
    QTest::addColumn<bool>("shown");
    const QString real = dir.filePath(QStringLiteral("real/log.sqlite"));
    const QString link = dir.filePath(QStringLiteral("link/log.sqlite"));
    const QString other = dir.filePath(QStringLiteral("real/other.sqlite"));
    for (const bool made : {false, true}) {
        const char *file = made ? "file made" : "file not made yet";
        QTest::addRow("same path, %s", file) << real << real << made << true;
        QTest::addRow("dots, %s", file)
            << real << dir.filePath(QStringLiteral("real/sub/../log.sqlite")) << made << true;
        QTest::addRow("through a link, %s", file) << real << link << made << true;
        QTest::addRow("open through a link, %s", file) << link << real << made << true;
        QTest::addRow("another log, %s", file) << real << other << made << false;
    }
}

void RunningLogTest::sameLogIsShown() {
    QFETCH(QString, open);
    QFETCH(QString, asked);
    QFETCH(bool, made);
    QFETCH(bool, shown);
    QFile::remove(dir.filePath(QStringLiteral("real/log.sqlite")));
    if (made) {
        QFile file(open);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QObject owner;
    auto *running = new RunningLog(open, &countShown, &owner);
    QVERIFY(running->isListening());
    QVERIFY(running->socketName().startsWith(runtime.path() + u'/'));
    // The socket is the user's alone.
    QCOMPARE(QFile::permissions(running->socketName()) &
                 ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                   QFile::WriteUser | QFile::ExeUser),
             QFile::Permissions());

    QCOMPARE(askFromAnotherProgram(asked), shown);
    QCOMPARE(timesShown, shown ? 1 : 0);
    // Asked again, as often as the user starts it.
    QCOMPARE(askFromAnotherProgram(asked), shown);
    QCOMPARE(timesShown, shown ? 2 : 0);

    // Asked at its socket for another log (as two names that hashed alike would be), the
    // program says no and shows nothing.
    timesShown = 0;
    bool answer = true;
    QScopedPointer<QThread> asking(QThread::create([&] {
        answer = askToShow(running->socketName(), canonicalLogPath(dir.filePath("other.sqlite")),
                           RunningLogWait);
    }));
    asking->start();
    QTRY_VERIFY(asking->isFinished());
    QVERIFY(!answer);
    QCOMPARE(timesShown, 0);
}

void RunningLogTest::noProgramNoWait() {
    const QString log = dir.filePath(QStringLiteral("none.sqlite"));
    qint64 took = 0;
    // Nothing there, then a socket left by a program that was killed: no wait at all (a
    // tenth of the wait would do; the bound is wide for a busy machine).
    QVERIFY(!askFromAnotherProgram(log, &took, 20000));
    QVERIFY2(took < 10000, qPrintable(QString::number(took)));
    const QString socket = runningLogSocket(canonicalLogPath(log));
    unixSocketAt(socket, false);
    QVERIFY(QFile::exists(socket));
    QVERIFY(!askFromAnotherProgram(log, &took, 20000));
    QVERIFY2(took < 10000, qPrintable(QString::number(took)));

    // The next program takes the place of the one that left it.
    QObject owner;
    auto *running = new RunningLog(log, &countShown, &owner);
    QVERIFY(running->isListening());
    QVERIFY(askFromAnotherProgram(log));
    QCOMPARE(timesShown, 1);
}

void RunningLogTest::unansweredSocket_data() {
    QTest::addColumn<bool>("accepts");
    QTest::newRow("accepts and never answers") << true;
    QTest::newRow("frozen, never accepts") << false;
}

void RunningLogTest::unansweredSocket() {
    QFETCH(bool, accepts);
    const QString log = dir.filePath(QStringLiteral("silent.sqlite"));
    const QString socket = runningLogSocket(canonicalLogPath(log));
    QLocalServer::removeServer(socket);
    QLocalServer silent;
    QList<QLocalSocket *> held;
    int frozen = -1;
    if (accepts) {
        QVERIFY(silent.listen(socket));
        connect(&silent, &QLocalServer::newConnection, this, [&] {
            while (QLocalSocket *connection = silent.nextPendingConnection())
                held << connection; // read, and never answered
        });
    } else {
        frozen = unixSocketAt(socket, true);
    }

    // Twice: the first question may sit in the frozen program's queue, the second finds the
    // queue full. Each ends after the wait, and says no program showed the log.
    for (int k = 0; k < 2; ++k) {
        qint64 took = 0;
        QVERIFY(!askFromAnotherProgram(log, &took));
        QVERIFY2(took < 5 * RunningLogWait, qPrintable(QString::number(took)));
    }
    if (accepts)
        QVERIFY(!held.isEmpty());

    // The later program then takes the socket, and answers from now on.
    QObject owner;
    auto *running = new RunningLog(log, &countShown, &owner);
    QVERIFY(running->isListening());
    QVERIFY(askFromAnotherProgram(log));
    QCOMPARE(timesShown, 1);
    if (frozen >= 0)
        ::close(frozen);
}

QTEST_GUILESS_MAIN(RunningLogTest)
#include "tst_running_log.moc"
