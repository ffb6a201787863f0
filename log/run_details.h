// One run in detail: its whole sheet as recorded, each mission's points, the match it followed,
// its team (which the user may change) and note; and a way to load its sheet into the
// calculator.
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
    // `teams` are those offered for the run's team.
    explicit RunDetails(const Run &run, const QStringList &teams = {}, QWidget *parent = nullptr);

signals:
    // The run's team, changed when the dialog closes.
    void teamEdited(const QString &team);
    // "Load into the calculator".
    void loadRequested(const ScoreSheet &sheet);
};

} // namespace practice
