// The club's log in the log window: each run's team and table, picking the runs of one table or
// team, the line that says the server is offline with the runs waiting, an address with a
// password refused, and the window of a log file left as it was.
#include "calculator/scoring.h"
#include "club_laptop.h"
#include "log/club_bar.h"
#include "log/log_window.h"
#include "log/session.h"
#include "log/store.h"
#include "private_postgres.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace practice;

namespace {

void score(Session &session, int beam, const QDateTime &at) {
    ScoreSheet sheet;
    sheet.beamIndex = beam;
    session.record(sheet, pointsByMission(sheet), at, std::nullopt, false);
}

// None while the log's thread has not made the file yet.
QList<Run> runsIn(const QString &log) {
    try {
        Store store(log);
        store.openToRead();
        return store.runs();
    } catch (const StoreError &) {
        return {};
    }
}

template <typename T> T *control(QWidget &window, const char *name) {
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no %s in the log window", name);
    return found;
}

} // namespace

class ClubWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void tablesAndTeams();
    void passwordInTheAddress();
    void logFileUnchanged();
    void anotherTablesRunShows();

private:
    QTemporaryDir home;
    // Nothing listens there: the server is offline from the start.
    QString offlineServer() const {
        return QStringLiteral("postgresql:///club?host=%1/no-server&connect_timeout=2")
            .arg(home.path());
    }
};

void ClubWindowTest::initTestCase() {
    // The laptop's own log and the program's settings, in folders of the test's own.
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
}

void ClubWindowTest::tablesAndTeams() {
    Session session(offlineServer());
    QWidget &window = session.window();
    auto *table = control<QLineEdit>(window, "tableName");
    auto *team = control<QComboBox>(window, "teamName");
    QVERIFY(!table->text().isEmpty()); // the computer's name until one is given
    const QDateTime at = QDateTime::currentDateTimeUtc();
    table->setText("Table 3");
    team->setEditText("Gearheads");
    score(session, 10, at);
    team->setEditText("Bolt & Nut");
    score(session, 20, at.addSecs(60));
    table->setText("Table 4");
    score(session, 30, at.addSecs(120));

    // Kept in the laptop's own log at once, and said to be waiting for the server.
    QTRY_COMPARE_WITH_TIMEOUT(runsIn(session.path()).size(), 3, 10000);
    auto *status = control<QLabel>(window, "clubStatus");
    QTRY_VERIFY_WITH_TIMEOUT(status->text().contains("3 runs waiting"), 30000);
    QVERIFY2(status->text().contains(QRegularExpression("^Offline since \\d\\d:\\d\\d, 3 runs")),
             qPrintable(status->text()));

    auto *runs = control<QTableView>(window, "runs");
    const auto column = [&](const QString &header) {
        for (int c = 0; c < runs->model()->columnCount(); ++c)
            if (runs->model()->headerData(c, Qt::Horizontal).toString() == header)
                return c;
        return -1;
    };
    QVERIFY(column("Team") >= 0 && column("Table") >= 0);
    QTRY_COMPARE(runs->model()->rowCount(), 3);
    // Newest first.
    QCOMPARE(runs->model()->index(0, column("Table")).data().toString(), "Table 4");
    QCOMPARE(runs->model()->index(2, column("Team")).data().toString(), "Gearheads");

    auto *tables = control<QComboBox>(window, "tableFilter");
    auto *teams = control<QComboBox>(window, "teamFilter");
    QTRY_COMPARE(tables->count(), 3); // all, and the two tables
    tables->setCurrentText("Table 3");
    QTRY_COMPARE(runs->model()->rowCount(), 2);
    teams->setCurrentText("Bolt & Nut");
    QTRY_COMPARE(runs->model()->rowCount(), 1);
    QCOMPARE(runs->model()->index(0, column("Team")).data().toString(), "Bolt & Nut");
    QCOMPARE(runs->model()->index(0, column("Table")).data().toString(), "Table 3");
    tables->setCurrentIndex(0);
    QTRY_COMPARE(runs->model()->rowCount(), 2);

    // A run's team edited in its row: it leaves the team looked at, and the laptop's log has it.
    QVERIFY(runs->model()->setData(runs->model()->index(0, column("Team")), "Sprockets"));
    QCOMPARE(runs->model()->rowCount(), 1);
    const auto teamsOnDisk = [&] {
        QStringList teams;
        for (const Run &run : runsIn(session.path()))
            teams << run.team;
        teams.sort();
        return teams;
    };
    QTRY_COMPARE_WITH_TIMEOUT(teamsOnDisk(), (QStringList{"Bolt & Nut", "Gearheads", "Sprockets"}),
                              10000);

    // The table's name is the laptop's: kept for the next start.
    QVERIFY(QMetaObject::invokeMethod(table, "editingFinished"));
    QCOMPARE(savedTableName(), "Table 4");
}

// Refused in one sentence that says where a password goes; the runs are kept on the laptop.
void ClubWindowTest::passwordInTheAddress() {
    Session session("postgresql://coach:secret@club.example/club");
    auto *status = control<QLabel>(session.window(), "clubStatus");
    QVERIFY(status->text().contains("password file"));
    QVERIFY(!status->text().contains("secret"));
    const qsizetype before = runsIn(session.path()).size();
    score(session, 5, QDateTime::currentDateTimeUtc());
    QTRY_COMPARE_WITH_TIMEOUT(runsIn(session.path()).size(), before + 1, 10000);
}

// A log file of its own: the window as it has always been, and nothing else recorded.
void ClubWindowTest::logFileUnchanged() {
    Session session(home.filePath("own.sqlite"));
    QVERIFY(!session.window().findChild<ClubBar *>());
    auto *runs = control<QTableView>(session.window(), "runs");
    QCOMPARE(runs->model()->columnCount(), 3);
    score(session, 5, QDateTime::currentDateTimeUtc());
    QTRY_COMPARE_WITH_TIMEOUT(runsIn(session.path()).size(), 1, 10000);
    QCOMPARE(runsIn(session.path())[0].table, QString());
    QCOMPARE(runsIn(session.path())[0].team, QString());
}

// A run scored at another table reaches this laptop's open window, with its table, through
// the club's server (on a private server of the test's own).
void ClubWindowTest::anotherTablesRunShows() {
    PrivateServer pg;
    QVERIFY(pg.usable());
    QVERIFY(pg.make());
    QVERIFY(pg.makeDatabase("club", QFINDTESTDATA("../packaging/club-log.sql")));
    Session session(pg.uri());
    session.window().show();
    auto *runs = control<QTableView>(session.window(), "runs");
    auto *status = control<QLabel>(session.window(), "clubStatus");
    QTRY_VERIFY_WITH_TIMEOUT(status->text().contains("online"), 30000);

    Laptop other(home.filePath("other-table.sqlite"), pg.uri());
    ScoreSheet sheet;
    sheet.beamIndex = 12;
    Run run = newRun(sheet, pointsByMission(sheet), QDateTime::currentDateTimeUtc(), std::nullopt);
    run.table = "Table 9";
    other.record({run});
    const auto shown = [&] {
        for (int row = 0; row < runs->model()->rowCount(); ++row)
            if (runs->model()->index(row, RunsModel::Table).data().toString() == "Table 9")
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(shown(), 30000);
}

QTEST_MAIN(ClubWindowTest)
#include "tst_club_window.moc"
