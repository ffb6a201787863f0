// One run in detail.
#include "log/run_details.h"

#include "calculator/ball_rack.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace practice {

namespace {

QString yesNo(bool value) {
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// Captions are trimmed before use, so any padding in the caption texts does not show in the
// details.
QString caption(const char *text) {
    return QString::fromUtf8(text).trimmed();
}

// Stored UTC times are shown in local time, with seconds and a short weekday.
QString localTime(const QDateTime &t) {
    return QLocale().toString(t.toLocalTime(), QStringLiteral("ddd d MMM yyyy, HH:mm:ss"));
}

} // namespace

// Builds the text the dialog shows. It starts with a line for the time and total, then optional
// team and note lines and a match line, then the sheet field by field, then each mission's points
// and the total. Blank lines separate the three parts.
QStringList detailsOf(const Run &run) {
    const ScoreSheet &s = run.sheet;
    QStringList lines;
    lines << QStringLiteral("Scored %1: %2 points.").arg(localTime(run.scoredAt)).arg(run.total());
    if (!run.team.isEmpty())
        lines << QStringLiteral("Team: %1.").arg(run.team);
    if (run.match)
        lines << QStringLiteral("It followed the match whose count started %1; its clock %2 0:00.")
                     .arg(localTime(run.match->countStartedAt),
                          run.match->reachedZero ? QStringLiteral("reached")
                                                 : QStringLiteral("did not reach"));
    else
        lines << QStringLiteral("No match was timed in the 15 minutes before it.");
    if (!run.note.isEmpty())
        lines << QStringLiteral("Note: %1").arg(run.note);
    lines << QString() << QStringLiteral("The sheet:");
    // For a pair of options the first one set wins, and with neither set the None caption is
    // shown. If both are set, only the first appears.
    const auto option = [&](const char *first, bool a, const char *second, bool b) {
        return a ? caption(first) : b ? caption(second) : caption(captions::None);
    };
    lines << QStringLiteral("Chair: %1.")
                 .arg(option(captions::ChairInBase, s.chairInBase, captions::ChairUnderTable,
                             s.chairUnderTable));
    lines << QStringLiteral("%1: %2.").arg(caption(captions::DogInBase), yesNo(s.dogInBase));
    lines << QStringLiteral("%1: %2.").arg(caption(captions::PinsDown), s.pinsDown);
    lines << QStringLiteral("Beam position: %1 of 0 to 48.").arg(s.beamIndex);
    lines << QStringLiteral("Weight: %1.")
                 .arg(option(captions::WeightBetweenMarks, s.weightBetweenMarks,
                             captions::WeightHigherThanMarks, s.weightHigherThanMarks));
    lines << QStringLiteral("%1: %2.").arg(caption(captions::BurnersBlack), yesNo(s.burnersBlack));
    lines << QStringLiteral("%1: %2.").arg(caption(captions::FlagsUp), s.flagsUp);
    lines << QStringLiteral("%1: %2.").arg(caption(captions::GreenBottleInBase),
                                           yesNo(s.greenBottleInBase));
    lines << QStringLiteral("Platform: %1.")
                 .arg(option(captions::TiltedPlatformOnly, s.tiltedPlatformOnly,
                             captions::BalancedPlatformOnly, s.balancedPlatformOnly));
    lines << QStringLiteral("%1: %2.").arg(caption(captions::BlueSquares), s.blueSquares);
    lines << QStringLiteral("%1: %2.").arg(caption(captions::OrangeSquares), s.orangeSquares);
    lines << QStringLiteral("%1: %2.").arg(caption(captions::PlantsBaseOnWhite),
                                           yesNo(s.plantsBaseOnWhite));
    lines << QStringLiteral("%1: %2.").arg(caption(captions::PointersParallel),
                                           yesNo(s.pointersParallel));
    lines << QStringLiteral("%1: %2.").arg(caption(captions::LoopsInBase), s.loopsInBase);
    // The centre colour is masked with 3 to stay within the four names.
    lines << QStringLiteral("Balls: %1 on the L rack, %2 on the R rack, the centre ball %3; the L "
                            "side %4.")
                 .arg(s.leftBallCount)
                 .arg(s.rightBallCount)
                 .arg(QLatin1String(rack::ColourNames[s.centreBallColour & 3]),
                      s.leftSideBlue ? QStringLiteral("blue") : QStringLiteral("red"));
    lines << QString() << QStringLiteral("Points by mission:");
    for (int m = 0; m < MissionCount; ++m)
        lines << QStringLiteral("%1: %2.")
                     .arg(QLatin1String(MissionNames[m]))
                     .arg(run.points.points[m]);
    lines << QStringLiteral("Total: %1.").arg(run.total());
    return lines;
}

// Shows the run's details read-only, with an editable team box and a button that loads the sheet
// into the calculator. A team change is reported through teamEdited when the dialog finishes,
// however it is closed.
RunDetails::RunDetails(const Run &run, const QStringList &teams, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("runDetails"));
    setWindowTitle(QStringLiteral("Run of %1").arg(localTime(run.scoredAt)));
    auto *text = new QPlainTextEdit(detailsOf(run).join(u'\n'), this);
    text->setObjectName(QStringLiteral("details"));
    text->setAccessibleName(QStringLiteral("The run's sheet and points"));
    text->setReadOnly(true);
    // The text can be selected and copied but not edited.
    text->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    auto *team = new QComboBox(this);
    team->setObjectName(QStringLiteral("runTeam"));
    team->setEditable(true);
    // NoInsert keeps typed names out of the list; the typed text is still read when the dialog
    // finishes.
    team->setInsertPolicy(QComboBox::NoInsert);
    team->addItems(teams);
    team->lineEdit()->setMaxLength(int(TeamLongest));
    // Clearing the index first keeps the box from showing the first listed team. The run's own
    // team, even one not in the list, is then set as the edit text.
    team->setCurrentIndex(-1);
    team->setEditText(run.team);
    auto *teamLabel = new QLabel(QStringLiteral("&Team:"), this);
    teamLabel->setBuddy(team);
    auto *teamRow = new QHBoxLayout;
    teamRow->addWidget(teamLabel);
    teamRow->addWidget(team, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *load = buttons->addButton(QStringLiteral("&Load into the calculator"),
                                           QDialogButtonBox::ActionRole);
    load->setObjectName(QStringLiteral("loadIntoCalculator"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(teamRow);
    layout->addWidget(buttons);
    resize(520, 560);
    const ScoreSheet sheet = run.sheet;
    // The sheet is copied into the handler, so the emitted sheet does not depend on the run passed
    // in. After emitting, accept closes the dialog, which also triggers the team check below.
    connect(load, &QPushButton::clicked, this, [this, sheet] {
        emit loadRequested(sheet);
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // However the dialog is left, the team typed or picked is the run's.
    connect(this, &QDialog::finished, this, [this, team, was = run.team] {
        // The text is trimmed and cut to TeamLongest, then compared with the team the run had when
        // the dialog opened. Nothing is emitted if it is unchanged; clearing the box emits an
        // empty name.
        const QString now = team->currentText().trimmed().left(TeamLongest);
        if (now != was)
            emit teamEdited(now);
    });
}

} // namespace practice
