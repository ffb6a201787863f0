// Program start: the command line is read, the display opened, and the calculator window opens;
// closing either window ends the program.
#include "app/log_library.h"
#include "app/windows.h"
#include "kit/fonts.h"
#include "log/practice_log.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <cstdio>
#include <cstdlib>
#include <optional>

#ifndef ORVEX_VERSION
#error "the build defines ORVEX_VERSION, the project's version"
#endif

namespace {

const QString kProgram = QStringLiteral("orvex-companion");
// Also the name of the desktop entry, so that a Wayland compositor shows the program's icon.
const QString kAppId = QStringLiteral("com.example.OrvexCompanion");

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
                    : QStringLiteral("%1 does not know the option \"%2\" (see %1 --help).\n")
                          .arg(kProgram, asTyped(arguments, unknown.first())));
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
            say(stderr,
                QStringLiteral("%1 takes no arguments, but was given \"%2\" (see %1 --help).\n")
                    .arg(kProgram, parser.positionalArguments().first()));
            return kUsage;
        }
        if (parser.isSet(exportLog) && parser.isSet(importLog)) {
            say(stderr, QStringLiteral("%1 exports or imports, one at a time (see %1 --help).\n")
                            .arg(kProgram));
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

// The display Qt was to open, in the user's words, for the one sentence that replaces Qt's own
// report when it cannot. Qt tries the platforms QT_QPA_PLATFORM names, else Wayland in a Wayland
// session and X11.
QString unopenedDisplay() {
    const QString platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    const QString platform =
        platforms.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0);
    const QString x11 = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    const bool triedWayland = platform.startsWith(QStringLiteral("wayland")) ||
                              (platform.isEmpty() && qEnvironmentVariable("XDG_SESSION_TYPE") ==
                                                         QStringLiteral("wayland"));
    const bool triedX11 = platform.isEmpty() || platform == QStringLiteral("xcb");
    if (!platform.isEmpty() && !triedWayland && !triedX11)
        return QStringLiteral("%1 cannot open a window on the Qt platform \"%2\".\n")
            .arg(kProgram, platforms);
    QStringList displays;
    if (triedWayland)
        displays << QStringLiteral("the Wayland display \"%1\"").arg(wayland);
    if (triedX11 && !x11.isEmpty())
        displays << QStringLiteral("the X display \"%1\"").arg(x11);
    if (displays.isEmpty())
        return QStringLiteral("%1 needs a graphical display (set DISPLAY, or run it under "
                              "xvfb-run).\n")
            .arg(kProgram);
    return QStringLiteral("%1 cannot open %2.\n")
        .arg(kProgram, displays.join(QStringLiteral(" or ")));
}

// Holds Qt's messages back while QApplication opens the display. When that fails, Qt ends the
// program with a fatal message, a page of plug-in details and a core dump; the user reads one
// sentence instead, and the status is 1. When it succeeds, the messages go on as they came.
class DisplayOpening {
public:
    DisplayOpening() { previous = qInstallMessageHandler(hold); }
    DisplayOpening(const DisplayOpening &) = delete;
    DisplayOpening &operator=(const DisplayOpening &) = delete;
    ~DisplayOpening() { done(); }

    void done() {
        if (!previous)
            return;
        qInstallMessageHandler(previous);
        QMutexLocker lock(&mutex);
        for (const Held &message : std::as_const(held)) {
            const QMessageLogContext context(orNull(message.file), message.line,
                                             orNull(message.function), orNull(message.category));
            previous(message.type, context, message.text);
        }
        held.clear();
        previous = nullptr;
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
    static inline QMutex mutex;
    static inline QList<Held> held;

    static void hold(QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (type == QtFatalMsg) {
            say(stderr, unopenedDisplay());
            std::_Exit(kNoDisplay);
        }
        QMutexLocker lock(&mutex);
        held.append({type, context.file, context.function, context.category, context.line, text});
    }
};

// --export-log and --import-log: the practice log's library does the work, without a display.
int exchangeLog(const CommandLine &commandLine, char *argv0) {
    int argc = 1;
    char *argv[] = {argv0, nullptr};
    QCoreApplication application(argc, argv);
    QString message;
    const practice::Module *module = app::loadPracticeLog(&message);
    int status = 1;
    if (module) {
        const QString log = commandLine.value(commandLine.log);
        status = commandLine.isSet(commandLine.exportLog)
                     ? module->exportLog(log, commandLine.value(commandLine.exportLog), &message)
                     : module->importLog(log, commandLine.value(commandLine.importLog), &message);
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
    if (commandLine.isSet(commandLine.exportLog) || commandLine.isSet(commandLine.importLog))
        return exchangeLog(commandLine, argv[0]);

    QApplication::setApplicationName(kProgram);
    QApplication::setApplicationVersion(QStringLiteral(ORVEX_VERSION));
    QApplication::setDesktopFileName(kAppId);
    // Qt sees the program's name alone: see CommandLine.
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    // While the application object connects to the display.
    fonts::startReadingConfiguration();
    DisplayOpening opening;
    QApplication application(qtArgc, qtArgv);
    opening.done();

    // Closing a window ends the program through its own unload handler.
    QApplication::setQuitOnLastWindowClosed(false);
    app::startProgram();
    if (commandLine.isSet(commandLine.projector))
        app::openProjector();
    if (commandLine.isSet(commandLine.log)) {
        // The program runs on without the log when it cannot be loaded.
        QString error;
        if (const practice::Module *module = app::loadPracticeLog(&error))
            app::openPracticeLog(std::unique_ptr<practice::PracticeLog>(
                module->open(commandLine.value(commandLine.log))));
        else
            say(stderr, error + u'\n');
    }
    const int result = QApplication::exec();
    if (practice::PracticeLog *log = app::practiceLog())
        log->offerUnwrittenRuns();
    app::destroyWindows();
    return result;
}
