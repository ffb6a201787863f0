// Reading the text of a count box as a number.
#pragma once

#include <QString>
#include <charconv>

// Whether the standard library reads a double from characters (std::from_chars); some lack it.
#if defined(__cpp_lib_to_chars) && !defined(COMPANION_NO_LIBRARY_DOUBLES)
#define COMPANION_LIBRARY_READS_DOUBLES 1
#else
#define COMPANION_LIBRARY_READS_DOUBLES 0
#endif
inline constexpr bool LibraryReadsDoubles = COMPANION_LIBRARY_READS_DOUBLES;

// What turns the digits, once checked, into the nearest double: the standard library where it
// can, else Qt. Both give the same value for every text.
enum class DigitsReader { Library, Qt };

// Converts text to a double. Accepted: a plain decimal number with an optional sign,
// decimal point and exponent, with blanks around it ("2", " -0.5 ", "+1e2", ".5").
// Anything else, the empty text included, throws TypeMismatchError; a number too large
// for a double throws OverflowError.
double numberFromText(const QString &text);
// The same with the given reader; DigitsReader::Library only where LibraryReadsDoubles.
double numberFromText(const QString &text, DigitsReader reader);
