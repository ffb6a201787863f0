// The "Practice log" window: the runs newest first with their notes, a choice of which runs to
// look at, and their figures: best, mean and last total, the missions' success rates and the
// totals over time.
#pragma once

#include "log/run.h"
#include "log/statistics.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QGridLayout;
class QDateEdit;
class QLabel;
class QPrinter;
class QPushButton;
class QTableView;

namespace practice {

class RatesView;
class TeamPick;
class TotalsChart;

// The runs picked, newest first: time, total and the note, which the user may edit (and in a
// club's log the team). It holds their places in the window's list of runs.
class RunsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, Total, Note, Columns };
    // A club's log shows each run's team and table too, after the note.
    enum ClubColumn { Team = Columns, Table, ClubColumns };
    explicit RunsModel(QList<Run> *all, QObject *parent = nullptr);
    void setRows(std::vector<int> places);
    // Puts in the run all[place] as row `row`, or takes a row out.
    void insertRun(int row, int place);
    void removeRun(int row);
    // The run all[place] has left the list: the places after it move down by one.
    void forget(int place);
    void showTeamAndTable() { m_club = true; }
    const std::vector<int> &places() const { return m_places; }
    const Run &runAt(int row) const { return m_all->at(m_places[row]); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
    void noteEdited(const QString &id, const QString &note);
    void teamEdited(const QString &id, const QString &team);

private:
    Run &editableRunAt(int row) { return (*m_all)[m_places[row]]; }

    QList<Run> *m_all;
    std::vector<int> m_places;
    bool m_club = false;
};

class LogWindow : public QWidget {
    Q_OBJECT
public:
    // The least the window is made: narrower than its controls, it scrolls them.
    static constexpr QSize LeastSize{240, 200};

    explicit LogWindow(QWidget *parent = nullptr);

    // Every run of the log, in any order.
    void setRuns(const QList<Run> &runs);
    // The newest runs of the log and the summary of all of them, while the others are read;
    // setRuns follows with every run.
    void setNewestRuns(const QList<Run> &newest, int count, int best, qint64 sum);
    // A run just recorded here (shown at once, before it is on disk). When `replaces` is set
    // it takes the place of the run of the same id.
    void addRun(const Run &run, bool replaces = false);
    // Why runs are not being written, or why the log is not used; empty when all is well.
    void setStatus(const QString &message);
    // The clock that "today" and "this week" are read from; tests set their own.
    void setClock(std::function<QDateTime()> now);
    const QList<Run> &runs() const { return m_all; }
    // A club's log: `bar` above the runs, each run's team and table shown, and only the runs
    // `keep` picks looked at (refilter() when its pick changes).
    void showClub(QWidget *bar, std::function<bool(const Run &)> keep);
    void refilter() { refresh(); }
    // The team new runs are recorded with, as the user named it here; empty when none is.
    QString teamName() const;
    // A run's team changed here (in its details or its row), at the time the user did it.
    void setTeam(const QString &id, const QString &team);

signals:
    void noteEdited(const QString &id, const QString &note);
    void teamEdited(const QString &id, const QString &team);
    void runDeleted(const QString &id);
    void runRestored(const practice::Run &run);
    // "Load into the calculator" in a run's details.
    void loadRequested(const ScoreSheet &sheet);
    void exportRequested(const QString &file);
    // The other kinds of file Export... writes: the mission sheet for spreadsheets, and the
    // report of the team and days shown (every team: empty; open ends as invalid dates).
    void missionSheetRequested(const QString &file, const QString &team, QDate from, QDate to);
    void reportRequested(const QString &file, const QString &team, QDate from, QDate to);
    void importRequested(const QString &file);
    // Print... with the printer the user set up: the report of the team and days shown.
    void printRequested(std::shared_ptr<QPrinter> printer, const QString &team, QDate from,
                        QDate to);
    // The rows and figures now show the runs and the period picked.
    void refreshed();

public slots:
    void showMessage(const QString &message);

private slots:
    void deleteRun();
    // The run of the table's row in detail (double-click on its time or total, or Return).
    void openRun(int row);
    void undoDelete();
    void exportRuns();
    // Two periods of the runs looked at (of the team picked) side by side.
    void comparePeriods();
    // The report of the team and days shown, through the print dialog.
    void printReport();
    void importRuns();

private:
    void refresh();
    void refreshFrom(const QString &selected);
    QString currentId() const;
    bool pickedWhole() const;
    // The first and last day of the span picked, as runsIn reads them (invalid: no limit).
    void spanDays(QDate *from, QDate *to) const;
    std::vector<int> pick() const;
    bool picks(const Run &run) const;
    // A run of m_all put in its place, or taken out of it, with the rows and figures.
    void putIn(int index);
    void takeOut(int index);
    // After a change of one run: the summary, the rates and the button.
    void showChange();
    void showFigures();
    int lastTotal() const;

    std::function<QDateTime()> m_now;
    std::function<bool(const Run &)> m_keep;
    QList<Run> m_all;
    std::vector<qint64> m_times; // of m_all's runs, in ms since the epoch
    // m_all's places in the order scored; runs of the same time in the order of m_all (as the
    // stable sorts of the figures and rows put them).
    std::vector<int> m_order;
    bool m_reorder = true;          // m_all has changed since m_times and m_order were made
    std::vector<int> m_picked;      // the runs picked, in the same order
    RunningFigures m_figures;       // of the runs picked
    QDate m_pickedFrom, m_pickedTo; // the span the runs picked were picked for
    // While only the newest runs are in: the figures of all runs (count, sum, best; nothing
    // once a deletion may have changed the best), and the time before which runs are missing.
    struct Totals {
        int count = 0;
        int best = 0;
        qint64 sum = 0;
    };
    bool m_partial = false;
    std::optional<Totals> m_allFigures;
    qint64 m_missingBefore = 0;
    QList<Run> m_deleted; // for undo, the last deleted last
    QGridLayout *m_grid = nullptr;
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
    TeamPick *m_teams = nullptr;
    RatesView *m_rates = nullptr;
    TotalsChart *m_chart = nullptr;
};

} // namespace practice
