// Sharing runs between laptops: the exported file and reading it back.
#include "log/exchange.h"

#include "core/typed_text.h"
#include "log/csv.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace practice {

// Deleted runs are written like any other, in the order given, each row through cellsOf in the
// columns of columnNames, which is also the header row.
QByteArray exportRuns(const QList<Run> &runs) {
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += csv::formatRecord(columnNames());
    for (const Run &run : runs)
        bytes += csv::formatRecord(cellsOf(run));
    return bytes;
}

// Built sideways: one list per row of the sheet, each starting with its label, gets one cell per
// run that is not deleted, and then each list is written as one record. So the run in column k is
// the same run in every row.
QByteArray exportMissionSheet(const QList<Run> &runs) {
    QStringList scored{QStringLiteral("Mission")}, teams{QStringLiteral("Team")};
    std::array<QStringList, MissionCount> missions;
    QStringList totals{QStringLiteral("Total")};
    for (int m = 0; m < MissionCount; ++m)
        missions[m] << QLatin1String(MissionNames[m]);
    for (const Run &run : runs) {
        if (run.deleted)
            continue;
        // Local time to the minute. The team is guarded so that a name such as =A1 is not run as a
        // formula.
        scored << run.scoredAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        teams << csv::guardedText(run.team);
        for (int m = 0; m < MissionCount; ++m)
            missions[m] << QString::number(run.points.points[m]);
        totals << QString::number(run.total());
    }
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += csv::formatRecord(scored);
    bytes += csv::formatRecord(teams);
    for (const QStringList &row : missions)
        bytes += csv::formatRecord(row);
    bytes += csv::formatRecord(totals);
    return bytes;
}

namespace {
[[noreturn]] void failAt(int line, const QString &what) {
    throw ImportError{line, QStringLiteral("Line %1: %2.").arg(line).arg(what)};
}
} // namespace

// Any parse error, header mismatch, row of the wrong width or bad cell stops the import at once,
// so no partial list is ever returned.
QList<Run> importRuns(const QByteArray &bytes) {
    QList<csv::Record> records;
    try {
        records = csv::parse(bytes);
    } catch (const csv::ParseError &e) {
        failAt(e.line, e.message);
    }
    // A blank line parses as a record of one empty cell, so only such records at the end are
    // dropped; a blank line between rows fails the width check below.
    while (!records.isEmpty() && records.back().cells == QStringList(QString()))
        records.removeLast();
    // A file that holds only a byte-order mark or blank lines ends here.
    if (records.isEmpty())
        failAt(1, QStringLiteral("the file is empty, not an exported practice log"));
    const QStringList &header = records.front().cells;
    // The header must be exactly the first count column names for one of ColumnCounts. So a file
    // with fewer columns, in one of those widths, is taken, while a header with columns reordered,
    // renamed or added is not.
    if (std::none_of(std::begin(ColumnCounts), std::end(ColumnCounts),
                     [&](qsizetype count) { return header == columnNames().first(count); }))
        failAt(records.front().line,
               QStringLiteral("the header is not that of an exported practice log (it starts "
                              "\"run_id,scored_at,total,note\")"));
    QList<Run> runs;
    // Here records holds at least the header, so its size less one is never negative.
    runs.reserve(records.size() - 1);
    for (qsizetype k = 1; k < records.size(); ++k) {
        // Each row as wide as the header: a row that lost its last cells is not a row of an
        // earlier version.
        if (records[k].cells.size() != header.size())
            failAt(records[k].line, QStringLiteral("it has %1 cells, not %2")
                                        .arg(records[k].cells.size())
                                        .arg(header.size()));
        // A cell that runFromCells refuses is reported on the line where its record starts. For a
        // record whose cells hold line breaks, that line may be above the line of the bad cell
        // itself.
        try {
            runs.append(runFromCells(records[k].cells));
        } catch (const CellError &e) {
            failAt(records[k].line, e.message);
        }
    }
    return runs;
}

QByteArray readExported(const QString &name) {
    const QFileInfo info(name);
    // A pipe, a device or a socket could block, or never end.
    if (info.exists() && !info.isFile())
        throw ImportError{0, QStringLiteral("It is not a regular file (it is a folder, a pipe, a "
                                            "device or a socket).")};
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError{0, QStringLiteral("It could not be read (%1).").arg(file.errorString())};
    QByteArray bytes;
    // The file is read in pieces of 1 MiB, so at most LargestImport plus one piece is ever held,
    // however large the file is.
    constexpr qint64 Piece = 1 << 20;
    // Reserves room for the size the file reports, capped at the limit, plus the one piece resized
    // ahead of the read that finds the end. A 3 MiB file reads three full pieces, then grows to 4
    // MiB for a read that returns 0.
    bytes.reserve(std::min(file.size(), LargestImport) + Piece + 1);
    for (;;) {
        const qsizetype had = bytes.size();
        // The array is grown by a piece, read into at its tail, and cut back to what arrived; a
        // read of 0 bytes is the end of the file.
        bytes.resize(had + Piece);
        const qint64 got = file.read(bytes.data() + had, Piece);
        if (got < 0)
            throw ImportError{0,
                              QStringLiteral("It could not be read (%1).").arg(file.errorString())};
        bytes.resize(had + got);
        if (got == 0)
            return bytes;
        if (bytes.size() > LargestImport) {
            const int line = int(QByteArrayView(bytes).first(LargestImport).count('\n')) + 1;
            throw ImportError{line, QStringLiteral("Line %1 goes past %2 MiB, the most an "
                                                   "exported practice log may hold.")
                                        .arg(line)
                                        .arg(LargestImport >> 20)};
        }
    }
}

QList<Run> importFile(const QString &file) {
    try {
        return importRuns(readExported(file));
    } catch (const ImportError &e) {
        throw ImportError{e.line, QStringLiteral("Nothing was imported from %1: %2")
                                      .arg(quotedPath(file), lowerFirst(e.message))};
    }
}

namespace {

// The log's own files, by the name given and by what it leads to.
bool isPartOfLog(const QFileInfo &target, const QString &log) {
    // Compares by absolute path, which works for files not yet made, and by canonical path, which
    // catches links and other names for the same file. canonicalFilePath is empty for a file that
    // does not exist, so two missing files never match on it.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QFileInfo part(log + QLatin1String(suffix));
        if (target.absoluteFilePath() == part.absoluteFilePath())
            return true;
        const QString canonical = part.canonicalFilePath();
        if (!canonical.isEmpty() && canonical == target.canonicalFilePath())
            return true;
    }
    return false;
}

} // namespace

// Nothing is opened for a target that is not a regular file or that is one of the log's files;
// either case returns its sentence at once.
QString writeExported(const QString &target, const QByteArray &bytes, const QString &log) {
    const QFileInfo info(target);
    if (info.exists() && !info.isFile())
        return QStringLiteral("%1 is not a regular file (it is a folder, a device, a pipe or a "
                              "socket), so nothing was exported to it.")
            .arg(quotedPath(target));
    if (!log.isEmpty() && isPartOfLog(info, log))
        return QStringLiteral("%1 is the practice log itself, so nothing was exported to it.")
            .arg(quotedPath(target));
    // Unbuffered, so that a write the disk cannot take fails at once and is seen.
    QSaveFile file(target);
    // QSaveFile writes into a temporary file and puts it in place of the target only on commit, so
    // the target is never left half written. Writes go in pieces of 64 KiB, and the first short
    // write stops the loop.
    bool whole = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    constexpr qsizetype Piece = 1 << 16;
    for (qsizetype at = 0; whole && at < bytes.size(); at += Piece) {
        const qsizetype size = std::min(Piece, bytes.size() - at);
        whole = file.write(bytes.constData() + at, size) == size;
    }
    // commit() syncs the file before it renames it over the target.
    if (whole && file.flush() && file.commit())
        return {};
    // The error is read before cancelWriting, which makes sure the temporary file never takes the
    // target's place. A short write that set no error string is reported as the disk taking only
    // part.
    const QString why = file.errorString();
    file.cancelWriting();
    return QStringLiteral("The runs could not be exported to %1: %2.")
        .arg(quotedPath(target), why.isEmpty() ? QStringLiteral("the disk took only part of "
                                                                "them")
                                               : lowerFirst(why));
}

// With 3 added, 0 changed, 5 held and no log named, this gives "3 new runs imported from", the
// quoted file, and "(the file holds 5 runs)." The clause on changes appears only when some were
// taken.
QString importedMessage(int added, int changed, const QString &file, qsizetype held,
                        const QString &log) {
    QString message = QStringLiteral("%1 imported from %2")
                          .arg(counted(added, "new run", "new runs"), quotedPath(file));
    if (!log.isEmpty())
        message += QStringLiteral(" into %1").arg(quotedPath(log));
    message += QStringLiteral(" (the file holds %1)").arg(counted(held, "run", "runs"));
    if (changed > 0)
        message += QStringLiteral(", and %1 newer than the log's taken")
                       .arg(counted(changed, "note or deletion", "notes or deletions"));
    return message + u'.';
}

Exported exportRunsTo(const QList<Run> &runs, const QString &target, const QString &log,
                      bool namedLog) {
    if (QString problem = writeExported(target, exportRuns(runs), log); !problem.isEmpty())
        return {false, problem};
    // The sentence counts only runs that are not deleted, though deleted ones are written too: 10
    // runs of which 2 are deletion markers are reported as 8 runs exported.
    const qsizetype shown =
        std::count_if(runs.begin(), runs.end(), [](const Run &run) { return !run.deleted; });
    const QString from = namedLog ? QStringLiteral(" from %1").arg(quotedPath(log)) : QString();
    return {true, QStringLiteral("%1 exported%2 to %3.")
                      .arg(counted(shown, "run", "runs"), from, quotedPath(target))};
}

QString notImported(const QString &reason) {
    return QStringLiteral("Nothing was imported: %1").arg(lowerFirst(reason));
}

// Only 1 takes the singular: 0 runs, 1 run, 2 runs.
QString counted(qsizetype n, const char *one, const char *many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

QString lowerFirst(const QString &sentence) {
    return sentence.isEmpty() ? sentence : sentence.front().toLower() + sentence.mid(1);
}

} // namespace practice
