// The club's part of the log window: how its server stands, this table's name and the team
// scoring now, and which tables' and teams' runs to look at.
#pragma once

#include "log/run.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace practice {

class ClubBar : public QWidget {
    Q_OBJECT
public:
    explicit ClubBar(QWidget *parent = nullptr);

    // The tables and teams offered for picking are those of `runs`.
    void setRuns(const QList<Run> &runs);
    void setStatus(const QString &status);
    // Whether the run is of the table and team picked.
    bool keeps(const Run &run) const;
    // The names new runs are recorded with.
    QString tableName() const;
    QString teamName() const;

signals:
    void pickChanged();

private:
    void offer(QComboBox *box, QStringList names, const QString &all);

    QLabel *m_status = nullptr;
    QLineEdit *m_table = nullptr;
    QLineEdit *m_team = nullptr;
    QComboBox *m_tables = nullptr;
    QComboBox *m_teams = nullptr;
};

// This laptop's table, kept in the program's settings; the computer's name until one is given.
QString savedTableName();
void saveTableName(const QString &name);

} // namespace practice
