// The fonts of the two windows.
#pragma once

#include <QFont>

namespace fonts {

// The Song-style face the layout names for its larger captions; where it is missing,
// a Song face from the system stands in (AR PL UMing on Debian).
QFont song(qreal points, QFont::Weight weight = QFont::Normal);

// The windows' own font, for controls that name none: small enough that the option
// captions that wrap to three lines still fit their 33-pixel rows.
QFont windowDefault();

} // namespace fonts
