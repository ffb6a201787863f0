// The club's server beside an open log.
#include "log/club_link.h"

#include "log/club_bar.h"
#include "log/log_window.h"

#include <cstdio>

namespace practice {

ClubLink::ClubLink(const QString &address, const QString &logPath, LogWindow &window)
    : m_window(window)
    , m_bar(new ClubBar) {
    window.showClub(m_bar, [bar = m_bar](const Run &run) { return bar->keeps(run); });
    connect(m_bar, &ClubBar::pickChanged, &window, [&window] { window.refilter(); });
    ClubAddress parsed;
    try {
        parsed = clubAddress(address);
    } catch (const ClubAddressError &e) {
        // The runs are still kept in the laptop's log; none goes anywhere else.
        m_refusal = e.message;
        std::fprintf(stderr, "%s\n", qPrintable(e.message));
        m_bar->setStatus(statusText());
        return;
    }
    m_shown = parsed.shown;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("club log"));
    m_sync = new ClubSync(parsed, logPath);
    m_sync->moveToThread(m_thread);
    connect(m_thread, &QThread::started, m_sync, &ClubSync::start);
    connect(m_thread, &QThread::finished, m_sync, &QObject::deleteLater);
    connect(m_sync, &ClubSync::stateChanged, this, &ClubLink::show);
    connect(m_sync, &ClubSync::merged, this, &ClubLink::merged);
    connect(m_sync, &ClubSync::rowRefused, this, [this](const QString &message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        m_window.showMessage(message);
    });
    m_bar->setStatus(statusText());
    m_thread->start();
}

ClubLink::~ClubLink() {
    if (!m_thread)
        return;
    disconnect(m_sync, nullptr, this, nullptr);
    m_thread->quit();
    if (m_thread->wait(EndMilliseconds)) {
        delete m_thread;
        return;
    }
    static QList<QThread *> leftRunning;
    leftRunning.append(m_thread);
}

void ClubLink::stamp(Run &run) const {
    run.table = m_bar->tableName();
    run.team = m_bar->teamName();
}

void ClubLink::localChanged() {
    if (m_sync)
        QMetaObject::invokeMethod(m_sync, &ClubSync::syncNow, Qt::QueuedConnection);
}

void ClubLink::showRuns(const QList<Run> &runs) {
    m_bar->setRuns(runs);
}

void ClubLink::show(const ClubState &state) {
    const bool wasOnline = m_state.online;
    const QString problem = m_state.problem;
    m_state = state;
    if (!state.online && !state.problem.isEmpty() && (wasOnline || problem != state.problem))
        std::fprintf(stderr, "%s\n", qPrintable(state.problem));
    m_bar->setStatus(statusText());
}

QString ClubLink::statusText() const {
    if (!m_refusal.isEmpty())
        return m_refusal;
    if (m_state.refused)
        return m_state.problem;
    const QString waiting = m_state.waiting == 1
                                ? QStringLiteral("1 run waiting")
                                : QStringLiteral("%1 runs waiting").arg(m_state.waiting);
    if (m_state.online)
        return m_state.waiting == 0
                   ? QStringLiteral("Club log %1: online.").arg(m_shown)
                   : QStringLiteral("Club log %1: online, %2.").arg(m_shown, waiting);
    if (!m_state.offlineSince.isValid())
        return QStringLiteral("Club log %1: connecting...").arg(m_shown);
    return QStringLiteral("Offline since %1, %2 (kept on this laptop and sent when the server "
                          "answers). %3")
        .arg(m_state.offlineSince.toString(QStringLiteral("HH:mm")), waiting, m_state.problem);
}

} // namespace practice
