// The standard controls of the two windows that Qt has no exact match for: picture boxes,
// outline shapes, clickable labels, and buttons, check boxes and option buttons whose
// captions wrap inside their rectangle.
#pragma once

#include "kit/picture.h"
#include "kit/twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

// A picture box: shows one picture, stretched to the box or at its natural size from the
// top-left corner. Pictures are shared objects, so pointing a box at the picture of another
// box shows that very picture, neither copied nor decoded again.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    enum class Fit { Stretch, NaturalSize };
    explicit PictureBox(Fit fit, QWidget *parent = nullptr);

    void setPicture(const Picture &picture);
    const Picture &picture() const { return m_picture; }
    bool showsPictureOf(const PictureBox *other) const;

signals:
    void clicked();
    void doubleClicked();
    // Button state as a bit set (1 left, 2 right, 4 middle); position in twips relative to
    // the box. A press names the button pressed, a move the buttons held.
    void mouseDown(int buttonState, float x, float y);
    void mouseMove(int buttonState, float x, float y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    Fit m_fit;
    Picture m_picture;
};

// A rectangle outline, one pixel wide, transparent inside and to the mouse.
class OutlineShape : public QWidget {
    Q_OBJECT
public:
    explicit OutlineShape(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A frame that holds a group of option buttons: plain, with no border or caption of its own.
// Screen readers read it as a group, by its accessible name.
class OptionGroup : public QWidget {
    Q_OBJECT
public:
    explicit OptionGroup(QWidget *parent = nullptr);
};

// A label whose caption wraps at word boundaries inside its rectangle, top-aligned unless
// told otherwise; it reports clicks.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(const QString &caption, QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// Where a caption goes inside a control and how it wraps; shared by painting and by the
// check that no caption is clipped.
namespace caption {
constexpr int Flags = Qt::TextWordWrap;
QRect boundingRect(const QWidget *control, const QRect &area, int alignment);
} // namespace caption

// A push button whose caption wraps into several centred lines when it is too wide. Return
// presses it, as Space does.
class Button : public QPushButton {
    Q_OBJECT
public:
    explicit Button(const QString &caption, QWidget *parent = nullptr);
    QRect captionArea() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// A check box whose caption wraps, vertically centred beside the box, as in the layout.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBox(const QString &caption, QWidget *parent = nullptr);
    QRect captionArea() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};

// An option button whose caption wraps, vertically centred beside the button. The keyboard
// reaches a group of options as one stop, at its selected option: Tab passes over the others,
// which the arrow keys and the mouse still reach.
class OptionButton : public QRadioButton {
    Q_OBJECT
public:
    explicit OptionButton(const QString &caption, QWidget *parent = nullptr);
    QRect captionArea() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    void keepGroupsTabStop();
};

// Building a window from its layout table: each control gets its name (array elements as
// "Image5(3)") and its place, given in twips.
template <typename Control>
Control *place(Control *control, const QString &name, const twips::Rect &r) {
    control->setObjectName(name);
    control->setGeometry(twips::toPixels(r));
    return control;
}

QString arrayName(const char *array, int index);

// Both windows: a fixed client area of 11895 x 8190 twips on white, no maximise button, the
// windows' own font.
void setUpWindow(QWidget *window, const QString &name, const QString &title);

// An embedded picture, in the density of the screen where one is drawn for it.
Picture loadPicture(const QString &resource);

// A picture box showing an embedded picture (none for an empty resource name), with the name
// a screen reader reads for it.
PictureBox *pictureBox(QWidget *parent, const QString &name, const twips::Rect &r,
                       PictureBox::Fit fit, const QString &resource, const QString &description);
