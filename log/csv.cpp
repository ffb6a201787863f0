// Comma-separated values as RFC 4180 writes them.
#include "log/csv.h"

#include <QStringDecoder>

namespace csv {

// Works in two passes. The whole input is decoded first, so an encoding error is found before any
// record is built. Then the text is walked one character at a time, building the current cell and
// record and counting lines, so that each record carries the line it starts on and each error can
// name one.
QList<Record> parse(const QByteArray &bytes) {
    QByteArrayView view(bytes);
    // The three bytes of a byte-order mark are dropped so that the first header cell does not
    // start with them.
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(view);
    // Splitting on line feeds cannot cut a valid UTF-8 character, since no byte of a multi-byte
    // sequence equals a line feed; so the first piece that fails on its own is the line at fault.
    // With bad bytes on the third line, pieces one and two decode, line reaches 3, and the third
    // piece fails.
    if (decoder.hasError()) {
        // The line of the first byte that is not UTF-8: decode line by line to find it.
        int line = 1;
        for (const QByteArrayView part : QByteArray(view.toByteArray()).split('\n')) {
            QStringDecoder lineDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            (void)QString(lineDecoder(part));
            if (lineDecoder.hasError())
                break;
            ++line;
        }
        throw ParseError{line, QStringLiteral("the text is not UTF-8")};
    }

    QList<Record> records;
    Record record{1, {}};
    QString cell;
    int line = 1;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Set by any character read and cleared at each record's end. So text ending without a line
    // break still yields its last record, text ending with one yields no empty extra record, and
    // empty text yields no record at all.
    bool recordOpen = false;
    // Appends even an empty cell: "a,,b" gives three cells, "a," gives two, and a blank line gives
    // one empty cell.
    const auto endCell = [&] {
        record.cells.append(cell);
        cell.clear();
    };
    // Called after the line break has been counted, so the next record starts on the line after
    // it.
    const auto endRecord = [&] {
        endCell();
        records.append(std::move(record));
        record = Record{line, {}};
        recordOpen = false;
    };
    while (i < n) {
        recordOpen = true;
        const QChar c = text[i];
        if (c == u'"' && cell.isEmpty()) {
            // An unclosed quote is reported on the line where it opened, not on the last line of
            // the file.
            const int quoteLine = line;
            ++i;
            for (;;) {
                if (i >= n)
                    throw ParseError{quoteLine, QStringLiteral("a quoted cell is not closed")};
                const QChar q = text[i];
                if (q == u'"') {
                    // Two quotes inside a quoted cell stand for one: "a""b" reads as a"b.
                    if (i + 1 < n && text[i + 1] == u'"') {
                        cell.append(u'"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                // Line breaks inside quotes are kept in the cell but still counted, so later
                // records keep their true line numbers; a carriage return there is kept as it is.
                if (q == u'\n')
                    ++line;
                cell.append(q);
                ++i;
            }
            // After the closing quote: the end of the cell or of the record.
            if (i < n && text[i] != u',' && text[i] != u'\n' &&
                !(text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n'))
                throw ParseError{line, QStringLiteral("a quoted cell goes on after its closing "
                                                      "quote")};
            // Text that ends right after a closing quote leaves recordOpen set, so the last record
            // is closed after the loop. Otherwise the comma or line break that follows is handled
            // on the next pass.
            if (i >= n)
                break;
            continue;
        }
        if (c == u',') {
            endCell();
            ++i;
            continue;
        }
        // CRLF counts as one line break. Below, a lone carriage return outside quotes is an error,
        // and so is a quote inside an unquoted cell, such as ab"c.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
            ++line;
            i += 2;
            endRecord();
            continue;
        }
        if (c == u'\n') {
            ++line;
            ++i;
            endRecord();
            continue;
        }
        if (c == u'"')
            throw ParseError{line, QStringLiteral("a quote stands inside a cell that is not "
                                                  "quoted")};
        if (c == u'\r')
            throw ParseError{line, QStringLiteral("a carriage return stands outside quotes "
                                                  "without a line feed")};
        cell.append(c);
        ++i;
    }
    if (recordOpen)
        endRecord();
    return records;
}

// The inverse of parse: the cells a, b,c and say "hi" become a,"b,c","say ""hi""" and CRLF, which
// parse reads back as the same three cells. An empty cell is written as nothing, so a record of
// one empty cell is only CRLF.
QByteArray formatRecord(const QStringList &cells) {
    QString line;
    for (qsizetype k = 0; k < cells.size(); ++k) {
        if (k > 0)
            line.append(u',');
        const QString &cell = cells[k];
        // A cell that starts with a byte-order mark is quoted too: unquoted at the start of a
        // file, the mark would be read as the file's own and dropped.
        const bool quoted = cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\n') ||
                            cell.contains(u'\r') || cell.startsWith(QChar(0xFEFF));
        if (quoted) {
            line.append(u'"');
            line.append(QString(cell).replace(QStringLiteral("\""), QStringLiteral("\"\"")));
            line.append(u'"');
        } else {
            line.append(cell);
        }
    }
    line.append(QStringLiteral("\r\n"));
    return line.toUtf8();
}

namespace {
// The apostrophe is in the list too, so text that already starts with one gains a second: 'x is
// written ''x and read back as 'x, and =1+1 is written '=1+1. Empty text is never guarded.
bool startsAFormula(const QString &text) {
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r' ||
           c == u'\'';
}
} // namespace

QString guardedText(const QString &text) {
    return startsAFormula(text) ? QStringLiteral("'") + text : text;
}

// Takes off one leading apostrophe only, whatever follows it, which undoes guardedText.
QString unguardedText(const QString &cell) {
    return cell.startsWith(u'\'') ? cell.mid(1) : cell;
}

} // namespace csv
