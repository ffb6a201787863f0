// Small clip-art drawings of the mission models, one per mission, shown next
// to the mission's inputs in the calculator.

#include "artwork.h"
#include "painting.h"

#include <array>
#include <utility>

namespace artwork {
namespace {

// Colours only the mission drawings use.
const QColor kBrick{0xe0, 0x8a, 0x2e};
const QColor kTan{0xd9, 0xa4, 0x5b};
const QColor kDarkBrown{0x6e, 0x44, 0x20};
const QColor kLeafGreen{0x3a, 0x9a, 0x3a};
const QColor kPink{0xc0, 0x5c, 0xd0};
const QColor kLightBlue{0x6e, 0x9c, 0xea};

// A toy brick: the body with its studs on top.
void drawBrick(QPainter &p, const QRectF &body, const QColor &colour, int studs) {
    // Studs are centred in equal slices of the body's width. A body 60 wide with 10 studs has
    // slices of 6, so the first stud starts at 5 + 3 − 2.25 = 5.75. With zero studs the loop never
    // runs and nothing is divided.
    constexpr qreal kStudWidth = 4.5;
    constexpr qreal kStudHeight = 2.5;
    for (int i = 0; i < studs; ++i) {
        const qreal x = body.left() + (i + 0.5) * body.width() / studs - kStudWidth / 2;
        // Each stud reaches 1 px down into the body and is drawn first, so the body drawn after it
        // covers the seam.
        drawOutlined(p, rectPath(QRectF(x, body.top() - kStudHeight, kStudWidth, kStudHeight + 1)),
                     colour);
    }
    drawOutlined(p, rectPath(body), colour);
}

// A curve drawn as a thick coloured line with an ink outline.
void drawTube(QPainter &p, const QPainterPath &centreLine, qreal width, const QColor &colour) {
    drawOutlined(p, strokedPath(centreLine, width), colour);
}

// One quadratic segment from `from` to `to`, bent toward `control`, used as the centre line of
// tubes.
QPainterPath quadCurve(const QPointF &from, const QPointF &control, const QPointF &to) {
    QPainterPath path(from);
    path.quadTo(control, to);
    return path;
}

void paintBrickChair(QPainter &p) {
    // Later bricks overlap earlier ones, so the order sets which edges show: the tall brick at x
    // 14 to 23 is drawn last and covers the left end of the brick at x 22.
    drawBrick(p, QRectF(5, 39, 60, 4), palette::grey, 10);
    drawBrick(p, QRectF(47, 27, 9, 12), kBrick, 0);
    drawBrick(p, QRectF(22, 20, 34, 7), kBrick.lighter(110), 3);
    drawBrick(p, QRectF(14, 6, 9, 33), kBrick, 1);
}

void paintRoundTable(QPainter &p) {
    // Base disc first, then the upright from y 20 to 60 centred on the discs' x of 31.5, then the
    // top, which covers the upright's upper end.
    drawDisc(p, QPointF(31.5, 60), 20, 5, 3, palette::brown, kDarkBrown);
    drawOutlined(p, rectPath(QRectF(27, 20, 9, 40)), palette::brown);
    drawDisc(p, QPointF(31.5, 15), 29, 10, 4, palette::lightGrey, palette::grey);
}

void paintDogOnCart(QPainter &p) {
    drawOutlined(p, rectPath(QRectF(8, 46, 64, 12), 3), palette::blue);
    for (const qreal x : {20.0, 60.0})
        drawWheel(p, QPointF(x, 61), 7);

    drawTube(p, quadCurve(QPointF(25, 31), QPointF(15, 31), QPointF(16, 20)), 3, kTan);
    for (const qreal x : {26.0, 33.0, 44.0, 51.0})
        drawOutlined(p, rectPath(QRectF(x, 35, 5, 12), 1.5), kTan);
    drawOutlined(p, ellipsePath(QPointF(40, 33), 17, 8), kTan);
    drawOutlined(p, ellipsePath(QPointF(55, 26), 5, 7), kTan);
    drawOutlined(p, ellipsePath(QPointF(58, 19), 8, 7.5), kTan);
    drawOutlined(p, ellipsePath(QPointF(65, 22.5), 6, 4), kTan);

    p.setPen(Qt::NoPen);
    p.setBrush(kDarkBrown);
    p.drawEllipse(QPointF(36, 30), 4.5, 3);
    p.setBrush(palette::ink);
    p.drawEllipse(QPointF(70.5, 21.5), 2, 1.8);
    p.drawEllipse(QPointF(60, 17), 1.4, 1.4);
    // The last ellipse is drawn in a frame turned 15 degrees about (53, 19); save and restore keep
    // that turn from reaching later drawing.
    p.save();
    p.translate(53, 19);
    p.rotate(15);
    drawOutlined(p, ellipsePath(QPointF(0, 0), 3.5, 7), kDarkBrown);
    p.restore();
}

// The outline is mirror-symmetric about the base's x: the right half repeats the left with its x
// offsets negated, starting and ending 4 px to either side of the base.
QPainterPath bowlingPinPath(const QPointF &base) {
    const qreal x = base.x();
    const qreal y = base.y();
    QPainterPath pin(QPointF(x - 4, y));
    pin.cubicTo(x - 7.5, y - 6, x - 7.5, y - 13, x - 3, y - 19);
    pin.cubicTo(x - 2, y - 21, x - 5, y - 24, x - 4.2, y - 26);
    pin.cubicTo(x - 3.5, y - 31.5, x + 3.5, y - 31.5, x + 4.2, y - 26);
    pin.cubicTo(x + 5, y - 24, x + 2, y - 21, x + 3, y - 19);
    pin.cubicTo(x + 7.5, y - 13, x + 7.5, y - 6, x + 4, y);
    pin.closeSubpath();
    return pin;
}

void drawBowlingPin(QPainter &p, const QPointF &base) {
    const QPainterPath pin = bowlingPinPath(base);
    drawOutlined(p, pin, palette::white);
    p.save();
    // Clipping to the pin cuts the 16 px stripes at its outline. The stripes sit 17.5 and 20.5
    // above the base, around the narrowing between 19 and 21. Restore drops the clip.
    p.setClipPath(pin);
    p.setPen(QPen(palette::red, 1.5));
    for (const qreal dy : {-20.5, -17.5})
        p.drawLine(QPointF(base.x() - 8, base.y() + dy), QPointF(base.x() + 8, base.y() + dy));
    p.restore();
}

void paintBowling(QPainter &p) {
    // Back row first so nearer pins overlap the ones behind.
    const std::array<QPointF, 6> pins{QPointF(36, 36), QPointF(50, 36), QPointF(64, 36),
                                      QPointF(43, 47), QPointF(57, 47), QPointF(50, 58)};
    for (const QPointF &pin : pins)
        drawBowlingPin(p, pin);
    drawBall(p, QPointF(18, 60), 11, palette::ballYellow, kInkWidth);
}

void paintCrankMachine(QPainter &p) {
    for (const qreal x : {14.0, 54.0})
        drawOutlined(p, rectPath(QRectF(x, 80, 10, 5)), palette::slate);
    drawOutlined(p, rectPath(QRectF(10, 48, 58, 34), 3), palette::grey);
    drawOutlined(p, rectPath(QRectF(16, 55, 30, 20), 2), palette::lightGrey);
    drawOutlined(p, rectPath(QRectF(35, 22, 8, 27)), palette::darkGrey);

    const QPointF hub(39, 24);
    // Both arms are drawn from the hub before the hub disc, which then hides where they meet.
    drawOutlined(p, thickLine(hub, QPointF(10, 12), 7), palette::red);
    drawOutlined(p, thickLine(hub, QPointF(70, 16), 7), palette::red);
    drawOutlined(p, ellipsePath(hub, 5, 5), palette::slate);

    const QPointF crank(68, 63);
    const QPointF knob(82, 75);
    // The crank disc, then the handle from its centre to the knob, then the centre cap and the
    // knob over the handle's ends.
    drawOutlined(p, ellipsePath(crank, 10, 10), palette::yellow);
    drawOutlined(p, thickLine(crank, knob, 4), palette::darkGrey);
    drawOutlined(p, ellipsePath(crank, 2.5, 2.5), palette::slate);
    drawOutlined(p, ellipsePath(knob, 4, 4), palette::red);
}

void paintTrackModel(QPainter &p) {
    // Sleepers at x = 8, 20, … 104, nine of them, 12 apart; the rail drawn next at y 68 to 73 sits
    // right on their tops at 73.
    for (qreal x = 8; x < 112; x += 12)
        drawOutlined(p, rectPath(QRectF(x, 73, 7, 5)), palette::brown);
    drawOutlined(p, rectPath(QRectF(3, 68, 113, 5), 1), palette::darkGrey);

    // Three plates standing upright at the end of the track, seen at an angle.
    for (const qreal x : {77.0, 89.0, 101.0}) {
        // Each plate is a parallelogram 10 wide whose right edge is raised 7, which gives the
        // slant.
        drawOutlined(
            p,
            polygonPath({QPointF(x, 68), QPointF(x, 33), QPointF(x + 10, 26), QPointF(x + 10, 61)}),
            palette::slate);
    }

    drawOutlined(p, rectPath(QRectF(19, 33, 18, 12), 2), palette::lightGrey);
    drawOutlined(p, rectPath(QRectF(56, 47, 14, 5)), palette::darkGrey);
    // The body is drawn over the box above it and the part at x 56 to 70, and the wheels come
    // last, over the body's bottom edge at y 60.
    drawOutlined(p, rectPath(QRectF(12, 43, 46, 17), 3), palette::green);
    for (const qreal x : {22.0, 48.0})
        drawWheel(p, QPointF(x, 62), 6);
}

void paintStove(QPainter &p) {
    for (const qreal x : {10.0, 54.0})
        drawOutlined(p, rectPath(QRectF(x, 75, 6, 3)), palette::slate);
    drawOutlined(p, rectPath(QRectF(8, 22, 54, 54)), palette::lightGrey);
    drawOutlined(p, polygonPath({QPointF(14, 8), QPointF(56, 8), QPointF(62, 22), QPointF(8, 22)}),
                 palette::grey);

    struct Burner {
        QPointF centre;
        qreal rx;
        qreal ry;
        bool on;
    };
    const std::array<Burner, 4> burners{
        Burner{{25, 11.5}, 6, 2.3, false}, Burner{{45, 11.5}, 6, 2.3, true},
        Burner{{22, 17.5}, 7.5, 3, true}, Burner{{48, 17.5}, 7.5, 3, false}};
    for (const Burner &burner : burners) {
        drawOutlined(p, ellipsePath(burner.centre, burner.rx, burner.ry), palette::slate, 1.0);
        if (burner.on) {
            p.setPen(QPen(palette::red, 1.2));
            p.setBrush(Qt::NoBrush);
            // The ring takes 60 % of the burner's width and 55 % of its height, e.g. 3.6 × 1.27
            // for a back burner.
            p.drawEllipse(burner.centre, burner.rx * 0.6, burner.ry * 0.55);
        }
    }

    drawOutlined(p, rectPath(QRectF(8, 22, 54, 8)), palette::grey);
    for (const qreal x : {17.0, 29.0, 41.0, 53.0})
        drawOutlined(p, ellipsePath(QPointF(x, 26), 2.5, 2.5), palette::slate, 1.0);
    drawOutlined(p, rectPath(QRectF(14, 34, 42, 37), 2), palette::lightGrey.darker(108));
    drawOutlined(p, rectPath(QRectF(19, 44, 32, 21), 2), palette::slate);
    drawOutlined(p, rectPath(QRectF(20, 37.5, 30, 3), 1.5), palette::darkGrey, 1.0);
}

void paintFlagAndPanel(QPainter &p) {
    drawOutlined(p, rectPath(QRectF(6, 50, 20, 5), 1), palette::slate);
    drawOutlined(p, rectPath(QRectF(14, 4, 3.5, 47)), palette::darkGrey);
    // The lower edge is the upper one shifted 16 down and traced backwards, so the flag keeps an
    // even height along its wave.
    QPainterPath flag(QPointF(17.5, 6));
    flag.cubicTo(25, 2, 31, 11, 38, 7);
    flag.lineTo(38, 23);
    flag.cubicTo(31, 27, 25, 18, 17.5, 22);
    flag.closeSubpath();
    drawOutlined(p, flag, palette::red);

    for (const qreal x : {46.0, 66.0})
        drawOutlined(p, rectPath(QRectF(x, 42, 4, 13)), palette::darkGrey);
    drawOutlined(p, rectPath(QRectF(38, 12, 38, 32), 2), palette::blue);
    drawOutlined(p, rectPath(QRectF(42.5, 16.5, 29, 23), 1), kLightBlue, 1.0);
}

void drawJug(QPainter &p, qreal left, const QColor &colour) {
    // The handle curve is drawn first, so the neck and body cover its ends.
    drawTube(p, quadCurve(QPointF(left + 9, 15), QPointF(left + 19, 15), QPointF(left + 14, 31)), 3,
             colour);
    drawOutlined(p, rectPath(QRectF(left + 4, 12, 7, 12)), colour);
    drawOutlined(p, rectPath(QRectF(left, 21, 16, 39), 4), colour);
    drawOutlined(p, rectPath(QRectF(left + 3, 7, 9, 5.5), 1), palette::slate);
    p.setPen(Qt::NoPen);
    // White at alpha 110 of 255, so the body colour shows through the highlight.
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawRoundedRect(QRectF(left + 3, 26, 3, 28), 1.5, 1.5);
}

void paintBottles(QPainter &p) {
    constexpr qreal kFirstLeft = 5;
    constexpr qreal kSpacing = 21;
    const std::array<QColor, 4> colours{palette::orange, palette::orange, palette::orange,
                                        palette::green};
    // Jugs start at x 5, 26, 47 and 68. Each is 16 wide, leaving gaps of 5, and the last ends at
    // 84 inside the 90-wide picture.
    for (std::size_t i = 0; i < colours.size(); ++i)
        drawJug(p, kFirstLeft + i * kSpacing, colours.at(i));
}

void paintPlatforms(QPainter &p) {
    constexpr qreal kTop = 28;
    constexpr qreal kWidth = 29;
    constexpr qreal kThickness = 7;
    const QPointF depth(6, -10);
    // Legs at x + 3 and x + 22 go first, under the slab. Each prism's back face is offset by (6,
    // −10), so the last slab reaches 80 + 29 + 6 = 115 of the 119 pixels.
    for (const qreal x : {4.0, 42.0, 80.0}) {
        for (const qreal legX : {x + 3, x + kWidth - 7})
            drawOutlined(p, rectPath(QRectF(legX, kTop + kThickness, 4, 16)),
                         palette::slate.darker(120));
        drawPrism(p, QRectF(x, kTop, kWidth, kThickness), depth, palette::slate);
    }
}

void paintTiles(QPainter &p) {
    constexpr int kColumns = 4;
    constexpr int kRows = 2;
    constexpr qreal kTile = 20;
    constexpr qreal kThickness = 4;
    constexpr qreal kGap = 4;
    const QPointF origin(4, 11);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const QColor colour = (row + column) % 2 ? palette::orange : palette::blue;
            // Columns are 24 apart and rows 28 apart (tile, thickness and gap), so row 1, column 2
            // starts at (52, 39).
            const QPointF topLeft =
                origin + QPointF(column * (kTile + kGap), row * (kTile + kThickness + kGap));
            // The top face is drawn from the front edge, shifted back by a tile.
            const QRectF front(topLeft + QPointF(0, kTile), QSizeF(kTile, kThickness));
            drawPrism(p, front, QPointF(0, -kTile), colour.darker(125));
            // The inner square is inset 4 on each side, which makes it 12 by 12.
            drawOutlined(p, rectPath(QRectF(topLeft + QPointF(4, 4), QSizeF(kTile - 8, kTile - 8))),
                         colour, 0.8);
        }
    }
}

void drawFlower(QPainter &p, const QPointF &centre, const QColor &petals) {
    constexpr int kPetals = 5;
    constexpr qreal kPetalDistance = 4.2;
    for (int i = 0; i < kPetals; ++i) {
        // Five petals sit 72 degrees apart, the first at 90. Each is drawn in a frame turned by
        // −angle at its place, the same pairing with polarPoint that the beam dial uses.
        const qreal angle = 90 + i * 360.0 / kPetals;
        p.save();
        p.translate(polarPoint(centre, kPetalDistance, angle));
        p.rotate(-angle);
        drawOutlined(p, ellipsePath(QPointF(0, 0), 4, 3), petals, 1.0);
        p.restore();
    }
    drawOutlined(p, ellipsePath(centre, 2.6, 2.6), palette::yellow, 1.0);
}

void paintFlowers(QPainter &p) {
    struct Flower {
        QPointF head;
        QPointF bend;
        QColor colour;
    };
    const std::array<Flower, 3> flowers{Flower{{14, 24}, {19, 36}, palette::red},
                                        Flower{{27, 12}, {25, 30}, palette::yellow},
                                        Flower{{41, 25}, {35, 36}, kPink}};
    for (const Flower &flower : flowers) {
        // Roots are pulled a third of the way toward x 27: heads at 14, 27 and 41 give roots near
        // 22.7, 27 and 31.7, all inside the pot.
        const QPointF root(27 + (flower.head.x() - 27) / 3, 48);
        drawTube(p, quadCurve(root, flower.bend, flower.head), 2, kLeafGreen);
    }
    for (const auto &[centre, angle] :
         {std::pair{QPointF(20, 40), -35.0}, std::pair{QPointF(33, 38), 35.0}}) {
        p.save();
        p.translate(centre);
        p.rotate(angle);
        drawOutlined(p, ellipsePath(QPointF(0, 0), 5, 2.3), kLeafGreen, 1.0);
        p.restore();
    }
    for (const Flower &flower : flowers)
        drawFlower(p, flower.head, flower.colour);

    // The pot and rim come after the stems, leaves and heads, so the rim at y 46 to 52 hides the
    // stem roots at y 48.
    drawOutlined(p,
                 polygonPath({QPointF(9, 51), QPointF(45, 51), QPointF(41, 67), QPointF(13, 67)}),
                 palette::brown);
    drawOutlined(p, rectPath(QRectF(6, 46, 42, 6), 1), kDarkBrown);
}

void paintPointer(QPainter &p) {
    const QPointF pivot(33.5, 60);
    constexpr qreal kFanRadius = 50;
    constexpr qreal kFanFrom = 55;
    constexpr qreal kFanTo = 125;
    constexpr qreal kPointerAngle = 72;

    // A pie slice from the pivot, spanning 55 to 125 degrees (arcTo counts counter-clockwise from
    // 3 o'clock) and closed back to the pivot.
    QPainterPath fan(pivot);
    fan.arcTo(
        QRectF(pivot.x() - kFanRadius, pivot.y() - kFanRadius, 2 * kFanRadius, 2 * kFanRadius),
        kFanFrom, kFanTo - kFanFrom);
    fan.closeSubpath();
    drawOutlined(p, fan, palette::lightGrey);
    p.setPen(QPen(palette::ink, 1.2));
    // Ticks at 62, 76, 90, 104 and 118 degrees, each running 7 inward from the rim.
    for (qreal angle = kFanFrom + 7; angle < kFanTo; angle += 14)
        p.drawLine(polarPoint(pivot, kFanRadius - 7, angle), polarPoint(pivot, kFanRadius, angle));

    drawOutlined(p,
                 polygonPath({QPointF(6, 77), QPointF(61, 77), QPointF(55, 60), QPointF(12, 60)}),
                 palette::slate);

    p.save();
    p.translate(pivot);
    // The pointer is built along the x axis, from 6 behind the pivot to 45 ahead, then turned to
    // 72 degrees. The pivot disc drawn after it covers the joint.
    p.rotate(-kPointerAngle);
    drawOutlined(p,
                 polygonPath({QPointF(-6, -2.5), QPointF(34, -2.5), QPointF(34, -6), QPointF(45, 0),
                              QPointF(34, 6), QPointF(34, 2.5), QPointF(-6, 2.5)}),
                 palette::red);
    p.restore();
    drawOutlined(p, ellipsePath(pivot, 4, 4), palette::slate);
}

void paintLoopStand(QPainter &p) {
    const QPointF loopCentre(23.5, 21);
    constexpr qreal kLoopRadius = 15;
    QPainterPath ring;
    ring.addEllipse(loopCentre, kLoopRadius, kLoopRadius);
    // Post, then ring, then base. The ring's stroke, about y 33.5 to 38.5, covers the post's top
    // at 34, and the base covers its bottom at 70.
    drawOutlined(p, rectPath(QRectF(20, 34, 7, 36)), palette::yellow);
    drawOutlined(p, strokedPath(ring, 5), palette::grey);
    drawOutlined(p, rectPath(QRectF(5, 68, 37, 8), 2), palette::yellow);
}

void paintBallFrame(QPainter &p) {
    constexpr qreal kBallRadius = 12;
    for (const qreal x : {7.0, 68.0})
        drawOutlined(p, rectPath(QRectF(x, 8, 6, 72)), palette::darkGrey);
    drawOutlined(p, rectPath(QRectF(4, 5, 73, 7), 1.5), palette::grey);
    drawOutlined(p, rectPath(QRectF(2, 78, 77, 8), 1.5), palette::grey);
    // The bottom balls are 26 apart with radius 12, which leaves a gap of 2. The top one is about
    // 26.4 from each, √(13² + 23²), so none overlap.
    drawBall(p, QPointF(27.5, 66), kBallRadius, palette::ballBlue, kInkWidth);
    drawBall(p, QPointF(53.5, 66), kBallRadius, palette::ballYellow, kInkWidth);
    drawBall(p, QPointF(40.5, 43), kBallRadius, palette::ballRed, kInkWidth);
}

// One picture: the mission number names the file, size is its pixel size, and paint draws into it
// in those coordinates.
struct MissionPicture {
    int mission;
    QSize size;
    void (*paint)(QPainter &);
};

// There are no entries for missions 9 and 10, so no files are written for those numbers.
const std::array<MissionPicture, 15> kMissionPictures{{
    {0, {70, 45}, paintBrickChair},
    {1, {63, 70}, paintRoundTable},
    {2, {80, 72}, paintDogOnCart},
    {3, {80, 74}, paintBowling},
    {4, {90, 90}, paintCrankMachine},
    {5, {119, 90}, paintTrackModel},
    {6, {70, 80}, paintStove},
    {7, {80, 57}, paintFlagAndPanel},
    {8, {90, 64}, paintBottles},
    {11, {47, 80}, paintLoopStand},
    {12, {81, 90}, paintBallFrame},
    {13, {67, 80}, paintPointer},
    {14, {54, 70}, paintFlowers},
    {15, {100, 69}, paintTiles},
    {16, {119, 60}, paintPlatforms},
}};

} // namespace

void drawMissionPictures(const QDir &calculatorDir) {
    for (const MissionPicture &picture : kMissionPictures) {
        // Each picture is written as mission-N.ppm on white. A failed write throws, which stops
        // the loop with the earlier files already written.
        paintPicture(calculatorDir, QStringLiteral("mission-%1.ppm").arg(picture.mission),
                     picture.size, palette::white, picture.paint);
    }
}

} // namespace artwork
