// The club's part of the log window: how its server stands, this table's name, and which tables'
// runs to look at. The team scoring now and the team looked at are the log window's, as for a
// log of the laptop's own.
#pragma once

#include "log/run.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace practice {

class TeamPick;

class ClubBar : public QWidget {
    Q_OBJECT
public:
    explicit ClubBar(QWidget *parent = nullptr);

    // The tables offered for picking are those of `runs`.
    void setRuns(const QList<Run> &runs);
    void setStatus(const QString &status);
    // The log window's team part, which names the team new runs are recorded with.
    void setTeamPick(const TeamPick *teams) { m_teams = teams; }
    // Whether the run is of the table picked (the log window asks its team part itself).
    bool keeps(const Run &run) const;
    // The names new runs are recorded with.
    QString tableName() const;
    QString teamName() const;

signals:
    void pickChanged();

private:
    QLabel *m_status = nullptr;
    QLineEdit *m_table = nullptr;
    QComboBox *m_tables = nullptr;
    const TeamPick *m_teams = nullptr;
};

// This laptop's table, kept in the program's settings; the computer's name until one is given.
QString savedTableName();
void saveTableName(const QString &name);

} // namespace practice
