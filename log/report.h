// The practice report: a page to print or keep as PDF for the runs and team picked, with the
// summary, the progress picture, each mission's rate, and a table with a column per run and a
// row per mission.
#pragma once

#include "log/run.h"

#include <QDate>
#include <QList>
#include <QString>

class QPagedPaintDevice;

namespace practice {

struct ReportChoice {
    QString team;   // empty: every team
    QDate from, to; // local dates, inclusive; an invalid one leaves that end open
};

// The runs chosen, in the order given (deleted runs are never shown).
QList<Run> runsChosen(const QList<Run> &runs, const ReportChoice &choice);

// Paints the report of the runs (in the order scored) on a printer or a PDF writer; false when
// the device cannot be painted on (a printer that cannot be reached, a file that cannot be made).
bool paintReport(QPagedPaintDevice &device, const QList<Run> &runs, const ReportChoice &choice);

// The report as the bytes of a PDF file.
QByteArray reportPdf(const QList<Run> &runs, const ReportChoice &choice);

} // namespace practice
