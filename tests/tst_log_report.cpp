// The practice report as a PDF file, read back as text with pdftotext: the summary, every
// mission, every run's points and total for the team and dates picked, and nothing of the runs
// left out.
#include "calculator/scoring.h"
#include "log/csv.h"
#include "log/log_window.h"
#include "log/practice_log.h"
#include "log/report.h"
#include "log/session.h"
#include "log/store.h"
#include "pdf_text.h"
#include "writer_thread.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// The log module's entry point, called directly: its reportLog gives 0 when the report is written
// and 1 when a choice is refused, with a message either way, as the cases below expect.
extern "C" const practice::Module *companionPracticeLog();

using namespace practice;

namespace {

// Only the beam index is set on an otherwise blank sheet, so the run's points, from
// pointsByMission, and its total follow from the beam alone, as listed above initTestCase; the
// team is set after the run is built.
Run runOf(int beam, const QDateTime &at, const QString &team) {
    ScoreSheet sheet;
    sheet.beamIndex = beam;
    Run run = newRun(sheet, pointsByMission(sheet), at, std::nullopt);
    run.team = team;
    return run;
}

} // namespace

// Every test reads the same five runs, stored once in initTestCase in one log file under the
// temporary directory.
class LogReportTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void reportOfTheRunsPicked_data();
    void reportOfTheRunsPicked();
    void exportsOfTheWindow();
    void printedFromTheWindow();
    void wrongChoicesAreSaid_data();
    void wrongChoicesAreSaid();

private:
    // Holds the log and every file the tests write, so each output name only has to differ from
    // the others.
    QTemporaryDir dir;
    QString log;
    // The runs as stored, compared back to the log to show that a refused report leaves it as it
    // was.
    QList<Run> runs;
};

// Totals: beam 0 gives 10, 13 gives 75, 24 gives 130, 48 gives 188.
void LogReportTest::initTestCase() {
    // Every report is read back through pdfText, so the whole case stops here when pdftotext is
    // not on the path, instead of failing in each test.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("pdftotext is needed (Debian package poppler-utils; the test command installs it)");
    QVERIFY(dir.isValid());
    // A whole hour on a day of March 2026 in local time, turned into UTC.
    const auto at = [](int day, int hour) {
        return QDateTime(QDate(2026, 3, day), QTime(hour, 0)).toUTC();
    };
    // Four Gearheads runs on 1, 2, 5 and 9 March and one Sprockets run on 2 March, with totals 10,
    // 75, 130, 188 and 75 in that order.
    runs = {runOf(0, at(1, 10), "Gearheads"), runOf(13, at(2, 10), "Gearheads"),
            runOf(24, at(2, 11), "Sprockets"), runOf(48, at(5, 9), "Gearheads"),
            runOf(13, at(9, 9), "Gearheads")};
    log = dir.filePath("season.sqlite");
    Store store(log);
    store.open();
    store.merge(runs);
}

void LogReportTest::reportOfTheRunsPicked_data() {
    QTest::addColumn<QString>("team");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QList<int>>("totals"); // of the runs in the report, in order
    QTest::addColumn<QList<int>>("beam");   // their points for the beam (their total - 70)

    // Mean of all five: (10+75+130+188+75)/5 = 478/5 = 95.6; last is the run of 9 March.
    QTest::newRow("every run") << ""
                               << ""
                               << ""
                               << "5 runs: best 188, mean 95.6, last 75."
                               << QList<int>{10, 75, 130, 188, 75}
                               << QList<int>{-60, 5, 60, 118, 5};
    // Gearheads alone: (10+75+188+75)/4 = 348/4 = 87.0.
    QTest::newRow("one team") << "Gearheads"
                              << ""
                              << ""
                              << "4 runs: best 188, mean 87.0, last 75."
                              << QList<int>{10, 75, 188, 75} << QList<int>{-60, 5, 118, 5};
    // Both end days count: the runs of 2 March 10:00 (75) and 5 March 9:00 (188) are kept, giving
    // a mean of 263/2 = 131.5, and 9 March is left out.
    QTest::newRow("one team, some days")
        << "Gearheads"
        << "2026-03-02"
        << "2026-03-05"
        << "2 runs: best 188, mean 131.5, last 188." << QList<int>{75, 188} << QList<int>{5, 118};
    // A team with no runs gets the summary line only, and the test stops after checking it.
    QTest::newRow("nobody") << "Pulleys"
                            << ""
                            << ""
                            << "No runs in the time picked." << QList<int>{} << QList<int>{};
}

void LogReportTest::reportOfTheRunsPicked() {
    QFETCH(QString, team);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, summary);
    QFETCH(QList<int>, totals);
    QFETCH(QList<int>, beam);
    // Each row writes its own file, named by its data tag, so no row reads another's report.
    const QString pdf = dir.filePath(QStringLiteral("report-%1.pdf").arg(QTest::currentDataTag()));
    QString message;
    QCOMPARE(companionPracticeLog()->reportLog(log, pdf, team, from, to, &message), 0);
    // The noun is "run" only for exactly one run, so the "nobody" row expects "0 runs".
    QCOMPARE(message, QStringLiteral("The report of %1 %2 was written to \"%3\".")
                          .arg(totals.size())
                          .arg(totals.size() == 1 ? "run" : "runs", pdf));
    const QString text = pdfText(pdf);
    // An empty team is titled "Every team".
    QVERIFY2(text.startsWith("Practice report " +
                             (team.isEmpty() ? QStringLiteral("Every team") : team)),
             qPrintable(text.left(200)));
    QVERIFY2(text.contains(summary), qPrintable(text.left(400)));
    if (totals.isEmpty())
        return;
    for (const char *mission : MissionNames)
        QVERIFY2(text.contains(QLatin1String(mission)), mission);
    // The table's rows: every run's total and its points for the beam, in the order scored.
    const auto row = [](const char *name, const QList<int> &values) {
        QStringList cells{QLatin1String(name)};
        for (int v : values)
            cells << QString::number(v);
        return cells.join(u' ');
    };
    QVERIFY2(text.contains(row("Total", totals)), qPrintable(text.right(400)));
    QVERIFY2(text.contains(row("Beam", beam)), qPrintable(text.right(800)));
}

// The window's Export... writes the report of the team and days shown and the mission sheet on
// the log's own thread.
void LogReportTest::exportsOfTheWindow() {
    // Each functor posted below runs on the writer's thread in the order it was posted, so the
    // three finished signals line up with the report and then the two sheets.
    WriterThread running(log);
    Writer *writer = running.writer;
    QSignalSpy finished(writer, &Writer::finished);
    running.thread.start();
    const QString pdf = dir.filePath("window-report.pdf");
    const QString sheet = dir.filePath("window-missions.csv");
    QMetaObject::invokeMethod(writer, [writer, pdf] {
        writer->reportTo(pdf, "Gearheads", QDate(2026, 3, 2), QDate(2026, 3, 5));
    });
    const QString teamSheet = dir.filePath("window-team-missions.csv");
    QMetaObject::invokeMethod(writer,
                              [writer, sheet] { writer->exportMissionsTo(sheet, {}, {}, {}); });
    QMetaObject::invokeMethod(writer, [writer, teamSheet] {
        writer->exportMissionsTo(teamSheet, "Gearheads", QDate(2026, 3, 2), QDate(2026, 3, 5));
    });
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 3, 20000);
    QCOMPARE(finished[0][0].toString(),
             QStringLiteral("The report of 2 runs was written to \"%1\".").arg(pdf));
    QVERIFY(pdfText(pdf).contains("2 runs: best 188, mean 131.5, last 188."));
    QCOMPARE(finished[1][0].toString(),
             QStringLiteral("The missions of 5 runs exported to \"%1\".").arg(sheet));
    QFile file(sheet);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<csv::Record> rows = csv::parse(file.readAll());
    // MissionCount rows plus three more, the last of them the Total row, with one cell per stored
    // run.
    QCOMPARE(rows.size(), 2 + MissionCount + 1);
    QCOMPARE(rows.back().cells, (QStringList{"Total", "10", "75", "130", "188", "75"}));
    // The team and days shown: Gearheads' runs of 2 and 5 March.
    QCOMPARE(finished[2][0].toString(),
             QStringLiteral("The missions of 2 runs exported to \"%1\".").arg(teamSheet));
    QFile teamFile(teamSheet);
    QVERIFY(teamFile.open(QIODevice::ReadOnly));
    // The filter is the same as the report's above: only 75 and 188 remain.
    QCOMPARE(csv::parse(teamFile.readAll()).back().cells, (QStringList{"Total", "75", "188"}));
}

// Print... paints the report of the team and days shown on the printer set up in the print
// dialog; here a PDF file, read back.
void LogReportTest::printedFromTheWindow() {
    // Works on a copy, so nothing the session does to its file reaches the log the other tests
    // read.
    const QString copy = dir.filePath("printed.sqlite");
    QVERIFY(QFile::copy(log, copy));
    Session session(copy);
    LogWindow &window = session.logWindow();
    auto *rows = window.findChild<QTableView *>("runs");
    // The rows appear only after the log is read, so the test waits for all five before filtering.
    QTRY_COMPARE_WITH_TIMEOUT(rows->model()->rowCount(), 5, 10000);
    window.findChild<QComboBox *>("teamFilter")->setCurrentText("Gearheads");
    // Only with the span set to Dates do the from and to dates take part in the filter.
    window.findChild<QComboBox *>("span")->setCurrentIndex(int(Span::Dates));
    window.findChild<QDateEdit *>("from")->setDate(QDate(2026, 3, 2));
    window.findChild<QDateEdit *>("to")->setDate(QDate(2026, 3, 5));
    // The filter is checked without waiting: the team and dates give the same two runs as the
    // report tests.
    QCOMPARE(rows->model()->rowCount(), 2);

    QTest::mouseClick(window.findChild<QPushButton *>("print"), Qt::LeftButton);
    auto *dialog = window.findChild<QPrintDialog *>();
    QVERIFY(dialog);
    const QString pdf = dir.filePath("printed.pdf");
    // The report goes to a PDF file instead of a real printer, so it can be read back as text.
    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog->printer()->setOutputFileName(pdf);
    // As the dialog's Print button ends it, without the dialog's own choice of printer.
    dialog->done(QDialog::Accepted);
    auto *message = window.findChild<QLabel *>("message");
    // The message is compared only once it is set, waiting up to twenty seconds.
    QTRY_COMPARE_WITH_TIMEOUT(
        message->text(), QStringLiteral("The report of 2 runs was printed to \"%1\".").arg(pdf),
        20000);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains("Gearheads."), qPrintable(text.left(400)));
    QVERIFY2(text.contains("2 runs: best 188, mean 131.5, last 188."), qPrintable(text.left(400)));
    QVERIFY2(text.contains("Total 75 188"), qPrintable(text.right(400)));
    // 130 is the Sprockets run's total, so its absence shows the other team was left out.
    QVERIFY(!text.contains("130"));
}

void LogReportTest::wrongChoicesAreSaid_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("says");

    // A date in a form other than the one the message names is refused before anything is written.
    QTest::newRow("not a date") << "3/1/2026"
                                << "r.pdf"
                                << "\"3/1/2026\" is not a date like";
    // "." is the temporary directory itself.
    QTest::newRow("a folder as the file") << ""
                                          << "."
                                          << "is not a regular file";
    // Pointing the output at the log file is refused.
    QTest::newRow("the log as the file") << ""
                                         << "season.sqlite"
                                         << "is the practice log itself";
}

void LogReportTest::wrongChoicesAreSaid() {
    QFETCH(QString, from);
    QFETCH(QString, out);
    QFETCH(QString, says);
    QString message;
    // Each output name is taken inside the temporary directory, and only from varies, with no team
    // and no end date.
    QCOMPARE(companionPracticeLog()->reportLog(log, dir.filePath(out), {}, from, {}, &message), 1);
    QVERIFY2(message.contains(says), qPrintable(message));
    Store store(log);
    store.openToRead();
    // The log is opened only to read and must still hold exactly the five runs, so a refused
    // report leaves it unchanged.
    QCOMPARE(store.runs(), runs);
}

QTEST_MAIN(LogReportTest)

#include "tst_log_report.moc"
