// The team part of the log window: the team scoring now, remembered for the runs that follow,
// and which team's runs to look at. Also the names a laptop keeps in the program's settings and
// the picking lists that offer the names the runs hold, for the club's table as for the team.
#pragma once

#include "log/run.h"

#include <QWidget>

class QComboBox;

namespace practice {

// A name kept in the program's settings under `key`; empty until one is given.
QString savedName(const QString &key);
void saveName(const QString &key, const QString &name);

// Offers `all` (which picks everything) and then `names`, sorted; the name picked stays picked.
void offerNames(QComboBox *box, QStringList names, const QString &all);

class TeamPick : public QWidget {
    Q_OBJECT
public:
    explicit TeamPick(QWidget *parent = nullptr);

    // The teams offered are those of `runs`, and any added since.
    void setRuns(const QList<Run> &runs);
    void addTeam(const QString &team);
    QStringList teams() const;
    // The name new runs are recorded with; empty when none is given.
    QString teamName() const;
    // The team whose runs are looked at; empty for every team.
    QString shownTeam() const;
    bool keeps(const Run &run) const;
    // The two boxes, for the window's tab order.
    QComboBox *scoringBox() const { return m_scoring; }
    QComboBox *shownBox() const { return m_shown; }

signals:
    void pickChanged();

private:
    void offer(QStringList teams);

    QComboBox *m_scoring = nullptr;
    QComboBox *m_shown = nullptr;
    QStringList m_teams; // sorted
};

} // namespace practice
