// The club's server as one more laptop to merge with: a thread of its own sends the server the
// runs the laptop's log holds that the server has not been sent, and merges into the log the
// rows it has not read, woken by the server's notifications. It never touches the windows'
// thread, and every wait on the server is bounded.
#pragma once

#include "log/club_address.h"
#include "log/store.h"

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <functional>
#include <memory>

class QTimer;

namespace practice {

// How the club's server stands, as the window shows it.
struct ClubState {
    bool online = false;
    QDateTime offlineSince; // invalid while online, or before the first try
    qsizetype waiting = 0;  // runs changed here that the server has not been sent
    QString problem;        // why it is offline (one sentence), or why it is not used
    bool refused = false;   // the server will not be used (a newer schema, no club log there)
};

class ClubSync : public QObject {
    Q_OBJECT
public:
    // The schema of the server's tables this program reads and writes (club-log.sql).
    static constexpr int ServerSchemaVersion = 1;
    // The longest any one request to the server may take before it is given up.
    static constexpr int RequestSeconds = 20;

    // Clocks this far apart are taken as one: the time a request takes is no clock's error.
    static constexpr qint64 ClockToleranceMs = 2000;

    ClubSync(const ClubAddress &address, const QString &logPath);
    ~ClubSync() override;
    // The laptop's clock, UTC (a test's laptop may have a wrong one); before start().
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

public slots:
    void start();
    // Sends and reads at once (a change made here, or a notification).
    void syncNow();

signals:
    void stateChanged(const practice::ClubState &state);
    // Runs read from the server are in the laptop's log.
    void merged();
    // A row of the server that is not a run of ours, named in one sentence; it is left out.
    void rowRefused(const QString &message);

private:
    bool connectServer();
    bool measureClock(QSqlDatabase &db);
    void disconnectServer(const QString &why);
    void send();
    void read();
    void report();
    void watchLocal();

    ClubAddress m_address;
    QString m_logPath;
    QString m_connection;
    std::unique_ptr<Store> m_store;
    ClubState m_state;
    std::function<QDateTime()> m_clock = &QDateTime::currentDateTimeUtc;
    // The server's clock less the laptop's, in whole seconds; times sent are put on the
    // server's clock, times read back on the laptop's.
    qint64 m_clockOffsetMs = 0;
    qint64 m_localVersion = -1;
    int m_retrySeconds = 1;
    QTimer *m_retry = nullptr;
    QTimer *m_local = nullptr;
    QTimer *m_safety = nullptr;
    class Watchdog;
    std::unique_ptr<Watchdog> m_watchdog;
};

// The runs of rows read from the server, each checked as a row of an imported file is; rows
// that are not runs of ours are named in `refused`. `cells` are the rows' cells in the order of
// columnNames().
QList<Run> checkedServerRows(const QList<std::pair<qint64, QStringList>> &rows,
                             QStringList *refused);

} // namespace practice

Q_DECLARE_METATYPE(practice::ClubState)
