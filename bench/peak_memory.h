// The peak resident memory of this process so far, in KiB, as the start-up probes print it.
#pragma once

#include <QFile>

inline long peakMemoryKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = status.readAll();
    const qsizetype at = text.indexOf("VmHWM:");
    if (at < 0)
        return -1;
    const qsizetype end = text.indexOf('\n', at);
    return text.mid(at + 6, end - at - 6).replace("kB", "").trimmed().toLong();
}
