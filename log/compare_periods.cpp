// Two periods side by side.
#include "log/compare_periods.h"

#include "log/progress.h"
#include "log/report.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace practice {

// Keeps its own copy of the runs given, so every comparison is worked out from the list as it
// stood when the dialog opened. After that, the four date edits are its only input.
ComparePeriods::ComparePeriods(const QList<Run> &runs, QDate today, QWidget *parent)
    : QDialog(parent)
    , m_runs(runs) {
    setObjectName(QStringLiteral("comparePeriodsDialog"));
    setWindowTitle(QStringLiteral("Two periods side by side"));
    // ISO days of the week run from 1 for Monday to 7 for Sunday, so this steps back to the Monday
    // of today's week. On a Thursday (4) it goes back 3 days, on a Sunday (7) back 6, and on a
    // Monday not at all.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    // Each date edit is made with its date already set and only then connected, so no dateChanged
    // reaches showComparison before m_table exists. After that, every change of any of the four
    // dates redraws the table.
    const auto dateEdit = [this](QDate date, const char *name, const QString &said) {
        auto *edit = new QDateEdit(date, this);
        edit->setObjectName(QLatin1String(name));
        edit->setCalendarPopup(true);
        edit->setAccessibleName(said);
        connect(edit, &QDateEdit::dateChanged, this, &ComparePeriods::showComparison);
        return edit;
    };
    // By default last week, Monday to Sunday, is set against this week so far: if today is
    // Wednesday the 10th, the first period is the 1st to the 7th and the second the 8th to the
    // 10th.
    m_firstFrom = dateEdit(monday.addDays(-7), "firstFrom", QStringLiteral("First period from"));
    m_firstTo = dateEdit(monday.addDays(-1), "firstTo", QStringLiteral("First period to"));
    m_secondFrom = dateEdit(monday, "secondFrom", QStringLiteral("Second period from"));
    m_secondTo = dateEdit(today, "secondTo", QStringLiteral("Second period to"));

    m_table = new QTableWidget(0, 4, this);
    m_table->setObjectName(QStringLiteral("comparison"));
    m_table->setAccessibleName(QStringLiteral("The two periods: each figure, its change"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Figure"), QStringLiteral("First period"),
                                        QStringLiteral("Second period"), QStringLiteral("Change")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab moves on to the Close button instead of from cell to cell.
    m_table->setTabKeyNavigation(false);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 4; ++c)
        m_table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    auto *firstLabel = new QLabel(QStringLiteral("&First period:"), this);
    // Alt+F and Alt+S put the focus on the first date of each period.
    firstLabel->setBuddy(m_firstFrom);
    auto *secondLabel = new QLabel(QStringLiteral("&Second period:"), this);
    secondLabel->setBuddy(m_secondFrom);
    auto *periods = new QGridLayout;
    periods->addWidget(firstLabel, 0, 0);
    periods->addWidget(m_firstFrom, 0, 1);
    periods->addWidget(new QLabel(QStringLiteral("to"), this), 0, 2);
    periods->addWidget(m_firstTo, 0, 3);
    periods->addWidget(secondLabel, 1, 0);
    periods->addWidget(m_secondFrom, 1, 1);
    periods->addWidget(new QLabel(QStringLiteral("to"), this), 1, 2);
    periods->addWidget(m_secondTo, 1, 3);
    periods->setColumnStretch(4, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(periods);
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(560, 640);
    // Fills the table once for the default periods; after this it is filled again on each date
    // change.
    showComparison();
}

// Rebuilds every row from scratch: setRowCount trims or grows the table to the rows of this
// comparison, and setItem replaces, and deletes, any item left in a cell from the last one.
void ComparePeriods::showComparison() {
    const Comparison comparison =
        compare(runsChosen(m_runs, {{}, m_firstFrom->date(), m_firstTo->date()}),
                runsChosen(m_runs, {{}, m_secondFrom->date(), m_secondTo->date()}));
    const QList<QStringList> rows = comparisonRows(comparison);
    m_table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            auto *item = new QTableWidgetItem(rows[r][c]);
            // The figure's name stays left-aligned; the two periods and the change are numbers,
            // right-aligned so that their digits line up.
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(r, c, item);
        }
    // The whole comparison in one reading, for a screen reader's user who asks for it.
    m_table->setAccessibleDescription(comparison.first.runs > 0 && comparison.second.runs > 0
                                          ? describeComparison(comparison)
                                          : QString());
}

} // namespace practice
