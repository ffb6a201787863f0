// What the window tests share: a fresh pair of windows for every case, reading the windows'
// private state, and answering modal message boxes.
#pragma once

#include "calculator/form1.h"
#include "kit/controls.h"
#include "timer/form2.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

// A control of a window by its name; a missing one ends the test run at once, so a renamed
// control can never make a check pass without testing anything.
template <typename T = QWidget> T *controlOf(const QWidget *window, const QString &name) {
    T *w = window->findChild<T *>(name);
    if (!w)
        qFatal("no control %s of type %s", qPrintable(name), T::staticMetaObject.className());
    return w;
}

// Runs a handler slot by name, as its timer or control would; a slot that does not exist fails
// the test instead of doing nothing.
inline void invokeHandler(QObject *window, const char *handler) {
    if (!QMetaObject::invokeMethod(window, handler))
        QTest::qFail(qPrintable(QStringLiteral("no handler %1 on %2")
                                    .arg(QLatin1String(handler), window->objectName())),
                     __FILE__, __LINE__);
}

// A layout rectangle in twips as the pixels it must cover: 15 twips a pixel, rounded. Computed
// here on its own, as a check of the windows' conversion.
inline QRect pixelsOf(const QRect &twips) {
    const auto px = [](int t) { return qRound(t / 15.0); };
    return QRect(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height()));
}

// Replaces what a count box holds by keystrokes, as a user would; characters beyond ASCII,
// which QTest cannot type, arrive as an input method would put them.
inline void typeInto(QComboBox *box, const QString &text) {
    QLineEdit *edit = box->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        QTest::keyClicks(edit, text);
    else
        edit->insert(text);
}

// Reads the window's private state; the tests never write it.
struct Form1Inspector {
    const Form1 &f;
    int beamIndex() const { return f.beamIndex; }
    int centreBallColour() const { return f.ballRack.centreBallColour; }
    int leftBallCount() const { return f.ballRack.leftBallCount; }
    int rightBallCount() const { return f.ballRack.rightBallCount; }
    int score() const { return f.score; }
    int revealTicks() const { return f.revealTicks; }
    // The colour each ball shows, as one letter per ball (b, r, y, e), centre first.
    QString balls() const {
        QString letters;
        for (const PictureBox *ball : f.Image5) {
            QChar letter = '?';
            for (int c = 0; c < 4; ++c)
                if (ball->showsPictureOf(f.Image6[c]))
                    letter = QLatin1Char("brye"[c]);
            letters += letter;
        }
        return letters;
    }
    bool dialShowsItsIndex() const { return f.Image2->showsPictureOf(f.Image4[f.beamIndex]); }
};

// Reads the window's private state and what the clock shows; the tests never write it.
struct Form2Inspector {
    const Form2 &f;
    int secondsLeft() const { return f.secondsLeft; }
    int preStartCount() const { return f.preStartCount; }
    const QByteArray &soundBuffer() const { return f.soundBuffer; }
    int cuesOnADevice() const { return f.player.started(); }

    int storeIndex(const PictureBox *box) const {
        for (int i = 0; i < 30; ++i)
            if (box->showsPictureOf(f.Image5[i]))
                return i;
        return -1;
    }
    int colonColour() const {
        for (int c = 0; c < 3; ++c)
            if (f.Image4->showsPictureOf(f.Image6[c]))
                return c;
        return -1;
    }
    // Which of the four clock boxes show, by number: minutes 1, tens 2, units 3, colon 4.
    QString visibleBoxes() const {
        QString boxes;
        const PictureBox *all[] = {f.Image1, f.Image2, f.Image3, f.Image4};
        for (int i = 0; i < 4; ++i)
            if (all[i]->isVisibleTo(&f))
                boxes += QString::number(i + 1);
        return boxes;
    }
    int tensBox() const { return storeIndex(f.Image2); }
    // What screen readers read for the whole clock.
    QString reading() const {
        return QAccessible::queryAccessibleInterface(f.clockReading)->text(QAccessible::Name);
    }
    // What a person sees: "red 5" for a lone digit, "green 2:29" for the clock, with " :"
    // added while the colon shows. Digits in different colours read as "mixed".
    QString display() const {
        static const char *const colours[] = {"red", "orange", "green"};
        const auto visible = [this](const PictureBox *box) { return box->isVisibleTo(&f); };
        const int tens = storeIndex(f.Image2);
        if (!visible(f.Image1) && !visible(f.Image3) && !visible(f.Image4))
            return QStringLiteral("%1 %2").arg(colours[tens / 10]).arg(tens % 10);
        const int minutes = storeIndex(f.Image1);
        const int units = storeIndex(f.Image3);
        const bool sameColour =
            minutes / 10 == tens / 10 && tens / 10 == units / 10 && colonColour() == tens / 10;
        QString text = QStringLiteral("%1 %2:%3%4")
                           .arg(sameColour ? colours[tens / 10] : "mixed")
                           .arg(minutes % 10)
                           .arg(tens % 10)
                           .arg(units % 10);
        if (visible(f.Image4))
            text += QStringLiteral(" :");
        return text;
    }
};

// Answers the next modal message box with OK and remembers what it showed.
class MessageCatcher : public QObject {
public:
    // Set, the box is answered with this key, sent to its focused button, instead of a click on
    // OK. A box that the key leaves open is then closed with OK and counted in keyIgnored.
    int answerKey = 0;
    int keyIgnored = 0;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    QSize size;
    QList<QAbstractButton *>::size_type buttonCount = 0;
    bool okOnly = false;
    int seen = 0;

    MessageCatcher() {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (box == m_keyed) {
                ++keyIgnored;
                m_keyed = nullptr;
                box->button(QMessageBox::Ok)->click();
                return;
            }
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            format = box->textFormat();
            size = box->size();
            buttonCount = box->buttons().size();
            okOnly = buttonCount == 1 && box->button(QMessageBox::Ok) != nullptr;
            ++seen;
            if (answerKey) {
                m_keyed = box;
                QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key(answerKey));
                return;
            }
            box->button(QMessageBox::Ok)->click();
        });
        m_poll.start();
    }

private:
    QTimer m_poll;
    QPointer<QMessageBox> m_keyed;
};
