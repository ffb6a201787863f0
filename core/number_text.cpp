// Reading the text of a count box as a number.
#include "core/number_text.h"

#include "core/program_error.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A plain decimal number taken apart: its sign, its significant digits (no leading or
// trailing zeros) and the power of ten of the first of them. A zero has no digits.
struct Decimal {
    bool negative = false;
    std::string digits;
    std::int64_t order = 0;
};

// Any exponent at least this large in magnitude decides alone: no text a count box can hold
// has enough digits before or after the point to bring it back within a double's range.
constexpr std::int64_t ExponentLimit = 100'000'000'000'000'000;

// Reads [+-]? (digits [. digits?] | . digits) ([eE] [+-]? digits)?, or gives nothing.
// Positions and lengths are bounded by the text's size, and the exponent stops growing at
// ExponentLimit (below it, ten times it plus a digit still fits), so nothing here overflows.
std::optional<Decimal> readDecimal(const QByteArray &text) {
    Decimal number;
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-'))
        number.negative = text[i++] == '-';

    // Digits on both sides of the point, as one run; the point's place sets the order.
    qsizetype mantissaDigits = 0;
    qsizetype digitsBeforePoint = -1;
    qsizetype firstSignificant = -1; // index within the run of digits
    for (; i < n; ++i) {
        const char c = text[i];
        if (c == '.' && digitsBeforePoint < 0) {
            digitsBeforePoint = mantissaDigits;
            continue;
        }
        if (!isDigit(c))
            break;
        if (c != '0') {
            if (firstSignificant < 0)
                firstSignificant = mantissaDigits;
            number.digits.resize(mantissaDigits - firstSignificant, '0');
            number.digits.push_back(c);
        }
        ++mantissaDigits;
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (digitsBeforePoint < 0)
        digitsBeforePoint = mantissaDigits;

    std::int64_t exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        const qsizetype firstExponentDigit = i;
        for (; i < n && isDigit(text[i]); ++i)
            if (exponent < ExponentLimit)
                exponent = std::min(exponent * 10 + (text[i] - '0'), ExponentLimit);
        if (i == firstExponentDigit)
            return std::nullopt;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;

    if (firstSignificant >= 0)
        number.order = std::int64_t{digitsBeforePoint} - firstSignificant - 1 + exponent;
    return number;
}

// Beyond these orders the value is certainly above the largest double (about 1.8e308), or
// certainly nearer to zero than to the smallest one (about 4.9e-324).
constexpr std::int64_t LargestOrder = 308;
constexpr std::int64_t SmallestOrder = -324;

// Where the correctly rounded value is out of a double's range: either just too large, or so
// small that it is as good as zero.
double outOfRange(const Decimal &number) {
    if (number.order > 0)
        throw OverflowError("too large to be a number");
    return 0.0;
}

#if COMPANION_LIBRARY_READS_DOUBLES
double fromLibrary(const std::string &canonical, const Decimal &number) {
    double value = 0.0;
    const char *first = canonical.data();
    const char *last = first + canonical.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (end != last || error == std::errc::invalid_argument)
        throw TypeMismatchError("not a number");
    if (error == std::errc::result_out_of_range)
        return outOfRange(number);
    return value;
}
#endif

// Qt reads the C locale's numbers whatever the system's locale, correctly rounded; it reports
// a value out of range as not read.
double fromQt(const std::string &canonical, const Decimal &number) {
    bool read = false;
    const double value =
        QByteArray::fromRawData(canonical.data(), qsizetype(canonical.size())).toDouble(&read);
    if (!read || !std::isfinite(value) || value == 0.0)
        return outOfRange(number);
    return value;
}

} // namespace

double numberFromText(const QString &text, DigitsReader reader) {
    const std::optional<Decimal> number = readDecimal(text.trimmed().toLatin1());
    // toLatin1 turns every other character into '?', which no number holds.
    if (!number)
        throw TypeMismatchError("not a number");
    if (number->digits.empty())
        return number->negative ? -0.0 : 0.0;
    if (number->order > LargestOrder)
        throw OverflowError("too large to be a number");
    if (number->order < SmallestOrder)
        return 0.0;

    // The same number written with a small exponent, which the library reads exactly.
    std::string canonical;
    canonical.reserve(number->digits.size() + 8);
    if (number->negative)
        canonical.push_back('-');
    canonical.push_back(number->digits.front());
    canonical.push_back('.');
    canonical.append(number->digits, 1);
    canonical.push_back('e');
    canonical.append(std::to_string(number->order));

#if COMPANION_LIBRARY_READS_DOUBLES
    if (reader == DigitsReader::Library)
        return fromLibrary(canonical, *number);
#else
    Q_UNUSED(reader);
#endif
    return fromQt(canonical, *number);
}

double numberFromText(const QString &text) {
    return numberFromText(text, LibraryReadsDoubles ? DigitsReader::Library : DigitsReader::Qt);
}
