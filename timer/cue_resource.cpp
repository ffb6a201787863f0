// The embedded cues, for whichever player the system has.
#include "timer/cue_resource.h"

#include <QFile>

QByteArray cueResource(int id) {
    QFile file(QStringLiteral(":/sounds/cue-%1.wav").arg(id));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
