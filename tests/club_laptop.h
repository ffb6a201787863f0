// A laptop of a club for the tests: its own log, and the club's server merged with it on a
// thread of its own, as the program runs them.
#pragma once

#include "log/club_address.h"
#include "log/club_sync.h"
#include "log/store.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <functional>
#include <optional>

namespace practice {

struct Laptop {
    QString log;
    QThread thread;
    ClubSync *sync = nullptr;
    ClubState state;
    QStringList refused;

    Laptop(const QString &logPath, const QString &uri,
           std::function<QDateTime()> clock = &QDateTime::currentDateTimeUtc)
        : log(logPath) {
        {
            Store store(log);
            store.open();
        }
        sync = new ClubSync(clubAddress(uri), log);
        sync->setClock(std::move(clock));
        sync->moveToThread(&thread);
        QObject::connect(&thread, &QThread::started, sync, &ClubSync::start);
        QObject::connect(&thread, &QThread::finished, sync, &QObject::deleteLater);
        QObject::connect(sync, &ClubSync::stateChanged, &thread,
                         [this](const ClubState &s) { state = s; });
        QObject::connect(sync, &ClubSync::rowRefused, &thread,
                         [this](const QString &m) { refused << m; });
        thread.start();
    }
    ~Laptop() {
        thread.quit();
        thread.wait();
    }
    // What the user records (or imports), through a connection of its own, as the log's
    // writer does; in one transaction.
    void record(const QList<Run> &runs) {
        Store store(log);
        store.open();
        store.merge(runs);
    }
    QList<Run> runs() {
        Store store(log);
        store.openToRead();
        return store.runs(Store::Deleted::Kept);
    }
    std::optional<Run> run(const QString &id) {
        for (const Run &r : runs())
            if (r.id == id)
                return r;
        return std::nullopt;
    }
    QSet<QString> ids() {
        QSet<QString> ids;
        for (const Run &run : runs())
            ids.insert(run.id);
        return ids;
    }
};

} // namespace practice
