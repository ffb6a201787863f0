// Program start: the command line is read, the display opened, and the calculator window opens;
// closing either window ends the program.
#include "app/log_library.h"
#include "app/windows.h"
#include "core/typed_text.h"
#include "kit/fonts.h"
#include "log/practice_log.h"
#include "paste/field_guard.h"
#include "paste/hand_over.h"
#include "platform/display_loss.h"
#include "platform/screen_reader_bus.h"
#include "startup/display_choice.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QWidget>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#ifndef ORVEX_VERSION
#error "the build defines ORVEX_VERSION, the project's version"
#endif

namespace {

const QString kProgram = QStringLiteral("orvex-companion");
// Also the name of the desktop entry, so that a Wayland compositor shows the program's icon.
const QString kAppId = QStringLiteral(COMPANION_APP_ID);

// Exit statuses, as the manual page lists them.
constexpr int kNoDisplay = 1;
constexpr int kUsage = 2;

void say(std::FILE *stream, const QString &text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// The program's options. Nothing from the command line is handed on to Qt, so Qt's generic
// options (-qwindowtitle, -qwindowicon, -platform, ...) cannot change the windows; Qt's QT_*
// environment variables work as usual.
class CommandLine {
    // Declared before the options, which add themselves to it.
    QCommandLineParser parser;

public:
    // The options, one line each; main() asks isSet() about those that change how it runs.
    const QCommandLineOption help = option({"h", "help"}, "Show this help and exit.");
    const QCommandLineOption version = option({"version"}, "Show the version and exit.");
    const QCommandLineOption projector =
        option({"projector"}, "Also open the projector clock: the match clock, big and sharp "
                              "at any size, for a projector or a second screen.");
    // --log alone is read as --log= (the default log): see read().
    const QCommandLineOption log =
        option({"log"},
               "Also open the practice log, which keeps every scored run: in FILE, or in "
               "$XDG_DATA_HOME/orvex-companion/practice-log.sqlite without one.",
               "FILE");
    const QCommandLineOption exportLog = option(
        {"export-log"}, "Export the practice log (see --log) to a CSV file and exit.", "OUT.csv");
    const QCommandLineOption importLog =
        option({"import-log"},
               "Import the runs of a CSV file into the practice log (see --log), each run once, "
               "and exit.",
               "IN.csv");

    const QCommandLineOption logReport =
        option({"log-report"},
               "Write the practice log's report (see --log) to a PDF file and exit: the summary, "
               "the progress picture, each mission's rate and every run's points.",
               "OUT.pdf");
    const QCommandLineOption logTeam =
        option({"log-team"}, "With --log-report: only the runs of this team.", "NAME");
    const QCommandLineOption logFrom = option(
        {"log-from"}, "With --log-report: only runs scored on this day or later.", "YYYY-MM-DD");
    const QCommandLineOption logTo = option(
        {"log-to"}, "With --log-report: only runs scored on this day or earlier.", "YYYY-MM-DD");

    CommandLine() {
        parser.setApplicationDescription(
            QStringLiteral("Points calculator and match timer for a robot competition practice "
                           "table.\nIt opens the calculator window; closing either window ends "
                           "the program."));
        // "-qwindowtitle" is one unknown option, not the letters q, w, i, ...
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    }

    // Reads the arguments. Returns the status to end the program with at once (after --help,
    // --version or a mistake), or nothing when the windows are to open.
    std::optional<int> read(QStringList arguments) {
        // The log's file is optional: a bare --log is the default log.
        for (qsizetype k = 1; k < arguments.size() && arguments[k] != QStringLiteral("--"); ++k)
            if (arguments[k] == QStringLiteral("--log"))
                arguments[k] = QStringLiteral("--log=");
        if (!parser.parse(arguments)) {
            const QStringList unknown = parser.unknownOptionNames();
            say(stderr,
                unknown.isEmpty()
                    ? QStringLiteral("%1: %2\n").arg(kProgram, parser.errorText())
                    : QStringLiteral("%1 does not know the option %2 (see %1 --help).\n")
                          .arg(kProgram, quotedAsTyped(asTyped(arguments, unknown.first()))));
            return kUsage;
        }
        if (parser.isSet(help)) {
            // Without an application object, which would need the display, Qt writes a
            // placeholder for the program's name.
            say(stdout,
                parser.helpText()
                    .replace(QStringLiteral("<executable_name>"), kProgram)
                    .replace(QStringLiteral("--log <FILE>"), QStringLiteral("--log[=FILE]")));
            return EXIT_SUCCESS;
        }
        if (parser.isSet(version)) {
            say(stdout, QStringLiteral("%1 %2\n").arg(kProgram, QStringLiteral(ORVEX_VERSION)));
            return EXIT_SUCCESS;
        }
        if (!parser.positionalArguments().isEmpty()) {
            say(stderr, QStringLiteral("%1 takes no arguments, but was given %2 (see %1 --help).\n")
                            .arg(kProgram, quotedAsTyped(parser.positionalArguments().first())));
            return kUsage;
        }
        if (int(parser.isSet(exportLog)) + int(parser.isSet(importLog)) +
                int(parser.isSet(logReport)) >
            1) {
            say(stderr, QStringLiteral("%1 exports, imports or reports, one at a time (see %1 "
                                       "--help).\n")
                            .arg(kProgram));
            return kUsage;
        }
        for (const QCommandLineOption *choice : {&logTeam, &logFrom, &logTo})
            if (parser.isSet(*choice) && !parser.isSet(logReport)) {
                say(stderr, QStringLiteral("%1: --%2 goes with --log-report (see %1 --help).\n")
                                .arg(kProgram, choice->names().first()));
                return kUsage;
            }
        return std::nullopt;
    }

    bool isSet(const QCommandLineOption &option) const { return parser.isSet(option); }
    QString value(const QCommandLineOption &option) const { return parser.value(option); }

private:
    QCommandLineOption option(const QStringList &names, const char *description,
                              const char *valueName = nullptr) {
        QCommandLineOption option(names, QString::fromUtf8(description));
        if (valueName)
            option.setValueName(QString::fromUtf8(valueName));
        parser.addOption(option);
        return option;
    }

    // The option as the user wrote it ("-qwindowtitle", "--frob"), from its bare name.
    static QString asTyped(const QStringList &arguments, const QString &name) {
        for (const QString &argument : arguments.mid(1)) {
            if (argument == QStringLiteral("--"))
                break;
            const QString written = argument.section(QLatin1Char('='), 0, 0);
            const qsizetype dashes = written.startsWith(QStringLiteral("--")) ? 2 : 1;
            if (written.startsWith(QLatin1Char('-')) && written.mid(dashes) == name)
                return written;
        }
        return name;
    }
};

// Whether the user asked for Qt's own diagnostics: QT_DEBUG_PLUGINS, or logging rules (in
// QT_LOGGING_RULES or a configuration file) that turn on the debug lines of Qt's categories for
// plug-ins and displays. Qt's own debug lines held while the display opened show it too.
bool qtDiagnosticsRequested() {
    if (qEnvironmentVariableIntValue("QT_DEBUG_PLUGINS") > 0)
        return true;
    for (const char *name : {"qt.qpa.plugin", "qt.qpa.xcb", "qt.qpa.wayland",
                             "qt.core.plugin.loader", "qt.core.plugin.factoryloader"}) {
        const QLoggingCategory category(name);
        if (category.isDebugEnabled())
            return true;
    }
    return false;
}

// Holds Qt's messages back while QApplication opens the display. When that fails, Qt ends the
// program with a fatal message, a page of plug-in details and a core dump; the user reads one
// sentence instead, and the status is 1. When it succeeds, the messages go on as they came.
// A user who asked for Qt's diagnostics gets Qt's lines as well, before the sentence. Qt's note
// that XDG_RUNTIME_DIR is unset (it then uses a folder of its own, and the program runs as
// well) is one of those diagnostics: without them it is not shown.
class DisplayOpening {
public:
    DisplayOpening() { previous = qInstallMessageHandler(hold); }
    DisplayOpening(const DisplayOpening &) = delete;
    DisplayOpening &operator=(const DisplayOpening &) = delete;
    ~DisplayOpening() { done(); }

    // `fellBack`: the display opened is not the first tried; Qt's lines about the ones that
    // could not be opened are left out, unless the user asked for Qt's diagnostics.
    void done(bool fellBack = false) {
        if (!opening)
            return;
        diagnostics = diagnosticsRequested();
        opening = false;
        QMutexLocker lock(&mutex);
        if (diagnostics)
            qInstallMessageHandler(previous);
        else if (fellBack)
            held.removeIf(
                [](const Held &message) { return message.category.startsWith("qt.qpa"); });
        for (const Held &message : std::as_const(held))
            passOn(message);
        held.clear();
    }

private:
    struct Held {
        QtMsgType type;
        QByteArray file, function, category;
        int line;
        QString text;
    };
    static const char *orNull(const QByteArray &held) {
        return held.isNull() ? nullptr : held.constData();
    }

    static inline QtMessageHandler previous = nullptr;
    // Set on the user-interface thread; other threads (the font configuration's) log too.
    static inline std::atomic<bool> opening = true;
    static inline std::atomic<bool> diagnostics = false;
    static inline QMutex mutex;
    static inline QList<Held> held;

    static bool isRuntimeDirectoryNote(const QString &text) {
        return text.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set"));
    }

    // Qt's own debug lines reach the handler only when the user turned them on.
    static bool diagnosticsRequested() {
        if (qtDiagnosticsRequested())
            return true;
        QMutexLocker lock(&mutex);
        for (const Held &message : std::as_const(held))
            if (message.type == QtDebugMsg && message.category.startsWith("qt."))
                return true;
        return false;
    }

    static void passOn(const Held &message) {
        if (!diagnostics && isRuntimeDirectoryNote(message.text))
            return;
        const QMessageLogContext context(orNull(message.file), message.line,
                                         orNull(message.function), orNull(message.category));
        previous(message.type, context, message.text);
    }

    static void hold(QtMsgType type, const QMessageLogContext &context, const QString &text) {
        const Held message{type,         context.file, context.function, context.category,
                           context.line, text};
        if (!opening) {
            // After the display opened, without diagnostics: everything but the note goes on.
            passOn(message);
            return;
        }
        if (type == QtFatalMsg) {
            diagnostics = diagnosticsRequested();
            if (diagnostics) {
                QMutexLocker lock(&mutex);
                for (const Held &earlier : std::as_const(held))
                    passOn(earlier);
                passOn(message);
            }
            say(stderr, startup::unopenedDisplay(kProgram, startup::DisplayEnvironment::current()));
            std::_Exit(kNoDisplay);
        }
        QMutexLocker lock(&mutex);
        held.append(message);
    }
};

// --export-log, --import-log and --log-report: the practice log's library does the work,
// without a display (the report is drawn on Qt's offscreen platform).
int exchangeLog(const CommandLine &commandLine, char *argv0) {
    int argc = 1;
    char *argv[] = {argv0, nullptr};
    const bool report = commandLine.isSet(commandLine.logReport);
    char platformOption[] = "-platform";
    char offscreen[] = "offscreen";
    char *reportArgv[] = {argv0, platformOption, offscreen, nullptr};
    int reportArgc = 3;
    std::unique_ptr<QCoreApplication> application =
        report ? std::make_unique<QGuiApplication>(reportArgc, reportArgv)
               : std::make_unique<QCoreApplication>(argc, argv);
    QString message;
    const practice::Module *module = app::loadPracticeLog(&message);
    int status = 1;
    if (module) {
        const QString log = commandLine.value(commandLine.log);
        if (report)
            status = module->reportLog(log, commandLine.value(commandLine.logReport),
                                       commandLine.value(commandLine.logTeam),
                                       commandLine.value(commandLine.logFrom),
                                       commandLine.value(commandLine.logTo), &message);
        else if (commandLine.isSet(commandLine.exportLog))
            status = module->exportLog(log, commandLine.value(commandLine.exportLog), &message);
        else
            status = module->importLog(log, commandLine.value(commandLine.importLog), &message);
    }
    say(status == 0 ? stdout : stderr, message + u'\n');
    return status;
}

} // namespace

int main(int argc, char *argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    CommandLine commandLine;
    if (const std::optional<int> status = commandLine.read(arguments))
        return *status;
    if (commandLine.isSet(commandLine.exportLog) || commandLine.isSet(commandLine.importLog) ||
        commandLine.isSet(commandLine.logReport))
        return exchangeLog(commandLine, argv[0]);

    QApplication::setApplicationName(kProgram);
    QApplication::setApplicationVersion(QStringLiteral(ORVEX_VERSION));
    QApplication::setDesktopFileName(kAppId);
    // While the display opens and the windows are made, the buses of the screen-reader bridge
    // are asked whether they answer.
    screenReaderBus::startCheck();
    // Qt sees the program's name alone (see CommandLine), and the platforms the program chose,
    // if any.
    QByteArray platforms =
        startup::chosenPlatforms(startup::DisplayEnvironment::current()).toLocal8Bit();
    char platformOption[] = "-platform";
    char *qtArgv[] = {argv[0], platformOption, platforms.data(), nullptr};
    int qtArgc = platforms.isEmpty() ? 1 : 3;
    if (platforms.isEmpty())
        qtArgv[1] = nullptr;
    // While the application object connects to the display.
    fonts::startReadingConfiguration();
    DisplayOpening opening;
    QApplication application(qtArgc, qtArgv);
    const startup::DisplayEnvironment environment = startup::DisplayEnvironment::current();
    const QString opened = QGuiApplication::platformName();
    opening.done(startup::fellBack(environment, opened));
    say(stderr, startup::compositorPlaces(kProgram, environment, opened));
    // A theme's own connection to the display says the display's loss as Qt does.
    displayLoss::sayWhenLost();
    screenReaderBus::checkAnnouncedBus();
    // Every text field, the practice log's too, pastes without waiting on another program.
    paste::guardTextFields();

    // The log asked for is open in another program of this user already (the desktop entry's
    // "Practice log" started again): that program shows its log window, and this one ends.
    const bool withLog = commandLine.isSet(commandLine.log);
    const QString logPath = commandLine.value(commandLine.log);
    QString logError;
    const practice::Module *logModule = withLog ? app::loadPracticeLog(&logError) : nullptr;
    if (logModule && logModule->showInRunningProgram(logPath)) {
        fonts::waitForConfiguration();
        return EXIT_SUCCESS;
    }

    // Closing a window ends the program through its own unload handler.
    QApplication::setQuitOnLastWindowClosed(false);
    // The calculator tells screen readers its names as it is made, which starts the bridge.
    if (const QString leftOut = screenReaderBus::leaveOutUnlessAnswered(); !leftOut.isEmpty())
        say(stderr, QStringLiteral("%1: %2\n").arg(kProgram, leftOut));
    app::startProgram();
    if (commandLine.isSet(commandLine.projector))
        app::openProjector();
    if (logModule) {
        app::openPracticeLog(std::unique_ptr<practice::PracticeLog>(logModule->open(logPath)));
        logModule->answerShowRequests(logPath, app::practiceLog()->window(),
                                      &app::showPracticeLogWindow);
    } else if (withLog) {
        // The program runs on without the log when it cannot be loaded.
        app::tellPracticeLogUnavailable(logError);
    }
    const int result = QApplication::exec();
    if (practice::PracticeLog *log = app::practiceLog())
        log->offerUnwrittenRuns();
    // The maker link's address outlasts the program with a clipboard manager that answers, and
    // one that does not holds up nothing.
    paste::handOverClipboard();
    app::destroyWindows();
    return result;
}
