// What the window tests share: a fresh pair of windows for every case, reading the windows'
// private state, and answering modal message boxes.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

// Answers the next modal message box with OK and remembers what it showed.
class MessageCatcher : public QObject {
public:
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton *>::size_type buttonCount = 0;
    bool okOnly = false;
    int seen = 0;

    MessageCatcher() {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttonCount = box->buttons().size();
            okOnly = buttonCount == 1 && box->button(QMessageBox::Ok) != nullptr;
            ++seen;
            box->button(QMessageBox::Ok)->click();
        });
        m_poll.start();
    }

private:
    QTimer m_poll;
};
