// The "Practice log" window.
#include "log/log_window.h"

#include "log/charts.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace practice {

void RunsModel::setRuns(QList<Run> newestFirst) {
    beginResetModel();
    m_runs = std::move(newestFirst);
    endResetModel();
}

int RunsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_runs.size());
}

int RunsModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : Columns;
}

QVariant RunsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_runs.size())
        return {};
    const Run &run = m_runs[index.row()];
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole) {
        switch (index.column()) {
        case Time:
            return run.scoredAt.toLocalTime().toString(QStringLiteral("ddd d MMM yyyy, hh:mm:ss"));
        case Total:
            return role == Qt::EditRole ? QVariant(run.total())
                                        : QVariant(QString::number(run.total()));
        case Note:
            return run.note;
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
    }
    return {};
}

Qt::ItemFlags RunsModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == Note)
        f |= Qt::ItemIsEditable;
    return f;
}

bool RunsModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::EditRole || index.column() != Note || index.row() >= m_runs.size())
        return false;
    Run &run = m_runs[index.row()];
    const QString note = value.toString();
    if (note == run.note)
        return true;
    run.note = note;
    emit dataChanged(index, index);
    emit noteEdited(run.id, note);
    return true;
}

LogWindow::LogWindow(QWidget *parent)
    : QWidget(parent)
    , m_now([] { return QDateTime::currentDateTime(); }) {
    setObjectName(QStringLiteral("PracticeLog"));
    setWindowTitle(QStringLiteral("Practice log"));

    m_span = new QComboBox(this);
    m_span->setObjectName(QStringLiteral("span"));
    m_span->addItems({QStringLiteral("Today"), QStringLiteral("This week"),
                      QStringLiteral("All runs"), QStringLiteral("Dates")});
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

    m_model = new RunsModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("runs"));
    m_table->setAccessibleName(QStringLiteral("Runs, newest first"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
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
    for (QPushButton *b : {m_delete, m_undo, exportButton, importButton})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *left = new QVBoxLayout;
    left->addLayout(pick);
    left->addWidget(m_table, 1);
    left->addLayout(buttons);
    auto *right = new QVBoxLayout;
    right->addWidget(m_summary);
    right->addWidget(m_rates);
    right->addWidget(m_chart, 1);
    auto *grid = new QGridLayout(this);
    grid->addWidget(m_status, 0, 0, 1, 2);
    grid->addLayout(left, 1, 0);
    grid->addLayout(right, 1, 1);
    grid->addWidget(m_message, 2, 0, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    resize(960, 600);

    // Tab order: what to show, the runs, the buttons, then the figures.
    setTabOrder(m_span, m_from);
    setTabOrder(m_from, m_to);
    setTabOrder(m_to, m_table);
    setTabOrder(m_table, m_delete);
    setTabOrder(m_delete, m_undo);
    setTabOrder(m_undo, exportButton);
    setTabOrder(exportButton, importButton);
    setTabOrder(importButton, m_rates);
    setTabOrder(m_rates, m_chart);

    auto *deleteKey = new QAction(this);
    deleteKey->setShortcut(QKeySequence::Delete);
    deleteKey->setShortcutContext(Qt::WidgetShortcut);
    m_table->addAction(deleteKey);
    auto *undoKey = new QAction(this);
    undoKey->setShortcut(QKeySequence::Undo);
    addAction(undoKey);

    connect(deleteKey, &QAction::triggered, this, &LogWindow::deleteRun);
    connect(undoKey, &QAction::triggered, this, &LogWindow::undoDelete);
    connect(m_delete, &QPushButton::clicked, this, &LogWindow::deleteRun);
    connect(m_undo, &QPushButton::clicked, this, &LogWindow::undoDelete);
    connect(exportButton, &QPushButton::clicked, this, &LogWindow::exportRuns);
    connect(importButton, &QPushButton::clicked, this, &LogWindow::importRuns);
    connect(m_span, &QComboBox::currentIndexChanged, this, &LogWindow::refresh);
    connect(m_from, &QDateEdit::dateChanged, this, &LogWindow::refresh);
    connect(m_to, &QDateEdit::dateChanged, this, &LogWindow::refresh);
    connect(m_model, &RunsModel::noteEdited, this, [this](const QString &id, const QString &note) {
        for (Run &run : m_all)
            if (run.id == id)
                run.note = note;
        emit noteEdited(id, note);
    });
    refresh();
}

void LogWindow::setClock(std::function<QDateTime()> now) {
    m_now = std::move(now);
    refresh();
}

void LogWindow::setRuns(const QList<Run> &runs) {
    m_all = runs;
    scheduleRefresh();
}

// Changes that come together (a run recorded, the list read again) are shown together, once
// the handler that made them has returned: a Calculate does not wait for the figures.
void LogWindow::scheduleRefresh() {
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QTimer::singleShot(0, this, [this] {
        if (m_refreshScheduled)
            refresh();
    });
}

void LogWindow::addRun(const Run &run, bool replaces) {
    // A run replaced is one recorded a moment ago: look from the end. A new run is not looked
    // for among a season of runs.
    const auto same = replaces ? std::find_if(m_all.rbegin(), m_all.rend(),
                                              [&](const Run &r) { return r.id == run.id; })
                               : m_all.rend();
    if (same != m_all.rend())
        *same = run;
    else
        m_all.append(run);
    scheduleRefresh();
}

void LogWindow::setStatus(const QString &message) {
    m_status->setText(message);
    m_status->setVisible(!message.isEmpty());
}

void LogWindow::showMessage(const QString &message) {
    m_message->setText(message);
}

void LogWindow::refresh() {
    m_refreshScheduled = false;
    const Span span = Span(m_span->currentIndex());
    m_from->setEnabled(span == Span::Dates);
    m_to->setEnabled(span == Span::Dates);
    QList<Run> picked = runsIn(m_all, span, m_now(), m_from->date(), m_to->date());
    const QString selected = m_table->currentIndex().isValid()
                                 ? m_model->runAt(m_table->currentIndex().row()).id
                                 : QString();
    const std::optional<Summary> summary = summaryOf(picked);
    m_summary->setText(describeSummary(summary));
    m_rates->setRates(successRates(picked));
    m_chart->setPoints(totalsOverTime(picked));
    std::stable_sort(picked.begin(), picked.end(),
                     [](const Run &a, const Run &b) { return a.scoredAt > b.scoredAt; });
    m_model->setRuns(std::move(picked));
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_model->runAt(row).id == selected)
            m_table->setCurrentIndex(m_model->index(row, RunsModel::Time));
    m_delete->setEnabled(m_model->rowCount() > 0);
    emit refreshed();
}

void LogWindow::deleteRun() {
    const QModelIndex current = m_table->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    if (row >= m_model->rowCount())
        return;
    const Run run = m_model->runAt(row);
    m_all.removeIf([&](const Run &r) { return r.id == run.id; });
    m_deleted.append(run);
    m_undo->setEnabled(true);
    emit runDeleted(run.id);
    refresh();
    if (m_model->rowCount() > 0)
        m_table->setCurrentIndex(
            m_model->index(std::min(row, m_model->rowCount() - 1), RunsModel::Time));
    showMessage(QStringLiteral("The run of %1 with %2 points was deleted.")
                    .arg(run.scoredAt.toLocalTime().toString(QStringLiteral("d MMM, hh:mm")))
                    .arg(run.total()));
}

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

void LogWindow::exportRuns() {
    const QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export the practice log"), QStringLiteral("practice-log.csv"),
        QStringLiteral("Comma-separated values (*.csv)"));
    if (!file.isEmpty()) {
        showMessage(QStringLiteral("Exporting to %1...").arg(file));
        emit exportRequested(file);
    }
}

void LogWindow::importRuns() {
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Import runs"), QString(),
        QStringLiteral("Comma-separated values (*.csv);;All files (*)"));
    if (!file.isEmpty()) {
        showMessage(QStringLiteral("Importing %1...").arg(file));
        emit importRequested(file);
    }
}

} // namespace practice
