// Sharing runs between laptops: the exported file, one row per run, and reading it back.
#pragma once

#include "log/run.h"

#include <QByteArray>
#include <QList>

namespace practice {

// A byte-order mark, the header and one row per run, in the order given.
QByteArray exportRuns(const QList<Run> &runs);

// The sheet teams keep by hand, for a spreadsheet: a row per mission and a column per run (in
// the order given), headed by when each run was scored (local time) and its team, and a last
// row of totals. Deleted runs are left out. Not read back: exportRuns is the file to share.
QByteArray exportMissionSheet(const QList<Run> &runs);

// Every run of an exported file, or an ImportError naming the first line that is wrong: a file
// is taken whole or not at all. Files of the first columns only are read too, and blank lines at
// the end (a spreadsheet may save them) are left out.
QList<Run> importRuns(const QByteArray &bytes);

struct ImportError {
    int line = 0;
    QString message; // one sentence (that names the line, when one is wrong)
};

// The largest exported file read, about 100,000 runs.
inline constexpr qint64 LargestImport = 32 * 1024 * 1024;

// The bytes of an exported file: a regular file of at most LargestImport bytes, read in pieces.
// Throws ImportError, naming the line that goes past the size.
QByteArray readExported(const QString &file);
// The runs of the exported file: readExported and importRuns, with an ImportError's sentence
// saying that nothing was imported from the file.
QList<Run> importFile(const QString &file);

// Writes an exported file whole, or not at all: every piece written, flushed and synced before
// it takes the place of `target`, which may be a regular file only, never one of the log's own
// files (`log`, its write-ahead log, shared memory or journal). Returns one sentence on failure,
// nothing on success.
QString writeExported(const QString &target, const QByteArray &bytes, const QString &log);

// Exports the runs (deletion markers included, so that deletions reach the other laptops too)
// to `target` through writeExported. Returns one sentence either way, naming the log when
// `namedLog` is set (as the command line does), and whether the export succeeded.
struct Exported {
    bool ok = false;
    QString message;
};
Exported exportRunsTo(const QList<Run> &runs, const QString &target, const QString &log,
                      bool namedLog);

// What an import that failed says: "Nothing was imported: " and the reason.
QString notImported(const QString &reason);

// What an import did, in one sentence: the runs new to the log (`log`, when named), the notes
// and deletions taken because they were later than the log's, and how many runs the file holds.
QString importedMessage(int added, int changed, const QString &file, qsizetype held,
                        const QString &log = {});

// "1 run", "2 runs".
QString counted(qsizetype n, const char *one, const char *many);

// A sentence made a clause to follow a colon: its first letter in lower case.
QString lowerFirst(const QString &sentence);

} // namespace practice
