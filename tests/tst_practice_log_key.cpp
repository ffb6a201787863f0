// The way back to the practice log's window once it was closed: Ctrl+L in the calculator or
// the timer, and a later program started on the same log; neither exists without the log.
#include "app/windows.h"
#include "log/practice_log.h"
#include "log/session.h"
#include "window_helpers.h"

#include <QShortcut>
#include <QTemporaryDir>
#include <QThread>

extern "C" const practice::Module *companionPracticeLog();

namespace {

// The top-level windows that show, by title.
QStringList shownWindows() {
    QStringList titles;
    for (const QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            titles << w->windowTitle();
    titles.sort();
    return titles;
}

// Ctrl+L as the user types it into the focused control of the active window.
void pressLogKey() {
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, Qt::Key_L, Qt::ControlModifier);
}

void activate(QWidget *window) {
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

} // namespace

class PracticeLogKeyTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noEditingKey();
    void keyBringsTheLogBack_data();
    void keyBringsTheLogBack();
    void nothingWithoutTheLog();
    void laterProgramShowsTheLog();

private:
    QTemporaryDir runtime;
    QTemporaryDir dir;
    Form1 *form = nullptr;
    practice::Session *session = nullptr;

    void openLog() {
        auto owned =
            std::make_unique<practice::Session>(dir.filePath(QStringLiteral("log.sqlite")));
        session = owned.get();
        app::openPracticeLog(std::move(owned));
    }
    QLineEdit *countBox() const { return controlOf<QComboBox>(form, "Combo3")->lineEdit(); }
};

void PracticeLogKeyTest::initTestCase() {
    QVERIFY(runtime.isValid() && dir.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
}

void PracticeLogKeyTest::init() {
    app::destroyWindows();
    app::startProgram();
    form = &app::calculatorWindow();
}

void PracticeLogKeyTest::cleanup() {
    app::destroyWindows();
    session = nullptr;
}

// No text field takes Ctrl+L for itself: no standard key of the platform is bound to it, and
// a count box lets it pass to the window.
void PracticeLogKeyTest::noEditingKey() {
    for (int k = QKeySequence::UnknownKey + 1; k <= QKeySequence::Cancel; ++k)
        QVERIFY2(!QKeySequence::keyBindings(QKeySequence::StandardKey(k))
                      .contains(app::practiceLogKey()),
                 qPrintable(QString::number(k)));
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_L, Qt::ControlModifier,
                       QStringLiteral("\x0c"));
    override.ignore();
    QApplication::sendEvent(countBox(), &override);
    QVERIFY(!override.isAccepted());
}

void PracticeLogKeyTest::keyBringsTheLogBack_data() {
    QTest::addColumn<bool>("inTimer");
    QTest::addColumn<bool>("timerBeforeLog");
    QTest::addColumn<bool>("minimise");
    QTest::newRow("calculator, closed") << false << false << false;
    QTest::newRow("calculator, minimised") << false << false << true;
    QTest::newRow("timer, closed") << true << false << false;
    QTest::newRow("timer opened before the log") << true << true << false;
}

void PracticeLogKeyTest::keyBringsTheLogBack() {
    QFETCH(bool, inTimer);
    QFETCH(bool, timerBeforeLog);
    QFETCH(bool, minimise);
    if (timerBeforeLog)
        app::timerWindow();
    openLog();
    QWidget &log = session->window();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    if (minimise)
        log.showMinimized();
    else
        log.close();
    QVERIFY(minimise ? log.isMinimized() : !log.isVisible());

    QWidget *window = form;
    if (inTimer) {
        window = &app::timerWindow();
        app::showActive(*window);
    } else {
        // Typing a count, Ctrl+L included, changes nothing but the count.
        countBox()->setFocus();
    }
    activate(window);
    if (!inTimer) {
        typeInto(controlOf<QComboBox>(form, "Combo3"), QStringLiteral("12"));
        QVERIFY(minimise ? log.isMinimized() : !log.isVisible());
    }
    pressLogKey();
    QVERIFY(log.isVisible());
    QVERIFY(!log.isMinimized());
    QTRY_COMPARE(QApplication::activeWindow(), &log);
    if (!inTimer)
        QCOMPARE(countBox()->text(), QStringLiteral("12"));
}

void PracticeLogKeyTest::nothingWithoutTheLog() {
    Form2 &timer = app::timerWindow();
    QVERIFY(form->findChildren<QShortcut *>().isEmpty());
    QVERIFY(timer.findChildren<QShortcut *>().isEmpty());
    activate(form);
    countBox()->setFocus();
    typeInto(controlOf<QComboBox>(form, "Combo3"), QStringLiteral("3"));
    const QStringList before = shownWindows();
    pressLogKey();
    QCOMPARE(shownWindows(), before);
    QCOMPARE(countBox()->text(), QStringLiteral("3"));
    QCOMPARE(QApplication::activeWindow(), form);
    app::showPracticeLogWindow(); // what the key would call: nothing without the log
    QCOMPARE(shownWindows(), before);
}

// Through the library's own entry points, as the program wires them: the program that has the
// log open shows its window when a later one asks for the same log, and only then.
void PracticeLogKeyTest::laterProgramShowsTheLog() {
    const practice::Module *module = companionPracticeLog();
    openLog();
    QWidget &log = session->window();
    module->answerShowRequests(session->path(), log, &app::showPracticeLogWindow);
    log.close();
    activate(form);

    const auto ask = [module](const QString &path) {
        bool shown = false;
        std::unique_ptr<QThread> later(
            QThread::create([&] { shown = module->showInRunningProgram(path); }));
        later->start();
        while (!later->wait(QDeadlineTimer(10)))
            QCoreApplication::processEvents();
        return shown;
    };
    QVERIFY(!ask(dir.filePath(QStringLiteral("another.sqlite"))));
    QVERIFY(!log.isVisible());
    QVERIFY(ask(dir.filePath(QStringLiteral("./log.sqlite"))));
    QTRY_VERIFY(log.isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), &log);
}

QTEST_MAIN(PracticeLogKeyTest)
#include "tst_practice_log_key.moc"
