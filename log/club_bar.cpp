// The club's part of the log window.
#include "log/club_bar.h"

#include "log/choice_box.h"
#include "log/team_pick.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSysInfo>
#include <QVBoxLayout>

namespace practice {

namespace {

const QString TableKey = QStringLiteral("club/table");

QString allTables() {
    return QStringLiteral("All tables");
}

} // namespace

QString savedTableName() {
    const QString name = savedName(TableKey);
    return (name.isEmpty() ? QSysInfo::machineHostName() : name).left(TeamLongest);
}

void saveTableName(const QString &name) {
    saveName(TableKey, name);
}

ClubBar::ClubBar(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("club"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("clubStatus"));
    m_status->setWordWrap(true);
    m_table = new QLineEdit(savedTableName(), this);
    m_table->setObjectName(QStringLiteral("tableName"));
    m_table->setMaxLength(int(TeamLongest));
    m_tables = new ChoiceBox(this);
    m_tables->setObjectName(QStringLiteral("tableFilter"));
    offerNames(m_tables, {}, allTables());

    auto *tableLabel = new QLabel(QStringLiteral("T&his table:"), this);
    tableLabel->setBuddy(m_table);
    auto *pickLabel = new QLabel(QStringLiteral("Sho&w runs of:"), this);
    pickLabel->setBuddy(m_tables);
    auto *names = new QHBoxLayout;
    names->addWidget(tableLabel);
    names->addWidget(m_table);
    names->addWidget(pickLabel);
    names->addWidget(m_tables);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_status);
    layout->addLayout(names);

    connect(m_table, &QLineEdit::editingFinished, this,
            [this] { saveTableName(m_table->text().trimmed()); });
    connect(m_tables, &QComboBox::currentIndexChanged, this, &ClubBar::pickChanged);
}

void ClubBar::setRuns(const QList<Run> &runs) {
    QSet<QString> tables;
    for (const Run &run : runs)
        if (!run.table.isEmpty())
            tables.insert(run.table);
    offerNames(m_tables, tables.values(), allTables());
}

void ClubBar::setStatus(const QString &status) {
    m_status->setText(status);
}

bool ClubBar::keeps(const Run &run) const {
    return m_tables->currentIndex() <= 0 || run.table == m_tables->currentText();
}

QString ClubBar::tableName() const {
    return m_table->text().trimmed();
}

QString ClubBar::teamName() const {
    return m_teams ? m_teams->teamName() : QString();
}

} // namespace practice
