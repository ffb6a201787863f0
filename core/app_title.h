// The application title: the title of every message box that names none of its own.
#pragma once

#include <QString>

inline QString applicationTitle() {
    return QStringLiteral("Orvex Tarnovesta计时计分器");
}
