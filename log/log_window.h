// The "Practice log" window: the runs newest first with their notes, a choice of which runs to
// look at, and their figures: best, mean and last total, the missions' success rates and the
// totals over time.
#pragma once

#include "log/run.h"
#include "log/statistics.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

namespace practice {

class RatesView;
class TotalsChart;

// The runs picked, newest first: time, total and the note, which the user may edit.
class RunsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, Total, Note, Columns };
    using QAbstractTableModel::QAbstractTableModel;
    void setRuns(QList<Run> newestFirst);
    const Run &runAt(int row) const { return m_runs[row]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
    void noteEdited(const QString &id, const QString &note);

private:
    QList<Run> m_runs;
};

class LogWindow : public QWidget {
    Q_OBJECT
public:
    explicit LogWindow(QWidget *parent = nullptr);

    // Every run of the log, in any order.
    void setRuns(const QList<Run> &runs);
    // A run just recorded here (shown at once, before it is on disk). When `replaces` is set
    // it takes the place of the run of the same id.
    void addRun(const Run &run, bool replaces = false);
    // Why runs are not being written, or why the log is not used; empty when all is well.
    void setStatus(const QString &message);
    // The clock that "today" and "this week" are read from; tests set their own.
    void setClock(std::function<QDateTime()> now);
    const QList<Run> &runs() const { return m_all; }

signals:
    void noteEdited(const QString &id, const QString &note);
    void runDeleted(const QString &id);
    void runRestored(const practice::Run &run);
    void exportRequested(const QString &file);
    void importRequested(const QString &file);
    // The rows and figures now show the runs and the period picked.
    void refreshed();

public slots:
    void showMessage(const QString &message);

private slots:
    void deleteRun();
    void undoDelete();
    void exportRuns();
    void importRuns();

private:
    void scheduleRefresh();
    void refresh();

    std::function<QDateTime()> m_now;
    QList<Run> m_all;
    QList<Run> m_deleted; // for undo, the last deleted last
    bool m_refreshScheduled = false;
    RunsModel *m_model = nullptr;
    QComboBox *m_span = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QTableView *m_table = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_undo = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_message = nullptr;
    RatesView *m_rates = nullptr;
    TotalsChart *m_chart = nullptr;
};

} // namespace practice
