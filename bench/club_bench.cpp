// Figures, not tests: a club's log on a private PostgreSQL server. How long a run scored on one
// laptop takes to reach another (median and worst of 100), how long 10,000 runs that waited
// offline take to send, and how long the log window takes to show the newest runs of a club
// log of 100,000 runs.
#include "../tests/private_postgres.h"
#include "calculator/scoring.h"
#include "log/club_address.h"
#include "log/club_sync.h"
#include "log/log_window.h"
#include "log/session.h"
#include "log/store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace practice;

namespace {

void row(const char *what, double value, const char *unit) {
    std::printf("| %-56s | %12.3f | %-8s |\n", what, value, unit);
    std::fflush(stdout);
}

QList<Run> runs(int count, const QString &table) {
    QList<Run> made;
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-60LL * count);
    for (int i = 0; i < count; ++i) {
        ScoreSheet sheet;
        sheet.beamIndex = i % 49;
        sheet.dogInBase = i % 2;
        made << newRun(sheet, pointsByMission(sheet), start.addSecs(60LL * i), std::nullopt);
        made.last().table = table;
    }
    return made;
}

// Spins the event loop until `done`, for at most `ms`; false when it did not come.
bool waitFor(const std::function<bool()> &done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

struct Laptop {
    QString log;
    QThread thread;
    ClubSync *sync;
    ClubState state;
    int merged = 0;
    Laptop(const QString &path, const QString &uri)
        : log(path)
        , sync(new ClubSync(clubAddress(uri), path)) {
        Store(path).open();
        sync->moveToThread(&thread);
        QObject::connect(&thread, &QThread::started, sync, &ClubSync::start);
        QObject::connect(&thread, &QThread::finished, sync, &QObject::deleteLater);
        QObject::connect(sync, &ClubSync::stateChanged, &thread,
                         [this](const ClubState &s) { state = s; });
        QObject::connect(sync, &ClubSync::merged, &thread, [this] { ++merged; });
        thread.start();
    }
    ~Laptop() {
        thread.quit();
        thread.wait();
    }
    // As the program does: written to the laptop's log, then the club's thread told.
    void record(const QList<Run> &made) {
        Store store(log);
        store.open();
        store.merge(made);
        QMetaObject::invokeMethod(sync, &ClubSync::syncNow, Qt::QueuedConnection);
    }
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    PrivateServer server;
    QTemporaryDir dir;
    // The laptop's own log of a club's log is in the user's data folder: this bench's.
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    const QString schema = QStringLiteral(COMPANION_SOURCE_DIR "/packaging/club-log.sql");
    if (!server.usable() || !server.make() || !server.makeDatabase("club", schema)) {
        std::fprintf(stderr, "No private PostgreSQL server could be started.\n");
        return 1;
    }
    std::printf("| %-56s | %12s | %-8s |\n|%s|%s|%s|\n", "club log (private PostgreSQL server)",
                "value", "unit", QByteArray(58, '-').constData(), QByteArray(14, '-').constData(),
                QByteArray(10, '-').constData());

    {
        Laptop a(dir.filePath("a.sqlite"), server.uri());
        Laptop b(dir.filePath("b.sqlite"), server.uri());
        waitFor([&] { return a.state.online && b.state.online; }, 30000);
        QList<double> took;
        for (int i = 0; i < 100; ++i) {
            const int before = b.merged;
            QElapsedTimer t;
            t.start();
            a.record(runs(1, "Table A"));
            if (!waitFor([&] { return b.merged > before; }, 30000))
                break;
            took << t.nsecsElapsed() / 1e6;
        }
        std::sort(took.begin(), took.end());
        if (!took.isEmpty()) {
            row("a run scored on one laptop, in another's log: median", took[took.size() / 2],
                "ms");
            row("the same: worst of 100", took.last(), "ms");
        }
    }

    {
        server.kill();
        Laptop a(dir.filePath("offline.sqlite"), server.uri());
        a.record(runs(10000, "Table B"));
        waitFor([&] { return a.state.waiting == 10000 && !a.state.online; }, 60000);
        server.start();
        QElapsedTimer t;
        t.start();
        QMetaObject::invokeMethod(a.sync, &ClubSync::syncNow, Qt::QueuedConnection);
        if (waitFor([&] { return a.state.online && a.state.waiting == 0; }, 600000))
            row("10,000 runs that waited offline, sent", t.nsecsElapsed() / 1e6, "ms");
    }

    {
        // A club log of 100,000 runs in the laptop's own log; the program opens the club's log
        // window on it, as --log=postgresql://... does.
        const QList<Run> club = runs(100000, "Table C");
        {
            Store store(defaultLogPath());
            store.open();
            store.merge(club);
        }
        const QString newestTime =
            club.back().scoredAt.toLocalTime().toString(QStringLiteral("ddd d MMM yyyy, hh:mm:ss"));
        QElapsedTimer t;
        t.start();
        Session session(server.uri());
        LogWindow &window = session.logWindow();
        window.show();
        auto *table = window.findChild<QTableView *>(QStringLiteral("runs"));
        if (!waitFor(
                [&] {
                    return table->model()->rowCount() > 0 &&
                           table->model()->data(table->model()->index(0, 0)).toString() ==
                               newestTime;
                },
                60000)) {
            std::printf("the club's log window did not show the newest runs\n");
            return 1;
        }
        table->repaint();
        row("the window showing the newest of 100,000 runs", t.nsecsElapsed() / 1e6, "ms");
        if (!waitFor([&] { return table->model()->rowCount() >= 100000; }, 120000)) {
            std::printf("the club's log window did not show every run\n");
            return 1;
        }
        table->repaint();
        row("the window with every one of them in", t.nsecsElapsed() / 1e6, "ms");
    }
    return 0;
}
