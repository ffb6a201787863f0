// A closed list to choose one item from, that cannot be typed in ("Show:", "Show runs of:"), as
// screen readers read it: by its caption and the item chosen, and each new choice as it is made.
#pragma once

#include <QComboBox>
#include <QString>

namespace practice {

class ChoiceBox : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceBox(QWidget *parent = nullptr);

private:
    // Tells screen readers of the item chosen, once the box has settled on it.
    void tellChoice();

    QString m_told;
};

} // namespace practice
