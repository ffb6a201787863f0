// The program that has a practice log open, found by the log: a later program started on the
// same log asks it to show its log window, through a local socket of the user's own.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace practice {

// The log's path as every program names it: absolute, links resolved as far as the file or its
// folder exists; the default log when `path` is empty.
QString canonicalLogPath(const QString &path);
// Where the program that has the log at `canonicalPath` open listens: in the user's runtime
// folder, named after the path.
QString runningLogSocket(const QString &canonicalPath);

// How long a later program waits, all told, for the one that has its log open to answer.
constexpr int RunningLogWait = 750;

// Asks the program that has the log at `path` open to show its log window. True when it did;
// false at once when nothing listens (no such program, or a socket left by one that ended
// without closing it), and after `waitMs` at most when the one that listens does not answer.
bool showInRunningProgram(const QString &path, int waitMs);
bool showInRunningProgram(const QString &path);
// The same question asked at a given socket: the program there shows its log window only when
// its log is the one at `canonicalPath`.
bool askToShow(const QString &socket, const QString &canonicalPath, int waitMs);

// Answers the requests for the log at `path`, by calling `show`, as long as it lives.
class RunningLog final : public QObject {
    Q_OBJECT
public:
    RunningLog(const QString &path, void (*show)(), QObject *parent);
    ~RunningLog() override;

    bool isListening() const;
    const QString &socketName() const { return m_socket; }

private:
    void answer(QLocalSocket *socket);

    QString m_path;
    QString m_canonical;
    QString m_socket;
    void (*m_show)();
    QLocalServer *m_server;
};

} // namespace practice
