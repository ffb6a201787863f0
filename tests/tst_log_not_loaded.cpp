// Without the practice log the program maps no SQL or network library: the log's library, which
// alone links them, is loaded only when the log is asked for. When that library is missing, the
// user is told in a message box, and the program goes on without the log.
#include "app/log_library.h"
#include "app/windows.h"
#include "calculator/form1.h"
#include "timer/form2.h"

#include <QApplication>
#include <QFile>
#include <QLibrary>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTimer>

namespace {

// The SQL pieces mapped into this process, by file name.
QStringList sqlMappings() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    QStringList found;
    const QByteArray all = maps.readAll();
    // Qt Multimedia (the player of the build on Qt alone) maps Qt Network of its own.
    const bool networkExpected = all.contains("libQt6Multimedia");
    for (const QByteArray &line : all.split('\n')) {
        const QString file = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        if ((file.contains(QStringLiteral("Sql")) || file.contains(QStringLiteral("sqlite")) ||
             file.contains(QStringLiteral("sqldrivers")) ||
             (file.contains(QStringLiteral("Network")) && !networkExpected) ||
             file.contains(QStringLiteral("companion_log"))) &&
            !found.contains(file))
            found << file;
    }
    return found;
}

} // namespace

class LogNotLoadedTest : public QObject {
    Q_OBJECT
private slots:
    void noSqlWithoutTheLog();
    void missingLibraryIsShown();
};

void LogNotLoadedTest::noSqlWithoutTheLog() {
    // Both windows, a calculation and a match count: all that runs without the log.
    app::startProgram();
    Form1 &calculator = app::calculatorWindow();
    calculator.findChild<QPushButton *>(QStringLiteral("Command3"))->click();
    QVERIFY(QMetaObject::invokeMethod(&app::timerWindow(), "Command3_Click"));
    QTest::qWait(100);
    QCOMPARE(sqlMappings(), QStringList());

    // The check sees them once the log's library is loaded.
    QLibrary log(QStringLiteral(COMPANION_LOG_LIBRARY));
    QVERIFY2(log.load(), qPrintable(log.errorString()));
    const QStringList mapped = sqlMappings();
    QVERIFY2(mapped.filter(QStringLiteral("libQt6Sql")).size() == 1, qPrintable(mapped.join(u' ')));
    app::destroyWindows();
}

// The log's library is neither beside this test nor installed: loading it fails, as it does for
// a program whose package lost it.
void LogNotLoadedTest::missingLibraryIsShown() {
    app::startProgram();
    QString error;
    QVERIFY(!app::loadPracticeLog(&error));
    QVERIFY2(error.startsWith(QStringLiteral("The practice log cannot be used: its library")),
             qPrintable(error));

    QString shown, name;
    QWidget *over = nullptr;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        shown = box->text();
        name = box->objectName();
        over = box->parentWidget();
        box->accept();
    });
    app::tellPracticeLogUnavailable(error);
    QCOMPARE(name, QStringLiteral("practiceLogUnavailable"));
    QCOMPARE(shown, error);
    QCOMPARE(over, &app::calculatorWindow());
    // The program goes on without the log, and without its key.
    QVERIFY(!app::practiceLog());
    QVERIFY(app::calculatorWindow().isVisible());
    QVERIFY(app::calculatorWindow().findChildren<QShortcut *>().isEmpty());
    app::destroyWindows();
}

QTEST_MAIN(LogNotLoadedTest)
#include "tst_log_not_loaded.moc"
