// One run in detail: its whole sheet as recorded, each mission's points, the match it followed,
// its team and note; and a way to load its sheet into the calculator.
#pragma once

#include "log/run.h"

#include <QDialog>

namespace practice {

// The run's facts as lines of text, in the sheet's order: what the dialog shows and a screen
// reader reads.
QStringList detailsOf(const Run &run);

class RunDetails : public QDialog {
    Q_OBJECT
public:
    explicit RunDetails(const Run &run, QWidget *parent = nullptr);

signals:
    // "Load into the calculator".
    void loadRequested(const ScoreSheet &sheet);
};

} // namespace practice
