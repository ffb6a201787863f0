// The practice log in the running program: what a Calculate records and when, the match it
// followed, a file that is not a log, and the log window driven as a user would.
#include "app/windows.h"
#include "calculator/scoring.h"
#include "core/colours.h"
#include "log/charts.h"
#include "log/compare_periods.h"
#include "log/exchange.h"
#include "log/log_window.h"
#include "log/run_details.h"
#include "log/session.h"
#include "log/store.h"
#include "window_helpers.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace practice;

namespace {

QList<Run> runsOnDisk(const QString &path) {
    Store store(path);
    store.open();
    return store.runs();
}

Run runAt(const QDateTime &at, int beam, const QString &note = {}) {
    ScoreSheet sheet;
    sheet.beamIndex = beam;
    Run run = newRun(sheet, pointsByMission(sheet), at, std::nullopt);
    run.note = note;
    return run;
}

Run teamRun(const QDateTime &at, int beam, const QString &team) {
    Run run = runAt(at, beam);
    run.team = team;
    return run;
}

} // namespace

class PracticeLogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void calculateRecordsARun();
    void runsJustBeforeTheEndAreWritten();
    void matchFollowed_data();
    void matchFollowed();
    void fileThatIsNotALog();
    void unwrittenRunsAreKept();
    void rescueAsksAgainWhenItsExportFails();
    void deleteUndoAndNotes();
    void spansAndFigures();
    void runInDetailLoadsIntoTheCalculator();
    void everyMissionShows_data();
    void everyMissionShows();
    void changesShowAsFromScratch_data();
    void changesShowAsFromScratch();
    void newestRunsFirst();
    void keyboardReachesEverything();
    void logWindowBesideTheCalculator_data();
    void logWindowBesideTheCalculator();
    void teamsPickedNamedAndRemembered();
    void twoPeriodsSideBySide();
    void tabOrderBothWays();
    void practiceDaysReadOut();

private:
    QTemporaryDir dir;
    QString path;
    Form1 *form = nullptr;
    Session *session = nullptr;

    void openLog(const QString &file) {
        path = file;
        auto owned = std::make_unique<Session>(path);
        session = owned.get();
        app::openPracticeLog(std::move(owned));
    }
    template <typename T = QWidget> T *control(const char *name) const {
        return controlOf<T>(form, QLatin1String(name));
    }
    template <typename T = QWidget> T *logControl(const char *name) const {
        return controlOf<T>(&session->logWindow(), QLatin1String(name));
    }
    void calculate() { QTest::mouseClick(control<QPushButton>("Command3"), Qt::LeftButton); }
    void finishReveal() {
        for (int i = 0; i < 3; ++i)
            invokeHandler(form, "Timer2_Timer");
    }
    const QList<Run> &shown() const { return session->logWindow().runs(); }
};

void PracticeLogTest::initTestCase() {
    // The team the log window remembers is kept in settings of the test's own.
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
}

void PracticeLogTest::init() {
    QVERIFY(dir.isValid());
    app::destroyWindows();
    app::startProgram();
    form = &app::calculatorWindow();
}

void PracticeLogTest::cleanup() {
    app::destroyWindows();
    session = nullptr;
}

void PracticeLogTest::calculateRecordsARun() {
    openLog(dir.filePath("calculate.sqlite"));
    QTest::mouseClick(control<QCheckBox>("Check1"), Qt::LeftButton, {}, QPoint(5, 5));
    calculate();
    QCOMPARE(shown().size(), 1);
    const Run first = shown().front();
    QCOMPARE(first.total(), 90); // 70 and the dog's 20
    QCOMPARE(first.points.points[int(Mission::Dog)], 20);
    QVERIFY(first.sheet.dogInBase);
    QVERIFY(!first.match);
    QVERIFY(qAbs(first.scoredAt.secsTo(QDateTime::currentDateTimeUtc())) < 5);
    // On disk within a second.
    QTRY_COMPARE_WITH_TIMEOUT(runsOnDisk(path), QList<Run>{first}, 1000);

    // Calculate again before the total shows: the reveal ends with the new total, and its run
    // takes the place of the first.
    typeInto(control<QComboBox>("Combo3"), "2"); // 30 more
    calculate();
    QCOMPARE(shown().size(), 1);
    QCOMPARE(shown().front().id, first.id);
    QCOMPARE(shown().front().total(), 120);
    QCOMPARE(shown().front().sheet.blueSquares, "2");
    QTRY_COMPARE_WITH_TIMEOUT(runsOnDisk(path), QList<Run>{shown().front()}, 1000);

    // Once the total has shown, the next Calculate is a run of its own.
    finishReveal();
    QCOMPARE(control<QLabel>("Label4")->text(), "120Points");
    calculate();
    QCOMPARE(shown().size(), 2);

    // A Calculate that ends in a message records nothing.
    finishReveal();
    typeInto(control<QComboBox>("Combo5"), "abc");
    MessageCatcher catcher;
    calculate();
    QCOMPARE(catcher.seen, 1);
    QCOMPARE(shown().size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(runsOnDisk(path).size(), 2, 1000);
}

void PracticeLogTest::runsJustBeforeTheEndAreWritten() {
    openLog(dir.filePath("end.sqlite"));
    for (int i = 0; i < 20; ++i) {
        calculate();
        finishReveal();
    }
    QCOMPARE(shown().size(), 20);
    const QList<Run> recorded = shown();
    // The program ends at once: the log's thread is not waited for by the test.
    app::destroyWindows();
    session = nullptr;
    QCOMPARE(runsOnDisk(path).size(), 20);
    for (const Run &run : recorded)
        QVERIFY(runsOnDisk(path).contains(run));
}

void PracticeLogTest::matchFollowed_data() {
    QTest::addColumn<int>("counts");     // how often START! is pressed, one after the other
    QTest::addColumn<int>("clockTicks"); // then ticks of the match clock
    QTest::addColumn<bool>("followed");
    QTest::addColumn<bool>("reachedZero");
    QTest::newRow("no match") << 0 << 0 << false << false;
    QTest::newRow("count only") << 1 << -1 << true << false;
    QTest::newRow("clock still running") << 1 << 60 << true << false;
    QTest::newRow("clock reached 0:00") << 1 << 150 << true << true;
    // START! during a match: the old clock reaching 0:00 is not the new match's end.
    QTest::newRow("old clock ends during a new count") << 2 << 150 << true << false;
}

void PracticeLogTest::matchFollowed() {
    QFETCH(int, counts);
    QFETCH(int, clockTicks);
    QFETCH(bool, followed);
    QFETCH(bool, reachedZero);
    openLog(dir.filePath(QStringLiteral("match-%1.sqlite").arg(QTest::currentDataTag())));
    Form2 &timer = app::timerWindow();
    const QDateTime before = QDateTime::currentDateTimeUtc();
    for (int c = 0; c < counts; ++c) {
        if (c == 1) {
            // The first match's clock runs on while the second count goes.
            invokeHandler(&timer, "Command3_Click");
            for (int t = 0; t < clockTicks; ++t)
                invokeHandler(&timer, "Timer2_Timer");
            break;
        }
        invokeHandler(&timer, "Command3_Click");
        if (clockTicks >= 0)
            for (int t = 0; t < 6; ++t)
                invokeHandler(&timer, "Timer1_Timer");
    }
    if (counts == 1)
        for (int t = 0; t < clockTicks; ++t)
            invokeHandler(&timer, "Timer2_Timer");
    calculate();
    QCOMPARE(shown().size(), 1);
    const std::optional<MatchFollowed> match = shown().front().match;
    QCOMPARE(match.has_value(), followed);
    if (followed) {
        QCOMPARE(match->reachedZero, reachedZero);
        QVERIFY(match->countStartedAt >= before.addMSecs(-1));
        QVERIFY(match->countStartedAt <= shown().front().scoredAt);
    }
}

void PracticeLogTest::fileThatIsNotALog() {
    const QString garbage = dir.filePath("garbage.sqlite");
    QFile f(garbage);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a log at all\n");
    f.close();
    openLog(garbage);
    QLabel *status = logControl<QLabel>("status");
    QTRY_VERIFY(status->text().contains("is not a practice log"));
    QVERIFY(status->isVisibleTo(&session->logWindow()));
    // The program runs on: the total is revealed as always, and the file is as it was.
    calculate();
    finishReveal();
    QCOMPARE(control<QLabel>("Label4")->text(), "70Points");
    QTest::qWait(200);
    QFile again(garbage);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), QByteArray("not a log at all\n"));
    QCOMPARE(QDir(dir.path()).entryList({"garbage*"}, QDir::Files), QStringList{"garbage.sqlite"});
}

// A log that cannot be made (its folder would be inside a file): the runs wait in memory, the
// window says so, and they can be exported before the program ends.
void PracticeLogTest::unwrittenRunsAreKept() {
    const QString blocker = dir.filePath("a-file");
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    openLog(blocker + "/folder/practice-log.sqlite");
    // Why, at once, before any run is scored.
    QLabel *status = logControl<QLabel>("status");
    QTRY_VERIFY(status->text().contains("cannot be made"));
    calculate();
    finishReveal();
    calculate();
    QCOMPARE(shown().size(), 2);
    QTRY_COMPARE(session->unwrittenRuns().size(), 2);
    QVERIFY2(status->text().startsWith("2 runs are not written to the log yet: "),
             qPrintable(status->text()));
    const QString exported = dir.filePath("unwritten.csv");
    QCOMPARE(session->exportUnwritten(exported), QString());
    QFile file(exported);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(importRuns(file.readAll()), session->unwrittenRuns());

    // Once the folder can be made, they are written.
    QVERIFY(QFile::remove(blocker));
    QTRY_VERIFY_WITH_TIMEOUT(session->unwrittenRuns().isEmpty(), 5000);
    QTRY_VERIFY(!status->isVisibleTo(&session->logWindow()));
    // Runs scored within the same millisecond may come back in either order.
    QList<Run> onDisk = runsOnDisk(path), expected = shown();
    const auto byId = [](const Run &a, const Run &b) { return a.id < b.id; };
    std::sort(onDisk.begin(), onDisk.end(), byId);
    std::sort(expected.begin(), expected.end(), byId);
    QCOMPARE(onDisk, expected);
}

// At the end of the program, unwritten runs are offered for export; an export that fails says
// why and the offer comes again, until the runs are exported or the user lets them go.
void PracticeLogTest::rescueAsksAgainWhenItsExportFails() {
    const QString blocker = dir.filePath("blocks-the-rescue");
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    openLog(blocker + "/folder/practice-log.sqlite");
    calculate();
    QTRY_COMPARE(session->unwrittenRuns().size(), 1);

    // The user answers Save, picks a name that leads to a device (which no export may replace)
    // and confirms it, reads why it failed, and the second time picks a new file.
    const QString device = dir.filePath("device.csv");
    const QString rescued = dir.filePath("rescued.csv");
    QVERIFY(QFile::link("/dev/full", device));
    QStringList seen;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (box->button(QMessageBox::Yes)) {
                box->button(QMessageBox::Yes)->click(); // replace the file named
                return;
            }
            seen << box->text();
            if (box->button(QMessageBox::Save))
                box->button(QMessageBox::Save)->click();
            else
                box->button(QMessageBox::Ok)->click();
        } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            const bool first = seen.size() == 1;
            seen << QStringLiteral("file dialog");
            // Typed, as a user does: selectFile() leaves the name box alone once it has the
            // focus, which it may or may not have by now.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(first ? device : rescued);
            // Queued: the dialog may ask to replace the file, in a loop of its own.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }
    });
    answer.start();
    session->offerUnwrittenRuns();
    answer.stop();
    QCOMPARE(seen.size(), 5);
    QVERIFY2(seen[0].startsWith("1 run could not be written to the practice log "),
             qPrintable(seen[0]));
    QVERIFY2(seen[2].contains("is not a regular file"), qPrintable(seen[2]));
    QCOMPARE(seen[3], seen[0]);
    QFile file(rescued);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(importRuns(file.readAll()), session->unwrittenRuns());
}

void PracticeLogTest::deleteUndoAndNotes() {
    const QString file = dir.filePath("edit.sqlite");
    const QDateTime noon = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const QList<Run> fixture = {runAt(noon, 0), runAt(noon.addSecs(60), 48),
                                runAt(noon.addSecs(120), 24, "newest")};
    {
        Store store(file);
        store.open();
        store.merge(fixture);
    }
    openLog(file);
    auto *table = logControl<QTableView>("runs");
    QTRY_COMPARE(table->model()->rowCount(), 3);
    // Newest first: the totals of beam 24, 48 and 0.
    QCOMPARE(table->model()->index(0, 1).data().toString(), "130");
    QCOMPARE(table->model()->index(1, 1).data().toString(), "188");
    QCOMPARE(table->model()->index(2, 1).data().toString(), "10");
    QCOMPARE(table->model()->index(0, 2).data().toString(), "newest");

    // Delete the middle run with the Delete key, then bring it back.
    table->setFocus();
    table->setCurrentIndex(table->model()->index(1, 0));
    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(table->model()->rowCount(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(runsOnDisk(file).size(), 2, 1000);
    QVERIFY(!runsOnDisk(file).contains(fixture[1]));
    QVERIFY(logControl<QLabel>("message")->text().contains("188 points was deleted"));
    QTest::mouseClick(logControl<QPushButton>("undoDelete"), Qt::LeftButton);
    QTRY_COMPARE(table->model()->rowCount(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(runsOnDisk(file).size(), 3, 1000);
    const QList<Run> restored = runsOnDisk(file);
    QVERIFY(std::any_of(restored.begin(), restored.end(),
                        [&](const Run &run) { return run.id == fixture[1].id; }));
    QVERIFY(!logControl<QPushButton>("undoDelete")->isEnabled());

    // A note typed into the table is kept in the log.
    QVERIFY(table->model()->setData(table->model()->index(2, 2), "=good run", Qt::EditRole));
    QTRY_VERIFY_WITH_TIMEOUT(
        runsOnDisk(file).size() == 3 && runsOnDisk(file).front().note == "=good run", 1000);
    // A note is kept to the length every laptop takes.
    QVERIFY(table->model()->setData(table->model()->index(2, 2), QString(NoteLongest + 10, u'n'),
                                    Qt::EditRole));
    QTRY_VERIFY_WITH_TIMEOUT(runsOnDisk(file).front().note == QString(NoteLongest, u'n'), 1000);
}

// A run opened from the table shows its whole sheet and points; loaded into the calculator,
// Calculate gives its total again without recording it twice, until the user changes the sheet.
void PracticeLogTest::runInDetailLoadsIntoTheCalculator() {
    const QString file = dir.filePath("detail.sqlite");
    ScoreSheet sheet;
    sheet.beamIndex = 48;
    sheet.dogInBase = true;
    sheet.flagsUp = "2";
    sheet.leftSideBlue = false;
    Run run = runAt(QDateTime::currentDateTimeUtc().addSecs(-600), 0, "from Tuesday");
    run.sheet = sheet;
    run.points = pointsByMission(sheet);
    {
        Store store(file);
        store.open();
        store.merge({run});
    }
    openLog(file);
    auto *table = logControl<QTableView>("runs");
    QTRY_COMPARE(table->model()->rowCount(), 1);
    table->setFocus();
    table->setCurrentIndex(table->model()->index(0, 0));
    QTest::keyClick(table, Qt::Key_Return);
    auto *details = session->logWindow().findChild<RunDetails *>();
    QVERIFY(details);
    const QString text = controlOf<QPlainTextEdit>(details, "details")->toPlainText();
    for (const QString &line :
         {QStringLiteral("Beam position: 48 of 0 to 48."), QStringLiteral("Dog in Base: yes."),
          QStringLiteral("Flag(s) all thw way up: 2."), QStringLiteral("Note: from Tuesday"),
          QStringLiteral("Total: %1.").arg(run.total())})
        QVERIFY2(text.contains(line), qPrintable(line + " not in:\n" + text));

    QSignalSpy scored(form, &Form1::totalCalculated);
    QTest::mouseClick(controlOf<QPushButton>(details, "loadIntoCalculator"), Qt::LeftButton);
    calculate();
    finishReveal();
    QCOMPARE(scored.size(), 1);
    QCOMPARE(scored[0][0].value<ScoreSheet>(), sheet);
    QCOMPARE(scored[0][1].value<Breakdown>(), run.points);
    QCOMPARE(shown().size(), 1);

    // Changed, it is a new run.
    QTest::mouseClick(control<QCheckBox>("Check2"), Qt::LeftButton);
    calculate();
    QCOMPARE(shown().size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(runsOnDisk(file).size(), 2, 5000);
}

// At the window's first size and on a small laptop's screen, the list of missions is whole: the
// mission cut off would be the weakest, the one a coach looks for.
void PracticeLogTest::everyMissionShows_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("the window's own size") << QSize();
    QTest::newRow("1366x768, the title bar and a panel taken") << QSize(1366, 700);
    QTest::newRow("1900x1000") << QSize(1900, 1000);
}

void PracticeLogTest::everyMissionShows() {
    QFETCH(QSize, size);
    LogWindow window;
    if (size.isValid())
        window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *rates = controlOf<QWidget>(&window, "missionRates");
    const int row = rates->fontMetrics().height() + 2;
    QVERIFY2(rates->height() >= row * MissionCount,
             qPrintable(QStringLiteral("%1 px for %2 rows of %3 px")
                            .arg(rates->height())
                            .arg(MissionCount)
                            .arg(row)));
    QVERIFY(window.rect().contains(QRect(rates->mapTo(&window, QPoint()), rates->size())));
    QVERIFY(window.height() <= (size.isValid() ? size.height() : 600));
}

void PracticeLogTest::spansAndFigures() {
    LogWindow window;
    const QDateTime now(QDate(2026, 3, 4), QTime(15, 0)); // a Wednesday
    window.setClock([now] { return now; });
    const auto at = [](int day, int hour) {
        return QDateTime(QDate(2026, 3, day), QTime(hour, 0)).toUTC();
    };
    // Totals 10 (1 March), 130 (2 March), 188 and 70 (4 March).
    window.setRuns(
        {runAt(at(1, 10), 0), runAt(at(2, 10), 24), runAt(at(4, 9), 48), runAt(at(4, 11), 12)});
    auto *span = controlOf<QComboBox>(&window, "span");
    auto *summary = controlOf<QLabel>(&window, "summary");
    auto *rates = controlOf<QWidget>(&window, "missionRates");
    auto *chart = controlOf<QWidget>(&window, "totalsChart");
    QTRY_COMPARE(summary->text(), "4 runs: best 188, mean 99.5, last 70.");
    span->setCurrentIndex(0);
    QCOMPARE(summary->text(), "2 runs: best 188, mean 129.0, last 70.");
    // Today's two runs: the beam raised in one (188), untouched in the other; the balls as on
    // an untouched sheet in both. The weakest first.
    QVERIFY2(rates->accessibleDescription().startsWith(
                 "Mission success rates, weakest first: Chair 0% (0 of 2), "),
             qPrintable(rates->accessibleDescription()));
    QVERIFY(rates->accessibleDescription().contains("Balls on the racks 0% (0 of 2)"));
    QVERIFY(rates->accessibleDescription().endsWith("Beam 50% (1 of 2)."));
    QVERIFY2(chart->accessibleDescription().contains(
                 "2 runs from 4 Mar 2026 09:00 to 4 Mar 2026 11:00: lowest 70, highest 188; the "
                 "first total 188, the last 70; the running mean went from 188.0 to 129.0."),
             qPrintable(chart->accessibleDescription()));
    span->setCurrentIndex(1);
    QCOMPARE(summary->text(), "3 runs: best 188, mean 129.3, last 70.");
    span->setCurrentIndex(3);
    controlOf<QDateEdit>(&window, "from")->setDate(QDate(2026, 3, 1));
    controlOf<QDateEdit>(&window, "to")->setDate(QDate(2026, 3, 1));
    QCOMPARE(summary->text(), "1 run: best 10, mean 10.0, last 10.");
    controlOf<QDateEdit>(&window, "from")->setDate(QDate(2026, 3, 5));
    controlOf<QDateEdit>(&window, "to")->setDate(QDate(2026, 3, 6));
    QCOMPARE(summary->text(), "No runs in the time picked.");
    QCOMPARE(chart->accessibleDescription(), "Totals over time: no runs.");
    // Both pictures draw, with runs and without.
    QVERIFY(!chart->grab().isNull());
    span->setCurrentIndex(2);
    QVERIFY(!chart->grab().isNull() && !rates->grab().isNull());
}

namespace {

// What the window shows: its rows, the summary, the rates and the chart.
struct Shown {
    QStringList rows;
    QString summary, rates, chart;
    QList<ChartPoint> points;
};

Shown shownBy(LogWindow &window) {
    Shown shown;
    const QAbstractItemModel *model = controlOf<QTableView>(&window, "runs")->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        shown.rows << cells.join(u" | ");
    }
    shown.summary = controlOf<QLabel>(&window, "summary")->text();
    shown.rates = controlOf<QWidget>(&window, "missionRates")->accessibleDescription();
    auto *chart = controlOf<TotalsChart>(&window, "totalsChart");
    shown.chart = chart->accessibleDescription();
    shown.points = chart->points();
    return shown;
}

// The window's figures and rows computed from scratch, as it computed them for every change
// before it kept them up to date one run at a time.
Shown fromScratch(const QList<Run> &all, Span span, const QDateTime &now, QDate from, QDate to) {
    QList<Run> picked = runsIn(all, span, now, from, to);
    Shown shown;
    shown.summary = describeSummary(summaryOf(picked));
    shown.rates = describeRates(successRates(picked));
    shown.points = totalsOverTime(picked);
    shown.chart = describeChart(shown.points);
    std::stable_sort(picked.begin(), picked.end(),
                     [](const Run &a, const Run &b) { return a.scoredAt > b.scoredAt; });
    for (const Run &run : picked)
        shown.rows << QStringList{run.scoredAt.toLocalTime().toString(
                                      QStringLiteral("ddd d MMM yyyy, hh:mm:ss")),
                                  QString::number(run.total()), run.note}
                          .join(u" | ");
    return shown;
}

void compareShown(const Shown &got, const Shown &expected) {
    QCOMPARE(got.rows, expected.rows);
    QCOMPARE(got.summary, expected.summary);
    QCOMPARE(got.rates, expected.rates);
    QCOMPARE(got.chart, expected.chart);
    QCOMPARE(got.points.size(), expected.points.size());
    for (qsizetype k = 0; k < got.points.size(); ++k) {
        QCOMPARE(got.points[k].scoredAt, expected.points[k].scoredAt);
        QCOMPARE(got.points[k].total, expected.points[k].total);
        QCOMPARE(got.points[k].runningMean, expected.points[k].runningMean);
    }
}

QDateTime localAt(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute)).toUTC();
}

} // namespace

// Every change the window takes one run at a time (a run recorded or recorded again, deleted,
// brought back, a note, a period picked, the day changing) shows what the full computation
// from scratch of the same runs shows.
void PracticeLogTest::changesShowAsFromScratch_data() {
    // Changes: "load N" (N runs on 1 to 6 March, some at the same time), "add D H B" (a run on
    // D March at H o'clock with beam B), "same B" (another at the time of the last added),
    // "again D H B" (the last added recorded again, in its place), "delete R", "undo",
    // "note R TEXT", "span S" (0 today, 1 this week, 2 all, 3 dates), "dates F T", "day D"
    // (the clock now on D March, 15:00), "reload" (the same list read again).
    QTest::addColumn<QStringList>("changes");
    QTest::newRow("records in all runs")
        << QStringList{"load 40", "add 4 14 12", "add 4 14 30",  "same 48",
                       "same 0",  "add 1 9 5",   "again 4 15 6", "again 2 8 7"};
    QTest::newRow("records in today and this week")
        << QStringList{"load 60",     "span 0",    "add 4 14 12", "add 3 10 40", "same 2",
                       "again 4 9 1", "span 1",    "add 1 10 3",  "add 2 0 44",  "again 4 23 20",
                       "span 3",      "dates 2 3", "add 3 23 9",  "add 4 0 9"};
    QTest::newRow("deleted and brought back")
        << QStringList{"load 30",  "delete 0", "delete 5", "undo",   "span 1",    "delete 2",
                       "delete 0", "undo",     "undo",     "span 2", "delete 28", "undo"};
    QTest::newRow("notes and reloads")
        << QStringList{"load 20", "note 3 arm fixed", "add 4 14 12", "reload", "note 0 =1+1",
                       "span 0",  "reload",           "delete 0",    "reload"};
    QTest::newRow("the day changes")
        << QStringList{"load 25",      "span 0", "day 5", "add 5 9 12", "add 5 10 13", "day 6",
                       "again 6 9 14", "span 1", "day 9", "delete 0",   "add 9 10 3"};
    QTest::newRow("from an empty window") << QStringList{
        "add 4 10 0", "same 0", "same 48", "delete 1", "undo", "undo", "again 4 11 24"};
}

void PracticeLogTest::changesShowAsFromScratch() {
    QFETCH(QStringList, changes);
    LogWindow window;
    QDateTime now(QDate(2026, 3, 4), QTime(15, 0)); // a Wednesday
    window.setClock([&now] { return now; });
    auto *span = controlOf<QComboBox>(&window, "span");
    auto *from = controlOf<QDateEdit>(&window, "from");
    auto *to = controlOf<QDateEdit>(&window, "to");
    auto *table = controlOf<QTableView>(&window, "runs");
    std::optional<Run> last;
    for (const QString &change : changes) {
        const QStringList word = change.split(u' ');
        const auto number = [&](int k) { return word[k].toInt(); };
        if (word[0] == "load") {
            QList<Run> runs;
            for (int k = 0; k < number(1); ++k) {
                // Every fifth run at the time of the one before.
                const QDateTime at =
                    k % 5 == 4 ? runs.back().scoredAt : localAt(1 + (k * 7) % 6, k % 24, k % 60);
                runs << runAt(at, (k * 11) % 49,
                              k % 3 == 0 ? QStringLiteral("note %1").arg(k) : QString());
            }
            window.setRuns(runs);
        } else if (word[0] == "add" || word[0] == "same") {
            const QDateTime at = word[0] == "add" ? localAt(number(1), number(2)) : last->scoredAt;
            last = runAt(at, number(word[0] == "add" ? 3 : 1));
            window.addRun(*last);
        } else if (word[0] == "again") {
            const QString id = last->id;
            last = runAt(localAt(number(1), number(2), 30), number(3));
            last->id = id;
            window.addRun(*last, true);
        } else if (word[0] == "delete") {
            table->setCurrentIndex(table->model()->index(number(1), 0));
            QVERIFY(QMetaObject::invokeMethod(&window, "deleteRun"));
        } else if (word[0] == "undo") {
            QVERIFY(QMetaObject::invokeMethod(&window, "undoDelete"));
        } else if (word[0] == "note") {
            QVERIFY(table->model()->setData(table->model()->index(number(1), RunsModel::Note),
                                            word.mid(2).join(u' '), Qt::EditRole));
        } else if (word[0] == "span") {
            span->setCurrentIndex(number(1));
        } else if (word[0] == "dates") {
            span->setCurrentIndex(int(Span::Dates));
            from->setDate(QDate(2026, 3, number(1)));
            to->setDate(QDate(2026, 3, number(2)));
        } else if (word[0] == "day") {
            // Nothing shows it until the next change, as before.
            now = QDateTime(QDate(2026, 3, number(1)), QTime(15, 0));
            continue;
        } else if (word[0] == "reload") {
            window.setRuns(QList<Run>(window.runs()));
        } else {
            QFAIL(qPrintable("no such change: " + change));
        }
        const Shown expected =
            fromScratch(window.runs(), Span(span->currentIndex()), now, from->date(), to->date());
        compareShown(shownBy(window), expected);
        if (QTest::currentTestFailed()) {
            qWarning() << "after" << change;
            return;
        }
        // The current run stays the current run, as in a window refreshed from scratch.
        if (table->currentIndex().isValid()) {
            const QString current =
                table->model()->index(table->currentIndex().row(), 0).data().toString();
            QVERIFY(!current.isEmpty());
        }
    }
}

// At the start of a long log the window shows the newest runs and the summary of all of them
// while the others are read; then everything as from scratch.
void PracticeLogTest::newestRunsFirst() {
    LogWindow window;
    const QDateTime now(QDate(2026, 3, 4), QTime(15, 0));
    window.setClock([now] { return now; });
    QList<Run> all;
    for (int k = 0; k < 50; ++k)
        all << runAt(localAt(1 + k / 12, k % 12 + 8), (k * 13) % 49);
    const QList<Run> newest = all.mid(12);
    int best = 0;
    qint64 sum = 0;
    for (const Run &run : all) {
        best = std::max(best, run.total());
        sum += run.total();
    }
    window.setNewestRuns(newest, int(all.size()), best, sum);
    Shown shown = shownBy(window);
    const Shown whole = fromScratch(all, Span::All, now, {}, {});
    QCOMPARE(shown.summary, whole.summary);
    QCOMPARE(shown.rows, whole.rows.mid(0, newest.size()));
    // Today (4 March) is well within the newest: all its figures already.
    auto *span = controlOf<QComboBox>(&window, "span");
    span->setCurrentIndex(int(Span::Today));
    compareShown(shownBy(window), fromScratch(all, Span::Today, now, {}, {}));
    span->setCurrentIndex(int(Span::ThisWeek));
    QCOMPARE(shownBy(window).summary, "Reading the runs...");
    span->setCurrentIndex(int(Span::All));
    // A run recorded meanwhile counts in the summary of all.
    const Run recorded = runAt(localAt(4, 14), 48);
    window.addRun(recorded);
    all << recorded;
    QCOMPARE(shownBy(window).summary, fromScratch(all, Span::All, now, {}, {}).summary);
    window.setRuns(all);
    compareShown(shownBy(window), fromScratch(all, Span::All, now, {}, {}));
}

void PracticeLogTest::keyboardReachesEverything() {
    LogWindow window;
    window.setRuns({runAt(QDateTime::currentDateTimeUtc(), 20)});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *span = controlOf<QComboBox>(&window, "span");
    span->setCurrentIndex(3); // the dates take the focus only when they are used
    span->setFocus();
    // Tab also steps through the parts of a date (day, month, year) before it leaves it.
    QStringList reached;
    for (int i = 0; i < 40; ++i) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        if (!reached.contains(focus->objectName()))
            reached << focus->objectName();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    for (const char *name : {"span", "from", "to", "runs", "deleteRun", "export", "import",
                             "missionRates", "totalsChart"})
        QVERIFY2(reached.contains(name), qPrintable(name + (": " + reached.join(", "))));
}

// A team named in the window is recorded with the runs that follow and kept for the next start;
// picking a team shows only its runs, in the rows and every figure; a run's team is changed in
// its details, on disk too.
void PracticeLogTest::teamsPickedNamedAndRemembered() {
    // Totals: beam 0 gives 10, 13 gives 75, 24 gives 130, 48 gives 188.
    const QString file = dir.filePath("teams.sqlite");
    const auto at = [](int day) { return QDateTime(QDate(2026, 3, day), QTime(10, 0)).toUTC(); };
    {
        Store store(file);
        store.open();
        store.merge({teamRun(at(1), 0, "Gearheads"), teamRun(at(2), 13, "Gearheads"),
                     teamRun(at(2).addSecs(600), 24, "sprockets"), teamRun(at(5), 48, "Gearheads"),
                     teamRun(at(9), 13, "")});
    }
    openLog(file);
    auto *table = logControl<QTableView>("runs");
    auto *summary = logControl<QLabel>("summary");
    auto *chart = logControl<TotalsChart>("totalsChart");
    auto *shownTeam = logControl<QComboBox>("teamFilter");
    QTRY_COMPARE(table->model()->rowCount(), 5);
    QCOMPARE(shownTeam->currentText(), "All teams");
    QCOMPARE(summary->text(), "5 runs: best 188, mean 95.6, last 75.");
    QCOMPARE(shownTeam->count(), 3);
    QCOMPARE(shownTeam->itemText(1), "Gearheads");
    QCOMPARE(shownTeam->itemText(2), "sprockets");

    shownTeam->setCurrentText("Gearheads");
    QCOMPARE(table->model()->rowCount(), 3);
    QCOMPARE(summary->text(), "3 runs: best 188, mean 91.0, last 188.");
    QCOMPARE(chart->points().size(), 3);
    QCOMPARE(table->model()->index(0, RunsModel::Total).data().toString(), "188");

    // The newest of the team's runs was another team's.
    QSignalSpy edited(&session->logWindow(), &LogWindow::teamEdited);
    table->setFocus();
    table->setCurrentIndex(table->model()->index(0, RunsModel::Time));
    QTest::keyClick(table, Qt::Key_Return);
    auto *details = session->logWindow().findChild<RunDetails *>();
    QVERIFY(details);
    auto *runTeam = controlOf<QComboBox>(details, "runTeam");
    QCOMPARE(runTeam->currentText(), "Gearheads");
    runTeam->setEditText("sprockets ");
    details->reject();
    QCOMPARE(edited.size(), 1);
    QCOMPARE(edited[0][1].toString(), "sprockets");
    QCOMPARE(table->model()->rowCount(), 2);
    QCOMPARE(summary->text(), "2 runs: best 75, mean 42.5, last 75.");
    QCOMPARE(chart->points().size(), 2);
    const QString moved = edited[0][0].toString();
    const auto teamOnDisk = [&] {
        for (const Run &run : runsOnDisk(file))
            if (run.id == moved)
                return run.team;
        return QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(teamOnDisk(), "sprockets", 5000);
    shownTeam->setCurrentIndex(0);
    QCOMPARE(table->model()->rowCount(), 5);

    // Named here, a team scores the next runs and is there at the next start.
    auto *scoring = logControl<QComboBox>("teamName");
    QCOMPARE(scoring->currentText(), QString());
    scoring->setEditText("Pulleys");
    QVERIFY(QMetaObject::invokeMethod(scoring->lineEdit(), "editingFinished"));
    calculate();
    QCOMPARE(shown().size(), 6);
    QCOMPARE(shown().back().team, "Pulleys");
    QTRY_COMPARE_WITH_TIMEOUT(runsOnDisk(file).size(), 6, 5000);
    QCOMPARE(runsOnDisk(file).back().team, "Pulleys");
    QCOMPARE(shownTeam->count(), 4);
    LogWindow later;
    QCOMPARE(controlOf<QComboBox>(&later, "teamName")->currentText(), "Pulleys");
}

// Last week against this week, for the team picked, opened from the keyboard; the table is text a
// screen reader reads cell by cell. Figures by hand: Gearheads scored 10 and 75 last week, 188
// and 75 this week; the beam is achieved at 75 and 188, not at 10.
void PracticeLogTest::twoPeriodsSideBySide() {
    LogWindow window;
    window.setClock([] { return QDateTime(QDate(2026, 3, 11), QTime(12, 0)); }); // a Wednesday
    const auto at = [](int day, int hour) {
        return QDateTime(QDate(2026, 3, day), QTime(hour, 0)).toUTC();
    };
    window.setRuns({teamRun(at(2, 10), 0, "Gearheads"), teamRun(at(5, 10), 13, "Gearheads"),
                    teamRun(at(5, 11), 24, "Sprockets"), teamRun(at(10, 9), 48, "Gearheads"),
                    teamRun(at(11, 9), 13, "Gearheads"), teamRun(at(1, 9), 48, "Gearheads")});
    controlOf<QComboBox>(&window, "teamFilter")->setCurrentText("Gearheads");
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The button's mnemonic clicks it as a mouse would, a moment later.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(window.findChild<ComparePeriods *>());
    auto *dialog = window.findChild<ComparePeriods *>();
    QCOMPARE(controlOf<QDateEdit>(dialog, "firstFrom")->date(), QDate(2026, 3, 2));
    QCOMPARE(controlOf<QDateEdit>(dialog, "firstTo")->date(), QDate(2026, 3, 8));
    QCOMPARE(controlOf<QDateEdit>(dialog, "secondFrom")->date(), QDate(2026, 3, 9));
    QCOMPARE(controlOf<QDateEdit>(dialog, "secondTo")->date(), QDate(2026, 3, 11));
    auto *table = controlOf<QTableWidget>(dialog, "comparison");
    const auto row = [&](int r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << table->model()->index(r, c).data(Qt::DisplayRole).toString();
        return cells;
    };
    const auto rowOf = [&](const QString &figure) {
        for (int r = 0; r < table->rowCount(); ++r)
            if (row(r).front() == figure)
                return row(r);
        return QStringList();
    };
    QCOMPARE(rowOf("Runs"), (QStringList{"Runs", "2", "2", "0"}));
    QCOMPARE(rowOf("Best"), (QStringList{"Best", "75", "188", "+113"}));
    QCOMPARE(rowOf("Mean"), (QStringList{"Mean", "42.5", "131.5", "+89.0"}));
    QCOMPARE(rowOf("Beam"), (QStringList{"Beam", "50%", "100%", "+50 points"}));
    QVERIFY(table->accessibleDescription().startsWith("Best 75 then 188 (+113)"));

    // The first period widened to the Sunday before: the run of 1 March comes in.
    controlOf<QDateEdit>(dialog, "firstFrom")->setDate(QDate(2026, 3, 1));
    QCOMPARE(rowOf("Best"), (QStringList{"Best", "188", "188", "0"}));
    QCOMPARE(rowOf("Runs"), (QStringList{"Runs", "3", "2", QChar(0x2212) + QString("1")}));
    dialog->reject();
}

// Tab goes round every control in the order shown, the box of what to show included when it comes
// round again; Shift+Tab goes round the other way.
void PracticeLogTest::tabOrderBothWays() {
    LogWindow window;
    window.setRuns({runAt(QDateTime::currentDateTimeUtc(), 20)});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QStringList order{"span",      "teamName",     "teamFilter", "runs",
                            "deleteRun", "export",       "import",     "comparePeriods",
                            "print",     "missionRates", "totalsChart"};
    const auto round = [&](Qt::Key key) {
        controlOf<QComboBox>(&window, "span")->setFocus();
        QStringList reached{"span"};
        for (int i = 0; i < 2 * order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            const QString name = QApplication::focusWidget()->objectName();
            if (name == "span")
                break;
            reached << name;
        }
        return reached;
    };
    QCOMPARE(round(Qt::Key_Tab), order);
    QStringList backwards{"span"};
    for (qsizetype k = order.size() - 1; k > 0; --k)
        backwards << order[k];
    QCOMPARE(round(Qt::Key_Backtab), backwards);
}

// The chart tells a screen reader each practice day, stepped to with the arrow keys: its runs,
// mean and range, worked out by hand from the runs of 1, 2, 5 and 9 March.
void PracticeLogTest::practiceDaysReadOut() {
    LogWindow window;
    const auto at = [](int day, int hour) {
        return QDateTime(QDate(2026, 3, day), QTime(hour, 0)).toUTC();
    };
    window.setRuns({teamRun(at(1, 10), 0, ""), teamRun(at(2, 10), 13, ""),
                    teamRun(at(2, 11), 24, ""), teamRun(at(5, 9), 48, ""),
                    teamRun(at(9, 9), 13, "")});
    auto *chart = controlOf<TotalsChart>(&window, "totalsChart");
    const auto day = [](int d, const char *facts) {
        return QLocale().toString(QDate(2026, 3, d), QLocale::LongFormat) + ": " + facts;
    };
    QTest::keyClick(chart, Qt::Key_End);
    QCOMPARE(chart->accessibleDescription(), day(9, "1 run, mean 75.0, from 75 to 75."));
    QTest::keyClick(chart, Qt::Key_Left);
    QCOMPARE(chart->accessibleDescription(), day(5, "1 run, mean 188.0, from 188 to 188."));
    QTest::keyClick(chart, Qt::Key_Left);
    QCOMPARE(chart->accessibleDescription(), day(2, "2 runs, mean 102.5, from 75 to 130."));
    QTest::keyClick(chart, Qt::Key_Home);
    QCOMPARE(chart->accessibleDescription(), day(1, "1 run, mean 10.0, from 10 to 10."));
    QTest::keyClick(chart, Qt::Key_Left); // stays on the first day
    QCOMPARE(chart->accessibleDescription(), day(1, "1 run, mean 10.0, from 10 to 10."));
    QTest::keyClick(chart, Qt::Key_Right);
    QCOMPARE(chart->accessibleDescription(), day(2, "2 runs, mean 102.5, from 75 to 130."));
    // Other runs: the chart tells of them all again.
    window.addRun(teamRun(at(10, 9), 48, ""));
    QVERIFY(chart->accessibleDescription().startsWith("Totals over time, 6 runs"));
}

QTEST_MAIN(PracticeLogTest)
// On a laptop's 1366×768 screen (the test's second run gives it one), beside the 793 px
// calculator wherever it stands: the log's window takes the room on the roomier side, however
// narrow (its controls scroll), and never covers the calculator.
void PracticeLogTest::logWindowBesideTheCalculator_data() {
    QTest::addColumn<int>("calculatorLeft");
    QTest::addColumn<QRect>("placed");
    QTest::newRow("calculator on the left") << 0 << QRect(793, 0, 1366 - 793, 600);
    QTest::newRow("calculator on the right") << 1366 - 793 << QRect(0, 0, 1366 - 793, 600);
    // 286 px on its left, 287 on its right.
    QTest::newRow("calculator centred") << 286 << QRect(286 + 793, 0, 287, 600);
}

void PracticeLogTest::logWindowBesideTheCalculator() {
    const QRect available = form->screen()->availableGeometry();
    if (available.size() != QSize(1366, 768))
        QSKIP("needs a 1366×768 screen (the test's run with small_screen.json)");
    QFETCH(int, calculatorLeft);
    QFETCH(QRect, placed);
    form->move(calculatorLeft, 0);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QCOMPARE(form->frameGeometry().size(), QSize(793, 546));
    openLog(dir.filePath("beside.sqlite"));
    QWidget &log = session->logWindow();
    QTRY_VERIFY(log.isVisible());
    QCOMPARE(log.frameGeometry(), placed);
    QVERIFY(!log.frameGeometry().intersects(form->frameGeometry()));
}

#include "tst_practice_log.moc"
