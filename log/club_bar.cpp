// The club's part of the log window.
#include "log/club_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSettings>
#include <QSysInfo>
#include <QVBoxLayout>
#include <algorithm>

namespace practice {

namespace {

QSettings settings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                     QStringLiteral("orvex-companion"), QStringLiteral("orvex-companion"));
}

} // namespace

QString savedTableName() {
    const QString name = settings().value(QStringLiteral("club/table")).toString();
    return (name.isEmpty() ? QSysInfo::machineHostName() : name).left(TeamLongest);
}

void saveTableName(const QString &name) {
    settings().setValue(QStringLiteral("club/table"), name.left(TeamLongest));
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
    m_team = new QLineEdit(this);
    m_team->setObjectName(QStringLiteral("teamName"));
    m_team->setMaxLength(int(TeamLongest));
    m_tables = new QComboBox(this);
    m_tables->setObjectName(QStringLiteral("tableFilter"));
    m_teams = new QComboBox(this);
    m_teams->setObjectName(QStringLiteral("teamFilter"));
    offer(m_tables, {}, QStringLiteral("All tables"));
    offer(m_teams, {}, QStringLiteral("All teams"));

    auto *tableLabel = new QLabel(QStringLiteral("T&his table:"), this);
    tableLabel->setBuddy(m_table);
    auto *teamLabel = new QLabel(QStringLiteral("Te&am scoring:"), this);
    teamLabel->setBuddy(m_team);
    auto *pickLabel = new QLabel(QStringLiteral("Sho&w runs of:"), this);
    pickLabel->setBuddy(m_tables);
    auto *names = new QHBoxLayout;
    names->addWidget(tableLabel);
    names->addWidget(m_table);
    names->addWidget(teamLabel);
    names->addWidget(m_team);
    names->addWidget(pickLabel);
    names->addWidget(m_tables);
    names->addWidget(m_teams);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_status);
    layout->addLayout(names);

    connect(m_table, &QLineEdit::editingFinished, this,
            [this] { saveTableName(m_table->text().trimmed()); });
    connect(m_tables, &QComboBox::currentIndexChanged, this, &ClubBar::pickChanged);
    connect(m_teams, &QComboBox::currentIndexChanged, this, &ClubBar::pickChanged);
}

// The first item picks everything; the others are the names held, sorted, the one picked kept.
void ClubBar::offer(QComboBox *box, QStringList names, const QString &all) {
    names.sort(Qt::CaseInsensitive);
    const QString picked = box->currentIndex() > 0 ? box->currentText() : QString();
    if (!picked.isEmpty() && !names.contains(picked))
        names.append(picked);
    QStringList items{all};
    items += names;
    QStringList held;
    for (int k = 0; k < box->count(); ++k)
        held << box->itemText(k);
    if (held == items)
        return;
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(picked.isEmpty() ? 0 : int(items.indexOf(picked)));
}

void ClubBar::setRuns(const QList<Run> &runs) {
    QSet<QString> tables, teams;
    for (const Run &run : runs) {
        if (!run.table.isEmpty())
            tables.insert(run.table);
        if (!run.team.isEmpty())
            teams.insert(run.team);
    }
    offer(m_tables, tables.values(), QStringLiteral("All tables"));
    offer(m_teams, teams.values(), QStringLiteral("All teams"));
}

void ClubBar::setStatus(const QString &status) {
    m_status->setText(status);
}

bool ClubBar::keeps(const Run &run) const {
    return (m_tables->currentIndex() <= 0 || run.table == m_tables->currentText()) &&
           (m_teams->currentIndex() <= 0 || run.team == m_teams->currentText());
}

QString ClubBar::tableName() const {
    return m_table->text().trimmed();
}

QString ClubBar::teamName() const {
    return m_team->text().trimmed();
}

} // namespace practice
