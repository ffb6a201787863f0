// Reading the text of a count box as a number.
#pragma once

#include <QString>

// Converts text to a double. Accepted: a plain decimal number with an optional sign,
// decimal point and exponent, with blanks around it ("2", " -0.5 ", "+1e2", ".5").
// Anything else, the empty text included, throws TypeMismatchError; a number too large
// for a double throws OverflowError.
double numberFromText(const QString &text);
