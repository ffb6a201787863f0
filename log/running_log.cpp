// The program that has a practice log open, found by the log.
#include "log/running_log.h"

#include "log/store.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace practice {
namespace {

// One line each way: the request names the log, percent-encoded so that no path can break the
// line; the answer says whether this program has that log.
const QByteArray Request = "show-log ";
const QByteArray Shown = "shown\n";
const QByteArray Other = "other\n";
// A request longer than any path is not one of ours.
constexpr qint64 LongestRequest = 64 * 1024;
// A connection that sends nothing is dropped after this long.
constexpr int SilentConnection = 1000;

QByteArray requestFor(const QString &canonicalPath) {
    return Request + QUrl::toPercentEncoding(canonicalPath) + '\n';
}

} // namespace

QString canonicalLogPath(const QString &path) {
    const QFileInfo file(path.isEmpty() ? defaultLogPath() : path);
    if (const QString canonical = file.canonicalFilePath(); !canonical.isEmpty())
        return canonical;
    // Not made yet: its folder, as far as it exists, stands for it.
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(file.absoluteFilePath())
                            : folder + u'/' + file.fileName();
}

QString runningLogSocket(const QString &canonicalPath) {
    // The runtime folder is the user's alone (Qt makes one of its own, mode 0700, where
    // XDG_RUNTIME_DIR is not set). A hash keeps the name short enough for a socket's address.
    const QByteArray hash =
        QCryptographicHash::hash(canonicalPath.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/orvex-companion-log-") + QString::fromLatin1(hash.left(24));
}

bool showInRunningProgram(const QString &path, int waitMs) {
    const QString canonical = canonicalLogPath(path);
    return askToShow(runningLogSocket(canonical), canonical, waitMs);
}

bool askToShow(const QString &name, const QString &canonical, int waitMs) {
    const QDeadlineTimer deadline(waitMs);
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(requestFor(canonical));
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return socket.readLine() == Shown;
}

bool showInRunningProgram(const QString &path) {
    return showInRunningProgram(path, RunningLogWait);
}

RunningLog::RunningLog(const QString &path, void (*show)(), QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_canonical(canonicalLogPath(path))
    , m_socket(runningLogSocket(m_canonical))
    , m_show(show)
    , m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Whatever is there is left by a program that ended without closing it, or belongs to one
    // that did not answer (showInRunningProgram asked first): this program takes its place.
    if (!m_server->listen(m_socket)) {
        QLocalServer::removeServer(m_socket);
        if (!m_server->listen(m_socket))
            qWarning("The practice log cannot be shown from a later program: %s",
                     qPrintable(m_server->errorString()));
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
            QTimer::singleShot(SilentConnection, socket, [socket] {
                socket->abort();
                socket->deleteLater();
            });
        }
    });
}

RunningLog::~RunningLog() = default;

bool RunningLog::isListening() const {
    return m_server->isListening();
}

void RunningLog::answer(QLocalSocket *socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > LongestRequest)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine().chopped(1);
    const bool ours = line.startsWith(Request) && [&] {
        const QString asked = QUrl::fromPercentEncoding(line.mid(Request.size()));
        // Compared as the file is now: it may have been made since this program started.
        return asked == m_canonical || asked == canonicalLogPath(m_path);
    }();
    socket->write(ours ? Shown : Other);
    socket->disconnectFromServer();
    if (ours && m_show)
        m_show();
}

} // namespace practice
