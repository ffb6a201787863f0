// Figures, not tests: the practice log with 10,000 runs. How long its window takes to open,
// what recording a run costs the user-interface thread, a repaint of the chart, export and
// import, and the memory the log adds.
#include "app/windows.h"
#include "calculator/form1.h"
#include "calculator/scoring.h"
#include "log/charts.h"
#include "log/log_window.h"
#include "log/practice_log.h"
#include "log/session.h"
#include "log/store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

// The library's entry point, linked here directly.
extern "C" const practice::Module *companionPracticeLog();

namespace {

constexpr int Runs = 10000;

void row(const char *what, double value, const char *unit) {
    std::printf("| %-56s | %12.3f | %-8s |\n", what, value, unit);
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

double worst(const QList<double> &values) {
    return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
}

double residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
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
        sheet.centreBallColour = i % 4;
        practice::Run run =
            practice::newRun(sheet, pointsByMission(sheet), start.addSecs(60LL * i), std::nullopt);
        run.note = i % 10 == 0 ? QStringLiteral("good run, arm fixed") : QString();
        runs << run;
    }
    return runs;
}

template <typename Done> bool waitFor(Done done, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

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
    app::startProgram();
    QCoreApplication::processEvents();
    const double before = residentMiB();

    // Opening: from the option's work to the window showing every run.
    QElapsedTimer clock;
    clock.start();
    auto owned = std::make_unique<practice::Session>(path);
    practice::Session *session = owned.get();
    app::openPracticeLog(std::move(owned));
    QCoreApplication::processEvents();
    session->logWindow().repaint();
    row("log: window shown, its runs still being read", clock.nsecsElapsed() / 1e6, "ms");
    if (!waitFor([&] { return session->logWindow().runs().size() == Runs; })) {
        std::printf("the log window did not show its runs\n");
        return 1;
    }
    session->logWindow().repaint();
    row("log: window open with 10,000 runs, to every run shown", clock.nsecsElapsed() / 1e6, "ms");
    row("log: memory added with 10,000 runs", residentMiB() - before, "MiB");

    // Recording: what a Calculate's run costs the user-interface thread (the window's figures
    // of 10,000 runs included); the writing itself is on the log's thread.
    QList<double> records;
    ScoreSheet sheet;
    for (int i = 0; i < 50; ++i) {
        clock.restart();
        session->record(sheet, 70, QDateTime::currentDateTimeUtc(), std::nullopt, false);
        records << clock.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents();
    }
    row("log: recording a run, on the UI thread, median", median(records), "ms");
    row("log: recording a run, on the UI thread, worst", worst(records), "ms");

    auto *chart = session->logWindow().findChild<practice::TotalsChart *>();
    chart->resize(600, 300);
    QList<double> paints;
    for (int i = 0; i < 30; ++i) {
        clock.restart();
        chart->grab();
        paints << clock.nsecsElapsed() / 1e6;
    }
    row("log: chart repaint with 10,000 runs, median", median(paints), "ms");
    row("log: chart repaint with 10,000 runs, worst", worst(paints), "ms");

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
    app::destroyWindows();
    return 0;
}
