// What screen readers make of the kit's picture boxes and labels. A picture reads as an image
// and a label as its text; a keyboard stop reads as what it is (a slider, a button or a link,
// kit/keyboard_stop.h); a label can be a status, and a picture that another control reads out
// for it is left out. An option group reads as a group. A window can say what changed where
// the focus is not.
#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QWidget;

namespace screenReader {

enum class Reading {
    AsItself, // an image, or a label's text
    Status,   // a label whose text tells the outcome of what the user did
    LeftOut,  // read by another control; screen readers pass over it
};

// Gives Qt this program's own interfaces for its picture boxes and labels. Runs before any
// window is built, since Qt keeps the first interface that it makes for a control; once only.
void install();

void readAs(QWidget *control, Reading reading);

// What a window says to screen readers where the focus is not: a notification of the window,
// never shown, that screen readers read out each time it is said.
class Announcement : public QObject {
    Q_OBJECT
public:
    // The window's announcement, made the first time it is asked for.
    static Announcement *of(QWidget *window);

    QString text() const { return m_text; }
    void say(const QString &text);

signals:
    void said(const QString &text);

private:
    explicit Announcement(QWidget *window);
    QString m_text;
};

// Screen readers say the text once, as a notification of the window, wherever the focus is.
// Nothing is shown.
void announce(QWidget *window, const QString &text);

// While held, a label reads as the text it showed when it was held, and screen readers hear of
// none of the texts it shows meanwhile (a flicker of many texts a second would flood them);
// let go, it reads as its text again.
void holdText(QLabel *label, bool held);

} // namespace screenReader
