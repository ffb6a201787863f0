// The "Practice log" window.
#include "log/log_window.h"

#include "log/charts.h"
#include "log/choice_box.h"
#include "log/club_bar.h"
#include "log/compare_periods.h"
#include "log/run_details.h"
#include "log/team_pick.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <numeric>

namespace practice {

// The model owns no runs: it points at the window's list and keeps, for each row, the place of its
// run in that list. The list must outlive the model, and whenever a run is taken out of the list,
// forget must be called so that the places above it still name the same runs.
RunsModel::RunsModel(QList<Run> *all, QObject *parent)
    : QAbstractTableModel(parent)
    , m_all(all) {}

// A full reset, so the view loses its current row; refreshFrom sets it again by the run's id after
// calling this.
void RunsModel::setRows(std::vector<int> places) {
    beginResetModel();
    m_places = std::move(places);
    endResetModel();
}

// Inserts one row without a reset, so the view keeps its current row and scroll position while a
// single run is added.
void RunsModel::insertRun(int row, int place) {
    beginInsertRows({}, row, row);
    m_places.insert(m_places.begin() + row, place);
    endInsertRows();
}

void RunsModel::removeRun(int row) {
    beginRemoveRows({}, row, row);
    m_places.erase(m_places.begin() + row);
    endRemoveRows();
}

// After the run at place is removed from the list, each place above it moves down by one: places
// 5, 2, 7 with forget(3) become 4, 2, 6.
void RunsModel::forget(int place) {
    for (int &k : m_places)
        if (k > place)
            --k;
}

int RunsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_places.size());
}

int RunsModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_club ? int(ClubColumns) : int(Columns);
}

// Rows past the end get no data, so an index the view still holds after the rows change cannot
// read beyond the places.
QVariant RunsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Run &run = runAt(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole) {
        switch (index.column()) {
        case Time:
            return run.scoredAt.toLocalTime().toString(QStringLiteral("ddd d MMM yyyy, hh:mm:ss"));
        case Total:
            // The edit role gives the total as a number, and the display and accessible roles give
            // it as text.
            return role == Qt::EditRole ? QVariant(run.total())
                                        : QVariant(QString::number(run.total()));
        case Note:
            return run.note;
        case Team:
            return run.team;
        case Table:
            return run.table;
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == Total)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant RunsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Time:
        return QStringLiteral("Scored");
    case Total:
        return QStringLiteral("Total");
    case Note:
        return QStringLiteral("Note");
    case Team:
        return QStringLiteral("Team");
    case Table:
        return QStringLiteral("Table");
    }
    return {};
}

Qt::ItemFlags RunsModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // The note is always editable; the team is editable only in the club's view.
    if (index.column() == Note || (m_club && index.column() == Team))
        f |= Qt::ItemIsEditable;
    return f;
}

// A team edit is not applied here. It is trimmed, cut to TeamLongest and passed on only when it
// differs, and the window's setTeam changes the list and picks the rows again. True is returned in
// every case, so the editor closes.
bool RunsModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || index.row() >= rowCount())
        return false;
    Run &run = editableRunAt(index.row());
    if (index.column() == Team) {
        // Told to the window, which changes the run everywhere it shows.
        const QString team = value.toString().trimmed().left(TeamLongest);
        if (team != run.team)
            emit teamEdited(run.id, team);
        return true;
    }
    // As long as a note may be, so that every laptop can take it.
    const QString note = value.toString().left(NoteLongest);
    // An unchanged note sends nothing. A changed one is written into the run the row points at,
    // shown through dataChanged, and then passed on through noteEdited, whose handler in the
    // window sets it on every run with that id.
    if (note == run.note)
        return true;
    run.note = note;
    emit dataChanged(index, index);
    emit noteEdited(run.id, note);
    return true;
}

// The clock reads the local time by default; setClock replaces it, and refreshes, where Today and
// This week must follow another clock.
LogWindow::LogWindow(QWidget *parent)
    : QWidget(parent)
    , m_now([] { return QDateTime::currentDateTime(); }) {
    setObjectName(QStringLiteral("PracticeLog"));
    setWindowTitle(QStringLiteral("Practice log"));

    m_span = new ChoiceBox(this);
    m_span->setObjectName(QStringLiteral("span"));
    m_span->addItems({QStringLiteral("Today"), QStringLiteral("This week"),
                      QStringLiteral("All runs"), QStringLiteral("Dates")});
    // Opens on every run; the date edits start at today and are enabled only while Dates is
    // chosen.
    m_span->setCurrentIndex(int(Span::All));
    auto *spanLabel = new QLabel(QStringLiteral("&Show:"), this);
    spanLabel->setBuddy(m_span);
    m_from = new QDateEdit(QDate::currentDate(), this);
    m_from->setObjectName(QStringLiteral("from"));
    m_from->setCalendarPopup(true);
    m_from->setAccessibleName(QStringLiteral("From date"));
    m_to = new QDateEdit(QDate::currentDate(), this);
    m_to->setObjectName(QStringLiteral("to"));
    m_to->setCalendarPopup(true);
    m_to->setAccessibleName(QStringLiteral("To date"));

    m_model = new RunsModel(&m_all, this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("runs"));
    m_table->setAccessibleName(QStringLiteral("Runs, newest first"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing on a row starts an edit of the current cell when that cell is editable, as a
    // double-click or the edit key does.
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The time column is as wide as a sample text of the display format, plus two spaces of room.
    m_table->setColumnWidth(RunsModel::Time, fontMetrics().horizontalAdvance(
                                                 QStringLiteral("Wed 30 Sep 2026, 00:00:00  ")));
    m_table->setTabKeyNavigation(false);

    m_delete = new QPushButton(QStringLiteral("&Delete run"), this);
    m_delete->setObjectName(QStringLiteral("deleteRun"));
    m_undo = new QPushButton(QStringLiteral("&Undo delete"), this);
    m_undo->setObjectName(QStringLiteral("undoDelete"));
    m_undo->setEnabled(false);
    auto *exportButton = new QPushButton(QStringLiteral("&Export..."), this);
    exportButton->setObjectName(QStringLiteral("export"));
    auto *importButton = new QPushButton(QStringLiteral("&Import..."), this);
    importButton->setObjectName(QStringLiteral("import"));
    auto *compareButton = new QPushButton(QStringLiteral("Co&mpare periods..."), this);
    compareButton->setObjectName(QStringLiteral("comparePeriods"));
    auto *printButton = new QPushButton(QStringLiteral("&Print..."), this);
    printButton->setObjectName(QStringLiteral("print"));

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setWordWrap(true);
    QFont big = m_summary->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    m_summary->setFont(big);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("color: #a00000"));
    m_status->hide();
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    m_teams = new TeamPick(this);
    m_rates = new RatesView(this);
    m_chart = new TotalsChart(this);

    auto *pick = new QHBoxLayout;
    pick->addWidget(spanLabel);
    pick->addWidget(m_span);
    pick->addWidget(m_from);
    pick->addWidget(new QLabel(QStringLiteral("to"), this));
    pick->addWidget(m_to);
    pick->addStretch();
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b :
         {m_delete, m_undo, exportButton, importButton, compareButton, printButton})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *left = new QVBoxLayout;
    left->addLayout(pick);
    left->addWidget(m_teams);
    left->addWidget(m_table, 1);
    left->addLayout(buttons);
    auto *right = new QVBoxLayout;
    right->addWidget(m_summary);
    right->addWidget(m_rates);
    right->addWidget(m_chart, 1);
    // The controls in a pane that scrolls where the window is smaller than they need: beside
    // the calculator on a small screen the window takes the room there is, however narrow.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("logContent"));
    m_grid = new QGridLayout(content);
    m_grid->addWidget(m_status, 0, 0, 1, 2);
    m_grid->addLayout(left, 1, 0);
    m_grid->addLayout(right, 1, 1);
    m_grid->addWidget(m_message, 2, 0, 1, 2);
    m_grid->setColumnStretch(0, 3);
    m_grid->setColumnStretch(1, 2);
    auto *pane = new QScrollArea(this);
    pane->setObjectName(QStringLiteral("logPane"));
    pane->setWidgetResizable(true);
    pane->setFrameShape(QFrame::NoFrame);
    pane->setFocusPolicy(Qt::NoFocus);
    pane->setWidget(content);
    auto *whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(pane);
    setMinimumSize(LeastSize);
    resize(960, 600);

    // Tab order: what to show, the runs, the buttons, then the figures.
    setTabOrder(m_span, m_from);
    setTabOrder(m_from, m_to);
    setTabOrder(m_to, m_teams->scoringBox());
    setTabOrder(m_teams->scoringBox(), m_teams->shownBox());
    setTabOrder(m_teams->shownBox(), m_table);
    setTabOrder(m_table, m_delete);
    setTabOrder(m_delete, m_undo);
    setTabOrder(m_undo, exportButton);
    setTabOrder(exportButton, importButton);
    setTabOrder(importButton, compareButton);
    setTabOrder(compareButton, printButton);
    setTabOrder(printButton, m_rates);
    setTabOrder(m_rates, m_chart);

    auto *deleteKey = new QAction(this);
    deleteKey->setShortcut(QKeySequence::Delete);
    // The Delete key deletes a run only while the table itself has the focus, so Delete typed in a
    // note's editor or in a date edit stays there.
    deleteKey->setShortcutContext(Qt::WidgetShortcut);
    m_table->addAction(deleteKey);
    auto *undoKey = new QAction(this);
    undoKey->setShortcut(QKeySequence::Undo);
    // Undo works anywhere in the window, not only in the table.
    addAction(undoKey);

    connect(deleteKey, &QAction::triggered, this, &LogWindow::deleteRun);
    connect(undoKey, &QAction::triggered, this, &LogWindow::undoDelete);
    connect(m_delete, &QPushButton::clicked, this, &LogWindow::deleteRun);
    // A double-click on a note edits it; on the time or the total it opens the run.
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() != RunsModel::Note)
            openRun(index.row());
    });
    auto *openKey = new QAction(this);
    // Return and Enter open the current run, again only while the table has the focus.
    openKey->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    openKey->setShortcutContext(Qt::WidgetShortcut);
    m_table->addAction(openKey);
    connect(openKey, &QAction::triggered, this, [this] {
        if (m_table->currentIndex().isValid())
            openRun(m_table->currentIndex().row());
    });
    connect(m_undo, &QPushButton::clicked, this, &LogWindow::undoDelete);
    connect(exportButton, &QPushButton::clicked, this, &LogWindow::exportRuns);
    connect(importButton, &QPushButton::clicked, this, &LogWindow::importRuns);
    connect(compareButton, &QPushButton::clicked, this, &LogWindow::comparePeriods);
    connect(printButton, &QPushButton::clicked, this, &LogWindow::printReport);
    // Every control that changes what is picked rebuilds the rows and figures.
    connect(m_span, &QComboBox::currentIndexChanged, this, &LogWindow::refresh);
    connect(m_from, &QDateEdit::dateChanged, this, &LogWindow::refresh);
    connect(m_to, &QDateEdit::dateChanged, this, &LogWindow::refresh);
    connect(m_teams, &TeamPick::pickChanged, this, &LogWindow::refresh);
    connect(m_model, &RunsModel::teamEdited, this, &LogWindow::setTeam);
    // A note edited in the table is set on every run with that id before it is passed on.
    connect(m_model, &RunsModel::noteEdited, this, [this](const QString &id, const QString &note) {
        for (Run &run : m_all)
            if (run.id == id)
                run.note = note;
        emit noteEdited(id, note);
    });
    // Shows the empty log until setRuns or setNewestRuns gives it runs.
    refresh();
}

void LogWindow::setClock(std::function<QDateTime()> now) {
    m_now = std::move(now);
    // Today and This week depend on the clock, so the runs are picked again.
    refresh();
}

// From now on m_keep filters every pick. The Note column takes the spare width in place of the
// last column, and the bar goes in the grid's fourth row, under the message.
void LogWindow::showClub(QWidget *bar, std::function<bool(const Run &)> keep) {
    m_keep = std::move(keep);
    // The club names its runs' teams as the window does.
    if (auto *club = qobject_cast<ClubBar *>(bar))
        club->setTeamPick(m_teams);
    m_model->showTeamAndTable();
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setSectionResizeMode(RunsModel::Note, QHeaderView::Stretch);
    m_grid->addWidget(bar, 3, 0, 1, 2);
    refresh();
}

namespace {

// A run's place in the order scored: its time, then its place in the list.
using Key = std::pair<qint64, int>;

qint64 msecsOf(const Run &run) {
    return run.scoredAt.toMSecsSinceEpoch();
}

// Midnight UTC of the day, not local midnight; pick widens and narrows its bounds by Day to allow
// for any time zone.
qint64 startOfDayUtc(QDate day) {
    return QDateTime(day, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
}

// No local time is a day or more from UTC.
constexpr qint64 Day = 24 * 3600 * 1000LL;

} // namespace

// Empty when no row is current; callers pass it to refreshFrom so that the same run stays selected
// across a reset.
QString LogWindow::currentId() const {
    const QModelIndex current = m_table->currentIndex();
    return current.isValid() && current.row() < m_model->rowCount()
               ? m_model->runAt(current.row()).id
               : QString();
}

// Every run of the log. m_reorder makes the next refresh rebuild the order, the figures come from
// the runs picked, and the log's summary for the newest runs only is dropped.
void LogWindow::setRuns(const QList<Run> &runs) {
    const QString selected = currentId();
    m_all = runs;
    m_teams->setRuns(m_all);
    m_reorder = true;
    m_partial = false;
    m_allFigures.reset();
    refreshFrom(selected);
}

// Only the newest runs, with the count, best and sum the log gives for all of them.
// m_missingBefore becomes the time of the oldest run given, since any run older than it may be
// missing. With no runs given it stays at the largest value, and no span is then taken as whole.
void LogWindow::setNewestRuns(const QList<Run> &newest, int count, int best, qint64 sum) {
    const QString selected = currentId();
    m_all = newest;
    m_teams->setRuns(m_all);
    m_reorder = true;
    m_partial = true;
    m_allFigures = Totals{count, best, sum};
    m_missingBefore = std::numeric_limits<qint64>::max();
    for (const Run &run : newest)
        m_missingBefore = std::min(m_missingBefore, msecsOf(run));
    refreshFrom(selected);
}

void LogWindow::spanDays(QDate *from, QDate *to) const {
    // As runsIn reads the span; all runs are picked whatever the time.
    const Span span = Span(m_span->currentIndex());
    // All reads no clock and leaves both dates invalid, which picks and pick read as no bound. A
    // Dates span whose from is after its to picks no run.
    if (span == Span::All) {
        *from = *to = QDate();
        return;
    }
    const QDate today = m_now().toLocalTime().date();
    switch (span) {
    case Span::All:
        return;
    case Span::Today:
        *from = *to = today;
        return;
    case Span::ThisWeek:
        *from = today.addDays(1 - today.dayOfWeek());
        *to = today;
        return;
    case Span::Dates:
        *from = m_from->date();
        *to = m_to->date();
        return;
    }
}

// The club's filter and the team pick are checked first, then the run's local date against each
// bound that is valid.
bool LogWindow::picks(const Run &run) const {
    if ((m_keep && !m_keep(run)) || !m_teams->keeps(run))
        return false;
    if (!m_pickedFrom.isValid() && !m_pickedTo.isValid())
        return true;
    const QDate day = run.scoredAt.toLocalTime().date();
    return (!m_pickedFrom.isValid() || day >= m_pickedFrom) &&
           (!m_pickedTo.isValid() || day <= m_pickedTo);
}

// The runs of the span, in the order scored: those whose time is more than a day inside its
// first and last day are in it whatever the time zone, those more than a day outside are not,
// and only those between are asked their local date.
std::vector<int> LogWindow::pick() const {
    // With no team or club filter, the span is found by binary search on m_order, the runs in time
    // order.
    if (m_keep || !m_teams->shownTeam().isEmpty()) {
        // A pick of team or a club's table: each run asked.
        std::vector<int> picked;
        for (int k : m_order)
            if (picks(m_all.at(k)))
                picked.push_back(k);
        return picked;
    }
    if (!m_pickedFrom.isValid() && !m_pickedTo.isValid())
        return m_order;
    // Half the limits, so that adding or subtracting Day below cannot overflow.
    const qint64 low = m_pickedFrom.isValid() ? startOfDayUtc(m_pickedFrom)
                                              : std::numeric_limits<qint64>::min() / 2;
    // The end is the midnight after the last day. For a week from day 1 to day 7, the search takes
    // runs from midnight UTC of day 0 up to that of day 9. Runs of days 2 to 6 are taken without
    // asking, and only runs of days 0, 1, 7 and 8 are asked their local date.
    const qint64 high = m_pickedTo.isValid() ? startOfDayUtc(m_pickedTo.addDays(1))
                                             : std::numeric_limits<qint64>::max() / 2;
    // m_order is sorted by m_times, so this comparator lets lower_bound search the places by time.
    const auto earlier = [this](int k, qint64 t) { return m_times[k] < t; };
    const auto first = std::lower_bound(m_order.begin(), m_order.end(), low - Day, earlier);
    const auto end = std::lower_bound(first, m_order.end(), high + Day, earlier);
    std::vector<int> picked;
    picked.reserve(end - first);
    for (auto k = first; k != end; ++k) {
        const qint64 t = m_times[*k];
        if ((t >= low + Day && t < high - Day) || picks(m_all.at(*k)))
            picked.push_back(*k);
    }
    return picked;
}

// Whether the runs picked are every run of the span: once every run is in, and while only the
// newest are, when the span starts more than a day after the last run missing.
bool LogWindow::pickedWhole() const {
    // If the oldest run read is at time T and the span starts on day D, the span is whole only
    // when T is more than a day before midnight UTC of D, so no missing run can fall on D in any
    // time zone. The All span has no first day, so it is never whole while only the newest runs
    // are in.
    return !m_partial ||
           (m_pickedFrom.isValid() && m_missingBefore < startOfDayUtc(m_pickedFrom) - Day);
}

int LogWindow::lastTotal() const {
    // m_picked is in time order, so its last entry is the newest run; the total is 0 when none is
    // picked.
    return m_picked.empty() ? 0 : m_all.at(m_picked.back()).total();
}

void LogWindow::refresh() {
    refreshFrom(currentId());
}

// The rows and figures put together from every run, for the span picked.
void LogWindow::refreshFrom(const QString &selected) {
    const Span span = Span(m_span->currentIndex());
    m_from->setEnabled(span == Span::Dates);
    m_to->setEnabled(span == Span::Dates);
    spanDays(&m_pickedFrom, &m_pickedTo);
    if (m_reorder) {
        // The runs in the order scored, those of one time in the order given (as the stable
        // sorts of totalsOverTime and of the rows put them). The log reads them in that order.
        m_times.resize(m_all.size());
        for (qsizetype k = 0; k < m_all.size(); ++k)
            m_times[k] = msecsOf(m_all.at(k));
        m_order.resize(m_all.size());
        std::iota(m_order.begin(), m_order.end(), 0);
        // The sort is skipped when the list is already in time order. It is stable, so runs of one
        // time keep the order of their places, which is the order Orders::scored assumes.
        if (!std::is_sorted(m_times.begin(), m_times.end()))
            std::stable_sort(m_order.begin(), m_order.end(),
                             [this](int a, int b) { return m_times[a] < m_times[b]; });
        m_reorder = false;
    }
    m_picked = pick();
    m_figures.clear();
    QList<ChartPoint> points;
    // While the pick is not whole, the chart gets no points.
    if (pickedWhole())
        points.reserve(qsizetype(m_picked.size()));
    qint64 sum = 0;
    for (int k : m_picked) {
        const Run &run = m_all.at(k);
        m_figures.add(run);
        // Each point carries the mean of the picked runs up to and including it: totals 10, 20 and
        // 30 give means 10, 15 and 20.
        sum += run.total();
        if (pickedWhole())
            points.append({run.scoredAt, run.total(), double(sum) / double(points.size() + 1)});
    }
    showFigures();
    m_chart->setPoints(points);
    // Newest first, those of one time in the order given.
    std::vector<int> rows(m_picked.size());
    // Reverses m_picked by groups of equal time, copying each group forward so that ties stay in
    // their given order. Places a, b, c, d at times 1, 2, 2, 3 become the rows d, b, c, a.
    for (std::size_t k = 0, n = m_picked.size(); k < n;) {
        std::size_t same = k + 1;
        while (same < n && m_times[m_picked[n - 1 - same]] == m_times[m_picked[n - 1 - k]])
            ++same;
        for (std::size_t j = k; j < same; ++j)
            rows[j] = m_picked[n - same + (j - k)];
        k = same;
    }
    m_model->setRows(std::move(rows));
    // The run selected before is found again by its id; if it is no longer picked, no row is made
    // current.
    for (int row = 0; !selected.isEmpty() && row < m_model->rowCount(); ++row)
        if (m_model->runAt(row).id == selected) {
            m_table->setCurrentIndex(m_model->index(row, RunsModel::Time));
            break;
        }
    // Delete is offered only while there is a row to delete.
    m_delete->setEnabled(m_model->rowCount() > 0);
    emit refreshed();
}

void LogWindow::showFigures() {
    if (!pickedWhole()) {
        // Only the newest runs are in: the summary the log gave for all runs, else none yet.
        QString summary = QStringLiteral("Reading the runs...");
        // The log's summary is for all runs of every team, so it is used only when nothing narrows
        // the pick: no club filter, no team shown, and the All span.
        if (!m_keep && m_teams->shownTeam().isEmpty() && !m_pickedFrom.isValid() &&
            !m_pickedTo.isValid() && m_allFigures)
            summary = describeSummary(Summary{m_allFigures->count, m_allFigures->best,
                                              double(m_allFigures->sum) / m_allFigures->count,
                                              lastTotal()});
        m_summary->setText(summary);
        // An empty RunningFigures gives the rates of no runs.
        m_rates->setRates(RunningFigures().rates());
        return;
    }
    m_summary->setText(describeSummary(m_figures.summary(lastTotal())));
    m_rates->setRates(m_figures.rates());
}

// Either picks everything again, or, when the span and the whole list are as they were, moves the
// one run in or out of each sorted list, so that recording a run does not reset the rows.
void LogWindow::addRun(const Run &run, bool replaces) {
    m_teams->addTeam(run.team);
    // A run replaced is one recorded a moment ago: look from the end. A new run is not looked
    // for among a season of runs.
    qsizetype same = -1;
    if (replaces)
        for (qsizetype k = m_all.size() - 1; k >= 0 && same < 0; --k)
            if (m_all.at(k).id == run.id)
                same = k;
    QDate from, to;
    spanDays(&from, &to);
    if (from != m_pickedFrom || to != m_pickedTo || m_partial) {
        // The day has changed since the runs were picked, or only the newest runs are in: the
        // runs are picked again.
        if (m_allFigures) {
            // Keeps the log's all-run figures in step. A new run adds one to the count; a replaced
            // run changes the sum by the difference. A replaced run that held the best, given a
            // lower total, leaves the best unknown, so the figures are dropped: with a best of 50,
            // a 50 replaced by 40 drops them, while a 30 replaced by 45 adds 15 to the sum.
            const int old = same >= 0 ? m_all.at(same).total() : 0;
            if (same >= 0 && old >= m_allFigures->best && run.total() < old)
                m_allFigures.reset(); // the best may have gone
            else {
                m_allFigures->count += same >= 0 ? 0 : 1;
                m_allFigures->sum += run.total() - old;
                m_allFigures->best = std::max(m_allFigures->best, run.total());
            }
        }
        const QString selected = currentId();
        if (same >= 0)
            m_all[same] = run;
        else
            m_all.append(run);
        m_reorder = true;
        refreshFrom(selected);
        return;
    }
    if (same >= 0) {
        // takeOut must run before the time is changed, since it finds the run in the sorted lists
        // by its old time.
        takeOut(int(same));
        m_all[same] = run;
        m_times[same] = msecsOf(run);
        putIn(int(same));
    } else {
        // A new run goes at the end of the list, so no place held anywhere changes.
        m_all.append(run);
        m_times.push_back(msecsOf(run));
        putIn(int(m_all.size() - 1));
    }
    showChange();
}

namespace {
// The order scored, and the order of the rows (newest first, those of one time in the order
// given).
struct Orders {
    const std::vector<qint64> &times;
    // By time, then by place, which is how refreshFrom's stable sort over places in order leaves
    // ties, so lower_bound finds one exact position for each key.
    bool scored(int a, const Key &b) const { return Key{times[a], a} < b; }
    // Newest first, with ties by rising place: the order refreshFrom gives the rows.
    bool shown(int a, const Key &b) const {
        return times[a] != b.first ? times[a] > b.first : a < b.second;
    }
};
} // namespace

// The run must already be in m_all and m_times. It always enters m_order; only if picked does it
// enter m_picked, a row, the figures and the chart. Its chart position is its position in
// m_picked, since both are in time order.
void LogWindow::putIn(int place) {
    const Key key{m_times[place], place};
    const Orders orders{m_times};
    const auto scored = [&](int k, const Key &x) { return orders.scored(k, x); };
    m_order.insert(std::lower_bound(m_order.begin(), m_order.end(), key, scored), place);
    const Run &run = m_all.at(place);
    if (!picks(run))
        return;
    const auto at = std::lower_bound(m_picked.begin(), m_picked.end(), key, scored);
    const qsizetype position = at - m_picked.begin();
    m_picked.insert(at, place);
    const std::vector<int> &rows = m_model->places();
    const auto row = std::lower_bound(rows.begin(), rows.end(), key,
                                      [&](int k, const Key &x) { return orders.shown(k, x); });
    m_model->insertRun(int(row - rows.begin()), place);
    m_figures.add(run);
    m_chart->insertPoint(position, run.scoredAt, run.total());
}

// Finds the run by the key of its present time, so it must run before m_times changes. A run not
// in m_order, or not picked, is left alone in those lists.
void LogWindow::takeOut(int place) {
    const Key key{m_times[place], place};
    const Orders orders{m_times};
    const auto scored = [&](int k, const Key &x) { return orders.scored(k, x); };
    const auto inOrder = std::lower_bound(m_order.begin(), m_order.end(), key, scored);
    if (inOrder != m_order.end() && *inOrder == place)
        m_order.erase(inOrder);
    const auto at = std::lower_bound(m_picked.begin(), m_picked.end(), key, scored);
    if (at == m_picked.end() || *at != place)
        return;
    const qsizetype position = at - m_picked.begin();
    m_picked.erase(at);
    const std::vector<int> &rows = m_model->places();
    const auto row = std::lower_bound(rows.begin(), rows.end(), key,
                                      [&](int k, const Key &x) { return orders.shown(k, x); });
    m_model->removeRun(int(row - rows.begin()));
    m_figures.remove(m_all.at(place));
    m_chart->removePoint(position);
}

// Updates the figures and the delete button without a model reset, since the rows were already
// inserted or removed one by one.
void LogWindow::showChange() {
    showFigures();
    m_delete->setEnabled(m_model->rowCount() > 0);
    emit refreshed();
}

QString LogWindow::teamName() const {
    return m_teams->teamName();
}

// The name is trimmed and cut as setData does, and every run with the id is changed. Nothing is
// sent when no run changed, so a name already in place does not echo back. The runs are picked
// again because the run may have moved into or out of the team shown.
void LogWindow::setTeam(const QString &id, const QString &team) {
    const QString named = team.trimmed().left(TeamLongest);
    bool found = false;
    for (Run &run : m_all)
        if (run.id == id && run.team != named) {
            run.team = named;
            found = true;
        }
    if (!found)
        return;
    m_teams->addTeam(named);
    // The run may have left the team looked at, or come into it.
    refresh();
    emit teamEdited(id, named);
}

void LogWindow::setStatus(const QString &message) {
    m_status->setText(message);
    // Hidden when empty, so it takes no room at the top.
    m_status->setVisible(!message.isEmpty());
}

void LogWindow::showMessage(const QString &message) {
    m_message->setText(message);
}

// The dialog deletes itself on close and opens window-modal. A team edit from it is applied by the
// id captured by value, so it reaches the run even if the rows change while the dialog is open.
void LogWindow::openRun(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    const Run &run = m_model->runAt(row);
    auto *details = new RunDetails(run, m_teams->teams(), this);
    details->setAttribute(Qt::WA_DeleteOnClose);
    connect(details, &RunDetails::loadRequested, this, &LogWindow::loadRequested);
    connect(details, &RunDetails::teamEdited, this,
            [this, id = run.id](const QString &team) { setTeam(id, team); });
    details->open();
}

void LogWindow::deleteRun() {
    const QModelIndex current = m_table->currentIndex();
    // With no current row, the first row, the newest run, is deleted.
    const int row = current.isValid() ? current.row() : 0;
    if (row >= m_model->rowCount())
        return;
    // A copy, because the run is removed from the list below.
    const Run run = m_model->runAt(row);
    QDate from, to;
    spanDays(&from, &to);
    // When the day has turned since the pick, or only the newest runs are in, the lists are not
    // patched but rebuilt after the removal.
    const bool again = from != m_pickedFrom || to != m_pickedTo || m_partial;
    if (m_allFigures) {
        // A run at or above the best may have been the best, which is then unknown; otherwise the
        // count and sum lose the run.
        if (run.total() >= m_allFigures->best)
            m_allFigures.reset(); // the best may have gone
        else {
            --m_allFigures->count;
            m_allFigures->sum -= run.total();
        }
    }
    // Every run with the id is removed, going from the end so that indexes still to be visited do
    // not shift. Each removal moves down the places above it in m_order, m_picked and the model,
    // keeping them in step with m_all and m_times.
    for (qsizetype k = m_all.size() - 1; k >= 0; --k) {
        if (m_all.at(k).id != run.id)
            continue;
        if (!again)
            takeOut(int(k));
        m_all.removeAt(k);
        m_times.erase(m_times.begin() + k);
        for (int &place : m_order)
            if (place > k)
                --place;
        for (int &place : m_picked)
            if (place > k)
                --place;
        m_model->forget(int(k));
    }
    m_deleted.append(run);
    m_undo->setEnabled(true);
    emit runDeleted(run.id);
    // A rebuild also makes the order again from the list as it now stands.
    m_reorder = m_reorder || again;
    if (again)
        refreshFrom(run.id);
    else
        showChange();
    // The same row number stays current, clamped to the last row: deleting row 4 of 5 makes row 3
    // current.
    if (m_model->rowCount() > 0)
        m_table->setCurrentIndex(
            m_model->index(std::min(row, m_model->rowCount() - 1), RunsModel::Time));
    showMessage(QStringLiteral("The run of %1 with %2 points was deleted.")
                    .arg(run.scoredAt.toLocalTime().toString(QStringLiteral("d MMM, hh:mm")))
                    .arg(run.total()));
}

// The run deleted last is restored first; it goes back in through addRun, the same way a recorded
// run does.
void LogWindow::undoDelete() {
    if (m_deleted.isEmpty())
        return;
    const Run run = m_deleted.takeLast();
    m_undo->setEnabled(!m_deleted.isEmpty());
    addRun(run);
    emit runRestored(run);
    showMessage(QStringLiteral("The run of %1 with %2 points is back.")
                    .arg(run.scoredAt.toLocalTime().toString(QStringLiteral("d MMM, hh:mm")))
                    .arg(run.total()));
}

// The dialog sets kind to the filter chosen, which is compared with the three texts. The missions
// sheet and the report carry the team shown and the span's dates, while exportRequested carries
// only the file name.
void LogWindow::exportRuns() {
    // Every run to share with another laptop, the missions of the runs for a spreadsheet, or
    // the report of the days shown to print.
    const QString runs = QStringLiteral("Runs, a row each, to share (*.csv)");
    const QString missions =
        QStringLiteral("Missions of the runs shown, a row each with a column per run (*.csv)");
    const QString report = QStringLiteral("Report of the runs shown (*.pdf)");
    QString kind = runs;
    const QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export the practice log"), QStringLiteral("practice-log.csv"),
        QStringList{runs, missions, report}.join(QStringLiteral(";;")), &kind);
    if (file.isEmpty())
        return;
    showMessage(QStringLiteral("Exporting to %1...").arg(file));
    QDate from, to;
    spanDays(&from, &to);
    if (kind == missions) {
        emit missionSheetRequested(file, m_teams->shownTeam(), from, to);
    } else if (kind == report) {
        emit reportRequested(file, m_teams->shownTeam(), from, to);
    } else {
        emit exportRequested(file);
    }
}

// The runs are narrowed by club and team but not by the span, because the dialog picks its own two
// periods.
void LogWindow::comparePeriods() {
    QList<Run> runs;
    for (const Run &run : m_all)
        if ((!m_keep || m_keep(run)) && m_teams->keeps(run))
            runs.append(run);
    auto *dialog = new ComparePeriods(runs, m_now().toLocalTime().date(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void LogWindow::printReport() {
    // Shared, so that the printer outlives the dialog, which deletes itself on close, and stays
    // alive for whatever handles printRequested; the lambda's capture holds it while the
    // connection lasts.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(QStringLiteral("Practice report"));
    printer->setCreator(QStringLiteral("orvex-companion"));
    auto *dialog = new QPrintDialog(printer.get(), this);
    dialog->setObjectName(QStringLiteral("printDialog"));
    dialog->setWindowTitle(QStringLiteral("Print the practice report"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Painted and sent on the log's thread, which reads the runs: the printer's system may take
    // its time.
    connect(dialog, &QDialog::accepted, this, [this, printer] {
        QDate from, to;
        spanDays(&from, &to);
        showMessage(QStringLiteral("Printing the report..."));
        emit printRequested(printer, m_teams->shownTeam(), from, to);
    });
    dialog->open();
}

void LogWindow::importRuns() {
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Import runs"), QString(),
        QStringLiteral("Comma-separated values (*.csv);;All files (*)"));
    // Cancelling the dialog gives an empty name, and then nothing happens.
    if (!file.isEmpty()) {
        showMessage(QStringLiteral("Importing %1...").arg(file));
        emit importRequested(file);
    }
}

} // namespace practice
