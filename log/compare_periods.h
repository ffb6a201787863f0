// Two periods side by side: the runs of two date ranges (last week and this week until others
// are picked), their best, mean and each mission's rate, and the change, as a table of text.
#pragma once

#include "log/run.h"

#include <QDate>
#include <QDialog>

class QDateEdit;
class QTableWidget;

namespace practice {

class ComparePeriods : public QDialog {
    Q_OBJECT
public:
    // `runs` are those looked at in the log window (of the team picked), in any order.
    ComparePeriods(const QList<Run> &runs, QDate today, QWidget *parent = nullptr);

private:
    void showComparison();

    QList<Run> m_runs;
    QDateEdit *m_firstFrom = nullptr;
    QDateEdit *m_firstTo = nullptr;
    QDateEdit *m_secondFrom = nullptr;
    QDateEdit *m_secondTo = nullptr;
    QTableWidget *m_table = nullptr;
};

} // namespace practice
