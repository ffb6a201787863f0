// The club's server beside an open log: its thread, its part of the window, and the names each
// run is recorded with.
#pragma once

#include "log/club_sync.h"

#include <QObject>
#include <QThread>

namespace practice {

class ClubBar;
class LogWindow;

class ClubLink : public QObject {
    Q_OBJECT
public:
    // `address` as the user gave it (a postgresql:// URI); the laptop's log is at `logPath`.
    ClubLink(const QString &address, const QString &logPath, LogWindow &window);
    ~ClubLink() override;

    // A run recorded here carries this table's name and the team scoring now.
    void stamp(Run &run) const;
    // The runs the window shows now (to offer their tables and teams).
    void showRuns(const QList<Run> &runs);
    // How the server stands, as the window's bar says it.
    QString statusText() const;
    // The laptop's log has just been written: what changed is sent at once.
    void localChanged();

    // How long the end of the program waits for the club's thread; a thread that waits on a
    // silent server is left to the end of the program (its runs are in the laptop's log).
    static constexpr int EndMilliseconds = 2000;

signals:
    // Runs from the server are in the laptop's log: read it again.
    void merged();

private:
    void show(const ClubState &state);

    LogWindow &m_window;
    ClubBar *m_bar = nullptr;
    QString m_shown;
    QString m_refusal;
    ClubState m_state;
    QThread *m_thread = nullptr;
    ClubSync *m_sync = nullptr; // lives on m_thread
};

} // namespace practice
