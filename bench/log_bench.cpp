// Figures, not tests: the practice log with 10,000 runs, timed as the user waits for it.
// - Opening: from the option's work to the window showing the newest runs with the summary of
//   all of them, and on to every run in it (rows, summary, rates and chart).
// - Recording: from record() as a Calculate calls it to the window's rows and figures showing
//   the run (its refreshed() signal, whether the window refreshes within record() or later),
//   all on the user-interface thread, in time and in that thread's processor time; and to the
//   end of the repaint that follows.
// - A period switch: the span combo box changed (all runs, this week, today) to the window
//   refreshed for it.
// - A reload: another connection writes a run to the file; from the writer's list of runs
//   arriving on the user-interface thread to the window refreshed with it.
// - A repaint of the chart, and its first repaint after the runs changed (its picture worked out
//   again); the report of 10,000 runs painted into a PDF, and written by --log-report; export
//   and import as the command line does them.
// - Memory: the program itself (orvex-companion, built beside this benchmark) run twice, with
//   its windows open and no log, and with --log on the 10,000 runs; the resident size of each
//   5 s after its start, when the runs are long in, and the peak of each until then. The first
//   has no SQL library mapped. (This process has them mapped from its start, and the log hands
//   freed memory back to the system, some of it this process's own: it cannot tell.)
#include "app/windows.h"
#include "calculator/form1.h"
#include "calculator/scoring.h"
#include "log/charts.h"
#include "log/log_window.h"
#include "log/practice_log.h"
#include "log/report.h"
#include "log/session.h"
#include "log/store.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>

// The library's entry point, linked here directly.
extern "C" const practice::Module *companionPracticeLog();

namespace {

constexpr int Runs = 10000;

void row(const char *what, double value, const char *unit) {
    std::printf("| %-64s | %12.3f | %-8s |\n", what, value, unit);
    std::fflush(stdout);
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

double worst(const QList<double> &values) {
    return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
}

// A line of /proc/PID/status, in MiB.
double statusMiB(const QString &pid, const char *key) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

// The processor time this thread has had, in ms: on a busy machine, the part of a wait that
// is the program's own work.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Resident {
    double now = 0;  // 5 s after the start
    double peak = 0; // the most it held until then
};

// The program run with `arguments` (offscreen, as this benchmark), measured 5 s after its start.
Resident residentOfProgram(const QStringList &arguments) {
    QProcess program;
    program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/orvex-companion"));
    program.setArguments(arguments);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start();
    if (!program.waitForStarted())
        return {};
    QThread::msleep(5000);
    const QString pid = QString::number(program.processId());
    const Resident r{statusMiB(pid, "VmRSS:"), statusMiB(pid, "VmHWM:")};
    program.kill();
    program.waitForFinished();
    return r;
}

// A season of practice: sheets that vary, one run a minute.
QList<practice::Run> season() {
    QList<practice::Run> runs;
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-60LL * Runs);
    for (int i = 0; i < Runs; ++i) {
        ScoreSheet sheet;
        sheet.beamIndex = i % 49;
        sheet.dogInBase = i % 2;
        sheet.burnersBlack = i % 3 == 0;
        sheet.blueSquares = QString::number(i % 3);
        sheet.leftBallCount = i % 4;
        sheet.centreBallColour = static_cast<rack::BallColour>(i % 4);
        practice::Run run =
            practice::newRun(sheet, pointsByMission(sheet), start.addSecs(60LL * i), std::nullopt);
        run.note = i % 10 == 0 ? QStringLiteral("good run, arm fixed") : QString();
        runs << run;
    }
    return runs;
}

// Handles events as they come until `done`, without spinning.
template <typename Done> bool waitFor(Done done, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return done();
}

// Notes when the session is handed something from the log's thread (a queued call): during a
// reload that is the list of runs read again.
class Arrivals : public QObject {
public:
    QElapsedTimer *clock = nullptr;
    qint64 at = -1;
    double cpuAt = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::MetaCall && at < 0) {
            at = clock->nsecsElapsed();
            cpuAt = threadCpuMs();
        }
        return false;
    }
};

} // namespace

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("practice-log.sqlite"));
    const QList<practice::Run> runs = season();
    {
        practice::Store store(path);
        store.open();
        store.merge(runs);
    }

    // Memory first, in programs of their own, while this one does nothing.
    const Resident without = residentOfProgram({});
    const Resident with = residentOfProgram({QStringLiteral("--log=") + path});
    row("log: program's memory without --log, 5 s after start", without.now, "MiB");
    row("log: memory the log adds with 10,000 runs (program with --log)", with.now - without.now,
        "MiB");
    row("log: the same, peak to peak", with.peak - without.peak, "MiB");

    app::startProgram();
    QCoreApplication::processEvents();

    // Opening: from the option's work to the window showing the newest runs and the summary of
    // all of them, then to every run in it with its figures.
    QElapsedTimer clock;
    clock.start();
    auto owned = std::make_unique<practice::Session>(path);
    practice::Session *session = owned.get();
    app::openPracticeLog(std::move(owned));
    QCoreApplication::processEvents();
    practice::LogWindow &window = session->logWindow();
    window.repaint();
    row("log: window shown, its runs still being read", clock.nsecsElapsed() / 1e6, "ms");
    auto *table = window.findChild<QTableView *>(QStringLiteral("runs"));
    auto *summary = window.findChild<QLabel *>(QStringLiteral("summary"));
    auto *chart = window.findChild<practice::TotalsChart *>();
    const QString newestTime =
        runs.back().scoredAt.toLocalTime().toString(QStringLiteral("ddd d MMM yyyy, hh:mm:ss"));
    if (!waitFor([&] {
            return summary->text().startsWith(QStringLiteral("10000 runs:")) &&
                   table->model()->rowCount() > 0 &&
                   table->model()->data(table->model()->index(0, 0)).toString() == newestTime;
        })) {
        std::printf("the log window did not show the newest runs\n");
        return 1;
    }
    window.repaint();
    row("log: opening, to the newest runs and the summary shown", clock.nsecsElapsed() / 1e6, "ms");
    if (!waitFor([&] {
            return window.runs().size() == Runs && table->model()->rowCount() == Runs &&
                   chart->accessibleDescription().startsWith(
                       QStringLiteral("Totals over time, 10000 runs"));
        })) {
        std::printf("the log window did not show its runs\n");
        return 1;
    }
    window.repaint();
    row("log: opening, to every run in with its figures", clock.nsecsElapsed() / 1e6, "ms");

    qint64 refreshedAt = -1;
    QObject::connect(&window, &practice::LogWindow::refreshed,
                     [&] { refreshedAt = clock.nsecsElapsed(); });

    // Recording: what a Calculate's run costs the user-interface thread: record() and the
    // refresh of the window it brings (rows and figures of 10,000 runs); then the same with
    // the repaint that follows. The writing itself is on the log's thread.
    QList<double> records, recordsCpu, repainted;
    double cpuAtRefresh = 0;
    QObject::connect(&window, &practice::LogWindow::refreshed,
                     [&] { cpuAtRefresh = threadCpuMs(); });
    const ScoreSheet sheet;
    const Breakdown points = pointsByMission(sheet);
    for (int i = 0; i < 50; ++i) {
        refreshedAt = -1;
        const double cpu = threadCpuMs();
        clock.restart();
        session->record(sheet, points, QDateTime::currentDateTimeUtc(), std::nullopt, false);
        while (refreshedAt < 0)
            QCoreApplication::processEvents();
        records << refreshedAt / 1e6;
        recordsCpu << cpuAtRefresh - cpu;
        QCoreApplication::processEvents();
        repainted << clock.nsecsElapsed() / 1e6;
        // The next Calculate comes a moment later, as a user's would.
        waitFor([] { return false; }, 20);
    }
    row("log: recording a run, record() and the refresh, median", median(records), "ms");
    row("log: recording a run, record() and the refresh, worst", worst(records), "ms");
    row("log: the same, processor time of the UI thread, median", median(recordsCpu), "ms");
    row("log: recording a run, with the repaint, median", median(repainted), "ms");
    row("log: recording a run, with the repaint, worst", worst(repainted), "ms");

    // A period switch: the combo box changed, to the window refreshed.
    auto *span = window.findChild<QComboBox *>(QStringLiteral("span"));
    QList<double> switches, switchesCpu;
    for (int i = 0; i < 10; ++i)
        for (int to : {int(practice::Span::ThisWeek), int(practice::Span::All),
                       int(practice::Span::Today), int(practice::Span::All)}) {
            refreshedAt = -1;
            const double cpu = threadCpuMs();
            clock.restart();
            span->setCurrentIndex(to);
            while (refreshedAt < 0)
                QCoreApplication::processEvents();
            switches << refreshedAt / 1e6;
            switchesCpu << cpuAtRefresh - cpu;
            QCoreApplication::processEvents();
        }
    row("log: switching the period (all, this week, today), median", median(switches), "ms");
    row("log: switching the period (all, this week, today), worst", worst(switches), "ms");
    row("log: the same, processor time of the UI thread, median", median(switchesCpu), "ms");

    // A reload: another connection writes a run; the writer sees it within a second and reads
    // the runs again.
    waitFor([] { return false; }, 1500); // the runs recorded above are written
    QList<double> reloads, reloadsCpu;
    {
        practice::Store other(path);
        other.open();
        Arrivals arrivals;
        arrivals.clock = &clock;
        session->installEventFilter(&arrivals);
        for (int i = 0; i < 8; ++i) {
            ScoreSheet s;
            s.beamIndex = i;
            other.record(practice::newRun(s, pointsByMission(s), QDateTime::currentDateTimeUtc(),
                                          std::nullopt));
            const qsizetype count = window.runs().size();
            clock.restart();
            arrivals.at = -1;
            refreshedAt = -1;
            if (!waitFor([&] {
                    return refreshedAt >= 0 && arrivals.at >= 0 &&
                           window.runs().size() == count + 1;
                })) {
                std::printf("the other program's run did not come\n");
                return 1;
            }
            reloads << (refreshedAt - arrivals.at) / 1e6;
            reloadsCpu << cpuAtRefresh - arrivals.cpuAt;
        }
        session->removeEventFilter(&arrivals);
    }
    row("log: reload after another program wrote, median", median(reloads), "ms");
    row("log: reload after another program wrote, worst", worst(reloads), "ms");
    row("log: the same, processor time of the UI thread, median", median(reloadsCpu), "ms");

    chart->resize(600, 300);
    QList<double> paints, paintsCpu;
    for (int i = 0; i < 30; ++i) {
        const double cpu = threadCpuMs();
        clock.restart();
        chart->grab();
        paints << clock.nsecsElapsed() / 1e6;
        paintsCpu << threadCpuMs() - cpu;
    }
    row("log: chart repaint with 10,000 runs, median", median(paints), "ms");
    row("log: chart repaint with 10,000 runs, worst", worst(paints), "ms");
    row("log: the same, processor time of the UI thread, median", median(paintsCpu), "ms");
    QList<double> redrawn;
    for (int i = 0; i < 10; ++i) {
        clock.restart();
        chart->setPoints(chart->points());
        chart->grab();
        redrawn << clock.nsecsElapsed() / 1e6;
    }
    row("log: chart repaint after the runs changed, median", median(redrawn), "ms");
    row("log: chart repaint after the runs changed, worst", worst(redrawn), "ms");

    // The report of every run, as Export... and Print... paint it (on the log's thread).
    QList<double> reports;
    qsizetype reportBytes = 0;
    for (int i = 0; i < 3; ++i) {
        clock.restart();
        reportBytes = practice::reportPdf(runs, {}).size();
        reports << clock.nsecsElapsed() / 1e6;
    }
    row("log: report of 10,000 runs painted into a PDF, median", median(reports), "ms");
    row("log: the report's size", double(reportBytes) / 1024.0, "KiB");

    // Export and import as the command line does them.
    QString message;
    const practice::Module *module = companionPracticeLog();
    const QString csv = dir.filePath(QStringLiteral("runs.csv"));
    clock.restart();
    if (module->exportLog(path, csv, &message) != 0) {
        std::printf("%s\n", qPrintable(message));
        return 1;
    }
    row("log: export of 10,000 runs", clock.nsecsElapsed() / 1e6, "ms");
    clock.restart();
    if (module->importLog(dir.filePath(QStringLiteral("empty.sqlite")), csv, &message) != 0) {
        std::printf("%s\n", qPrintable(message));
        return 1;
    }
    row("log: import of 10,000 runs into an empty log", clock.nsecsElapsed() / 1e6, "ms");
    clock.restart();
    if (module->reportLog(path, dir.filePath(QStringLiteral("report.pdf")), {}, {}, {}, &message) !=
        0) {
        std::printf("%s\n", qPrintable(message));
        return 1;
    }
    row("log: --log-report of 10,000 runs, read and written", clock.nsecsElapsed() / 1e6, "ms");
    app::destroyWindows();
    return 0;
}
