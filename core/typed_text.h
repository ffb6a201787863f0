// How text the user typed is quoted inside a message.
#pragma once

#include <QString>

// The text in double quotes, with every character visible: control characters (NUL, tab,
// line breaks, ...) as their Unicode control pictures and other invisible or
// direction-changing characters as <U+XXXX>. A text longer than a message line is cut after
// its first characters with an ellipsis and its length.
QString quotedAsTyped(const QString &text);
