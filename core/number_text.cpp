// Reading the text of a count box as a number.
#include "core/number_text.h"

#include "core/program_error.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// from_chars in general format also takes "inf", "nan" and, in some forms, hexadecimal
// digits; a count is none of these, so only digits, one sign, a point and an exponent pass.
bool hasOnlyDecimalCharacters(const QByteArray &text) {
    for (const char c : text) {
        const bool allowed =
            (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!allowed)
            return false;
    }
    return true;
}

} // namespace

double numberFromText(const QString &text) {
    QByteArray latin = text.trimmed().toLatin1();
    if (!hasOnlyDecimalCharacters(latin))
        throw TypeMismatchError("not a number");
    // from_chars takes a leading minus but not a plus.
    if (latin.startsWith('+') && latin.size() > 1 && latin[1] != '-' && latin[1] != '+')
        latin.remove(0, 1);
    if (latin.isEmpty())
        throw TypeMismatchError("not a number");

    const char *first = latin.constData();
    const char *last = first + latin.size();
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (end != last || error == std::errc::invalid_argument)
        throw TypeMismatchError("not a number");
    if (error == std::errc::result_out_of_range) {
        // Either too large for a double or so small that it underflows; only the first
        // is an error, the second is as good as zero.
        long double wide = 0.0L;
        const auto [wideEnd, wideError] =
            std::from_chars(first, last, wide, std::chars_format::general);
        if (wideError == std::errc() && wideEnd == last && std::fabs(wide) < 1.0L)
            return 0.0;
        throw OverflowError("too large to be a number");
    }
    return value;
}
