// Sharing runs between laptops: the exported file and reading it back.
#include "log/exchange.h"

#include "log/csv.h"

namespace practice {

QByteArray exportRuns(const QList<Run> &runs) {
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += csv::formatRecord(columnNames());
    for (const Run &run : runs)
        bytes += csv::formatRecord(cellsOf(run));
    return bytes;
}

namespace {
[[noreturn]] void failAt(int line, const QString &what) {
    throw ImportError{line, QStringLiteral("Line %1: %2.").arg(line).arg(what)};
}
} // namespace

QList<Run> importRuns(const QByteArray &bytes) {
    QList<csv::Record> records;
    try {
        records = csv::parse(bytes);
    } catch (const csv::ParseError &e) {
        failAt(e.line, e.message);
    }
    if (records.isEmpty())
        failAt(1, QStringLiteral("the file is empty, not an exported practice log"));
    if (records.front().cells != columnNames())
        failAt(records.front().line,
               QStringLiteral("the header is not that of an exported practice log (it starts "
                              "\"run_id,scored_at,total,note\")"));
    QList<Run> runs;
    runs.reserve(records.size() - 1);
    for (qsizetype k = 1; k < records.size(); ++k) {
        try {
            runs.append(runFromCells(records[k].cells));
        } catch (const CellError &e) {
            failAt(records[k].line, e.message);
        }
    }
    return runs;
}

QString lowerFirst(const QString &sentence) {
    return sentence.isEmpty() ? sentence : sentence.front().toLower() + sentence.mid(1);
}

} // namespace practice
