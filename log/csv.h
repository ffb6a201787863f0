// Comma-separated values as RFC 4180 writes them: the reader and the writer of the exported log.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace csv {

struct Record {
    int line = 0; // the line of the file the record starts on, from 1
    QStringList cells;
};

// Reads UTF-8 text (a byte-order mark is skipped): records end with CRLF or LF, cells may be
// quoted, and quoted cells may hold commas, doubled quotes and line breaks. Throws ParseError
// naming the line for text that is not well formed.
QList<Record> parse(const QByteArray &bytes);

struct ParseError {
    int line = 0;
    QString message;
};

// One record: cells quoted where they hold a comma, a quote or a line break; ends with CRLF.
QByteArray formatRecord(const QStringList &cells);

// Text that a spreadsheet would run as a formula (it starts with =, +, -, @, a tab or a carriage
// return) is written after an apostrophe, and so is text that starts with one, so that reading
// takes exactly one apostrophe off again.
QString guardedText(const QString &text);
QString unguardedText(const QString &cell);

} // namespace csv
