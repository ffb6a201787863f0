// The team part of the log window.
#include "log/team_pick.h"

#include "log/choice_box.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSettings>

namespace practice {

namespace {

// Each call builds a fresh QSettings on the user's native store, so savedName and saveName read
// and write the same values without sharing an object.
QSettings settings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                     QStringLiteral("orvex-companion"), QStringLiteral("orvex-companion"));
}

// The settings key under which the scoring team's name is kept between starts.
const QString TeamKey = QStringLiteral("log/team");

// The first entry of the filter box: index 0 means every team, which is why shownTeam and keeps
// test the index, not this text.
QString allTeams() {
    return QStringLiteral("All teams");
}

} // namespace

// Cut on reading as well as on saving, so a stored value longer than TeamLongest comes back at
// that length.
QString savedName(const QString &key) {
    return settings().value(key).toString().left(TeamLongest);
}

void saveName(const QString &key, const QString &name) {
    settings().setValue(key, name.left(TeamLongest));
}

// Example: box showing "Zeta" picked, names {"b", "A"}, so items are [all, "A", "b", "Zeta"]. A
// picked name missing from `names` is appended after the sorted ones, so it stays offered and
// picked.
void offerNames(QComboBox *box, QStringList names, const QString &all) {
    names.sort(Qt::CaseInsensitive);
    // Index 0 is `all` and -1 is an empty box: in both cases nothing is picked.
    const QString picked = box->currentIndex() > 0 ? box->currentText() : QString();
    if (!picked.isEmpty() && !names.contains(picked))
        names.append(picked);
    QStringList items{all};
    items += names;
    QStringList held;
    for (int k = 0; k < box->count(); ++k)
        held << box->itemText(k);
    // Same items in the same order: the box is left alone, keeping its pick and emitting nothing.
    if (held == items)
        return;
    // Clearing and refilling would emit currentIndexChanged; blocked, a rebuild never reaches
    // pickChanged, since the pick is put back below.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(picked.isEmpty() ? 0 : int(items.indexOf(picked)));
}

TeamPick::TeamPick(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("teams"));
    m_scoring = new QComboBox(this);
    m_scoring->setObjectName(QStringLiteral("teamName"));
    // Editable with NoInsert: typing a new team does not add it to the list; only offer does.
    m_scoring->setEditable(true);
    m_scoring->setInsertPolicy(QComboBox::NoInsert);
    m_scoring->lineEdit()->setMaxLength(int(TeamLongest));
    m_scoring->setEditText(savedName(TeamKey));
    m_scoring->setMinimumContentsLength(12);
    m_scoring->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_shown = new ChoiceBox(this);
    m_shown->setObjectName(QStringLiteral("teamFilter"));
    m_shown->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // With no teams yet, the filter holds only the all-teams entry, picked.
    offerNames(m_shown, {}, allTeams());

    auto *scoringLabel = new QLabel(QStringLiteral("Te&am scoring:"), this);
    scoringLabel->setBuddy(m_scoring);
    auto *shownLabel = new QLabel(QStringLiteral("Show runs o&f:"), this);
    shownLabel->setBuddy(m_shown);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scoringLabel);
    layout->addWidget(m_scoring, 1);
    layout->addWidget(shownLabel);
    layout->addWidget(m_shown);
    setTabOrder(m_scoring, m_shown);

    // The team is kept for the next start once the user has typed or picked it.
    const auto keep = [this] { saveName(TeamKey, teamName()); };
    // editingFinished comes on Return or on losing focus, textActivated on choosing from the list;
    // either saves the trimmed, cut name.
    connect(m_scoring->lineEdit(), &QLineEdit::editingFinished, this, keep);
    connect(m_scoring, &QComboBox::textActivated, this, keep);
    connect(m_shown, &QComboBox::currentIndexChanged, this, &TeamPick::pickChanged);
}

// Empty team names are skipped and the set drops exact duplicates, but "Alpha" and "alpha" both
// stay. The list offered is replaced by these teams.
void TeamPick::setRuns(const QList<Run> &runs) {
    QSet<QString> teams;
    for (const Run &run : runs)
        if (!run.team.isEmpty())
            teams.insert(run.team);
    offer(teams.values());
}

void TeamPick::addTeam(const QString &team) {
    // Skips an empty name and one already offered with exact case; otherwise offer sorts the copy
    // and refills both boxes.
    if (team.isEmpty() || m_teams.contains(team))
        return;
    QStringList teams = m_teams;
    teams.append(team);
    offer(teams);
}

// The teams in both boxes; the one scoring keeps its text, as typed.
void TeamPick::offer(QStringList teams) {
    teams.sort(Qt::CaseInsensitive);
    // m_teams is kept sorted the same way, so an unchanged set of teams costs no rebuild.
    if (teams == m_teams)
        return;
    m_teams = teams;
    offerNames(m_shown, teams, allTeams());
    // clear() empties the edit text too: the typed text is saved first and put back, with no item
    // selected, so picking a list entry is still the user's choice.
    const QString typed = m_scoring->currentText();
    const QSignalBlocker quiet(m_scoring);
    m_scoring->clear();
    m_scoring->addItems(teams);
    m_scoring->setCurrentIndex(-1);
    m_scoring->setEditText(typed);
}

QStringList TeamPick::teams() const {
    return m_teams;
}

QString TeamPick::teamName() const {
    // Example: "  Alpha  " gives "Alpha"; the result is never longer than TeamLongest.
    return m_scoring->currentText().trimmed().left(TeamLongest);
}

QString TeamPick::shownTeam() const {
    return m_shown->currentIndex() > 0 ? m_shown->currentText() : QString();
}

bool TeamPick::keeps(const Run &run) const {
    // With every team shown, all runs pass; otherwise only exact matches, so runs with no team
    // appear only under every team.
    return m_shown->currentIndex() <= 0 || run.team == m_shown->currentText();
}

} // namespace practice
