// Any bytes at all go to the reader of exported practice logs, as they are and after a good
// header, so that the fuzzer reaches the rows. It may return runs or refuse the whole file with
// one ImportError naming a line of the file, and nothing else; and:
//  - records read and written back read the same cells again;
//  - runs read and exported read back as the same runs.
#include "log/csv.h"
#include "log/exchange.h"

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "fuzz_log_csv: %s\n", what);
    std::abort();
}

int linesOf(const QByteArray &bytes) {
    return int(bytes.count('\n')) + 1;
}

void checkRecords(const QByteArray &bytes) {
    QList<csv::Record> records;
    try {
        records = csv::parse(bytes);
    } catch (const csv::ParseError &e) {
        if (e.line < 1 || e.line > linesOf(bytes))
            fail("a parse error names a line the file does not have");
        return;
    } catch (...) {
        fail("the CSV reader threw something other than a ParseError");
    }
    QByteArray again;
    int line = 0;
    for (const csv::Record &record : records) {
        if (record.line <= line || record.line > linesOf(bytes))
            fail("record lines do not rise within the file");
        line = record.line;
        again += csv::formatRecord(record.cells);
    }
    QList<csv::Record> reread;
    try {
        reread = csv::parse(again);
    } catch (...) {
        fail("records written back cannot be read");
    }
    if (reread.size() != records.size())
        fail("records written back read as a different number of records");
    for (qsizetype k = 0; k < records.size(); ++k)
        if (reread[k].cells != records[k].cells)
            fail("records written back read as other cells");
}

void checkImport(const QByteArray &bytes) {
    QList<practice::Run> runs;
    try {
        runs = practice::importRuns(bytes);
    } catch (const practice::ImportError &e) {
        if (e.line < 1 || e.line > linesOf(bytes) + 1 ||
            !e.message.startsWith(QStringLiteral("Line ")))
            fail("an import error names no line of the file");
        return;
    } catch (...) {
        fail("the import threw something other than an ImportError");
    }
    try {
        if (practice::importRuns(practice::exportRuns(runs)) != runs)
            fail("runs exported read back differently");
    } catch (...) {
        fail("runs exported cannot be read back");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkRecords(bytes);
    checkImport(bytes);
    static const QByteArray header = csv::formatRecord(practice::columnNames());
    checkImport(header + bytes);
    return 0;
}
