// Sharing runs between laptops: the exported file, one row per run, and reading it back.
#pragma once

#include "log/run.h"

#include <QByteArray>
#include <QList>

namespace practice {

// A byte-order mark, the header and one row per run, in the order given.
QByteArray exportRuns(const QList<Run> &runs);

// Every run of an exported file, or an ImportError naming the first line that is wrong: a file
// is taken whole or not at all.
QList<Run> importRuns(const QByteArray &bytes);

struct ImportError {
    int line = 0;
    QString message; // one sentence that names the line
};

// A sentence made a clause to follow a colon: its first letter in lower case.
QString lowerFirst(const QString &sentence);

} // namespace practice
