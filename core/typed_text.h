// How text the user typed is quoted inside a message.
#pragma once

#include <QString>

// The text in double quotes, with every character visible: control characters (NUL, tab,
// line breaks, ...) as their Unicode control pictures and other invisible or
// direction-changing characters as <U+XXXX>. A text longer than a message line is cut after
// its first characters with an ellipsis and its length.
QString quotedAsTyped(const QString &text);

// A file's path as a message shows it: in double quotes, every character visible as above. A
// path longer than a message line keeps its start and its end (the file's name) around an
// ellipsis, with its length.
QString quotedPath(const QString &path);
