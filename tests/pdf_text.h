// The text of a PDF file as pdftotext reads it (Debian package poppler-utils), for the tests of
// the practice report.
#pragma once

#include <QProcess>
#include <QString>

// One run of spaces and line breaks kept as one space; empty when pdftotext cannot read it.
inline QString pdfText(const QString &pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput())
        .replace(QChar(0xFB01), QStringLiteral("fi"))
        .simplified();
}
