// The standard controls of the two windows.
#include "kit/controls.h"

#include "core/colours.h"
#include "kit/backgrounds.h"
#include "kit/fonts.h"
#include "kit/screen_reader.h"
#include "kit/twips.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace {

// Only these three bits are kept: a press of any other button, such as a side button, gives 0.
int buttonState(Qt::MouseButtons buttons) {
    // Qt's left, right and middle bits are 1, 2 and 4, the bit set the handlers expect.
    return static_cast<int>(buttons & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton));
}

// The caption sits at the left of its area and is centred vertically, so a caption that wraps to
// two or three lines stays centred beside the indicator.
constexpr int CaptionAlignment = Qt::AlignLeft | Qt::AlignVCenter;

// Paints a check box or option button: the style's indicator, vertically centred at the
// left, and the caption wrapped in the rest of the rectangle.
void paintIndicatorAndCaption(QAbstractButton *control, const QStyleOptionButton &option,
                              QStyle::PrimitiveElement indicator, QStyle::SubElement indicatorRect,
                              const QRect &captionArea) {
    QStylePainter painter(control);
    QStyleOptionButton box = option;
    // Only the indicator is drawn by the style. The caption is drawn apart, so that it wraps as
    // caption::Flags say, which the style's own check box painting would not do.
    box.rect = control->style()->subElementRect(indicatorRect, &option, control);
    painter.drawPrimitive(indicator, box);
    painter.drawItemText(captionArea, CaptionAlignment | caption::Flags, control->palette(),
                         control->isEnabled(), control->text(), QPalette::WindowText);
    if (control->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(control);
        // The focus mark hugs the caption text itself, one pixel wider at each side, and is cut to
        // the control so it never draws outside it.
        focus.rect = caption::boundingRect(control, captionArea, CaptionAlignment)
                         .adjusted(-1, 0, 1, 0)
                         .intersected(control->rect());
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

QRect captionBesideIndicator(const QAbstractButton *control, const QStyleOptionButton &option,
                             QStyle::SubElement indicatorRect) {
    const QRect box = control->style()->subElementRect(indicatorRect, &option, control);
    // The caption starts 5 pixels right of the indicator and runs to the control's right edge; for
    // an indicator whose right edge is at x = 12, the caption area starts at x = 17.
    return control->rect().adjusted(box.right() + 5, 0, 0, 0);
}

} // namespace

// ---- PictureBox

PictureBox::PictureBox(Fit fit, QWidget *parent)
    : QWidget(parent)
    , m_fit(fit) {}

void PictureBox::setPicture(const Picture &picture) {
    m_picture = picture;
    // Schedules a repaint, so a new picture shows on the next paint event.
    update();
}

bool PictureBox::showsPictureOf(const PictureBox *other) const {
    return m_picture.sameAs(other->m_picture);
}

void PictureBox::paintEvent(QPaintEvent *) {
    // A box with no picture, as pictureBox leaves it for an empty resource name, paints nothing
    // and shows what lies beneath it.
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    // With NaturalSize the picture is not scaled to the box: it is drawn from the top-left corner
    // at its device-independent size, so anything beyond the box is cut off.
    m_picture.paint(painter, m_fit == Fit::Stretch
                                 ? QRectF(rect())
                                 : QRectF(QPointF(0, 0), m_picture.deviceIndependentSize()));
}

void PictureBox::mousePressEvent(QMouseEvent *event) {
    emit mouseDown(buttonState(event->button()), twips::fromPixels(event->position().x()),
                   twips::fromPixels(event->position().y()));
}

void PictureBox::mouseMoveEvent(QMouseEvent *event) {
    emit mouseMove(buttonState(event->buttons()), twips::fromPixels(event->position().x()),
                   twips::fromPixels(event->position().y()));
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event) {
    // Like a push button, a click counts only when the left button is released over the box; a
    // drag that ends outside cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent *event) {
    // The second press of a double-click is still a press (the dial steers on it).
    QWidget::mouseDoubleClickEvent(event);
    // The base handler passes the second press on to mousePressEvent, so mouseDown comes before
    // doubleClicked.
    emit doubleClicked();
}

// ---- OutlineShape

OutlineShape::OutlineShape(QWidget *parent)
    : QWidget(parent) {
    // Clicks go through the outline to whatever control lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OutlineShape::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Pen width 0 is Qt's cosmetic one-pixel pen, whatever the painter's scale.
    painter.setPen(QPen(palette().color(QPalette::WindowText), 0));
    // A pen drawn along the rectangle reaches one pixel past its right and bottom edges, so the
    // rectangle is shrunk by one pixel to keep those sides inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- OptionGroup

OptionGroup::OptionGroup(QWidget *parent)
    : QWidget(parent) {}

// ---- Label

Label::Label(const QString &caption, QWidget *parent)
    : QLabel(caption, parent) {
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(true);
}

void Label::mouseReleaseEvent(QMouseEvent *event) {
    // The base handler still runs first, and the click is reported only for a left-button release
    // over the label.
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// ---- caption layout

QRect caption::boundingRect(const QWidget *control, const QRect &area, int alignment) {
    QString text;
    // Only buttons and labels have their caption measured; any other control measures an empty
    // text.
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        text = button->text();
    else if (const auto *label = qobject_cast<const QLabel *>(control))
        text = label->text();
    // The flags are the ones painting uses, so the measured rectangle matches the caption as
    // drawn.
    return control->fontMetrics().boundingRect(area, alignment | Flags, text);
}

// ---- Button

Button::Button(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent) {
    // The button is never marked as a default button, so it gets no default frame and Return
    // reaches it only through keyPressEvent.
    setAutoDefault(false);
}

QRect Button::captionArea() const {
    return rect().adjusted(3, 2, -3, -2);
}

void Button::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The text is cleared so that the bevel is drawn without the style's own single-line caption;
    // the wrapping caption is then drawn over it.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    painter.drawItemText(captionArea(), Qt::AlignCenter | caption::Flags, palette(), isEnabled(),
                         text(), QPalette::ButtonText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(3, 3, -3, -3);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void Button::keyPressEvent(QKeyEvent *event) {
    // Buttons here are never auto-default, so Qt's push button would leave Return alone.
    const bool plain = !(event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier));
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (!event->isAutoRepeat())
            click();
        // A repeated Return is swallowed without a click, so holding the key presses the button
        // once.
        return;
    }
    QPushButton::keyPressEvent(event);
}

// ---- CheckBox

CheckBox::CheckBox(const QString &caption, QWidget *parent)
    : QCheckBox(caption, parent) {
    setAutoFillBackground(true);
}

QRect CheckBox::captionArea() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return captionBesideIndicator(this, option, QStyle::SE_CheckBoxIndicator);
}

void CheckBox::paintEvent(QPaintEvent *) {
    QStyleOptionButton option;
    initStyleOption(&option);
    paintIndicatorAndCaption(this, option, QStyle::PE_IndicatorCheckBox,
                             QStyle::SE_CheckBoxIndicator, captionArea());
}

bool CheckBox::hitButton(const QPoint &pos) const {
    // The whole rectangle takes clicks, including the empty space after a short caption, and not
    // only the indicator and its text.
    return rect().contains(pos);
}

// ---- OptionButton

OptionButton::OptionButton(const QString &caption, QWidget *parent)
    : QRadioButton(caption, parent) {
    setAutoFillBackground(true);
    // Every change of any option reruns the tab-stop rule, so the group's tab stops follow the
    // selection.
    connect(this, &QAbstractButton::toggled, this, &OptionButton::keepGroupsTabStop);
}

QRect OptionButton::captionArea() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return captionBesideIndicator(this, option, QStyle::SE_RadioButtonIndicator);
}

void OptionButton::paintEvent(QPaintEvent *) {
    QStyleOptionButton option;
    initStyleOption(&option);
    paintIndicatorAndCaption(this, option, QStyle::PE_IndicatorRadioButton,
                             QStyle::SE_RadioButtonIndicator, captionArea());
}

bool OptionButton::hitButton(const QPoint &pos) const {
    return rect().contains(pos);
}

// Tab stops at the selected option of the group alone, or at every option while none is
// selected. Tab then lands where the focus stays, so screen readers announce that option and
// not one that the focus only passes through.
void OptionButton::keepGroupsTabStop() {
    // The group is the option buttons that are direct children of the same parent; options nested
    // deeper, or under another parent, form groups of their own.
    const auto group = parentWidget()->findChildren<OptionButton *>(Qt::FindDirectChildrenOnly);
    const bool anySelected = std::any_of(group.begin(), group.end(),
                                         [](const OptionButton *o) { return o->isChecked(); });
    for (OptionButton *option : group)
        option->setFocusPolicy(option->isChecked() || !anySelected ? Qt::StrongFocus
                                                                   : Qt::ClickFocus);
}

// ---- building from the layout

Picture loadPicture(const QString &resource) {
    return Picture(embeddedPixels(resource));
}

QString arrayName(const char *array, int index) {
    // arrayName("Image5", 3) gives "Image5(3)".
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(index);
}

void setUpWindow(QWidget *window, const QString &name, const QString &title) {
    constexpr twips::Rect ClientArea{0, 0, 11895, 8190};
    screenReader::install();
    window->setObjectName(name);
    window->setWindowTitle(title);
    // No maximise button is listed, so the window can be minimised and closed but not maximised.
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The size is fixed, so the twips layout always fits the client area exactly.
    window->setFixedSize(twips::toPixels(ClientArea).size());
    window->setFont(fonts::windowDefault());
    // The windows keep their designed colours whatever the desktop's colour scheme: a dark
    // scheme's white text would vanish on the white the layout asks for. The style's own light
    // palette gives black text and outlines; every control inherits it.
    window->setPalette(window->style()->standardPalette());
    // This must come after setPalette: the standard palette replaces the whole palette, and would
    // undo the white background if it were set first.
    colours::setBackground(window, colours::White);
}

PictureBox *pictureBox(QWidget *parent, const QString &name, const twips::Rect &r,
                       PictureBox::Fit fit, const QString &resource, const QString &description) {
    auto *box = place(new PictureBox(fit, parent), name, r);
    if (!resource.isEmpty())
        box->setPicture(loadPicture(resource));
    // The name is set even when no picture is loaded, so a screen reader still has something to
    // read for the box.
    box->setAccessibleName(description);
    return box;
}
