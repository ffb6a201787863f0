// The practice log's writer on a thread of its own, as the program runs it; stopped when the
// test ends.
#pragma once

#include "log/writer.h"

#include <QThread>

struct WriterThread {
    QThread thread;
    practice::Writer *writer;
    explicit WriterThread(const QString &path)
        : writer(new practice::Writer(path)) {
        writer->moveToThread(&thread);
        QObject::connect(&thread, &QThread::started, writer, &practice::Writer::start);
        QObject::connect(&thread, &QThread::finished, writer, &QObject::deleteLater);
    }
    ~WriterThread() {
        thread.quit();
        thread.wait();
    }
};
