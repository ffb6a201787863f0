// Reading the text of a count box as a number.
#include "core/number_text.h"

#include "core/program_error.h"

#include <cctype>
#include <charconv>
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

// For a number that from_chars found out of range: whether it is huge rather than tiny, from
// the power of ten of its first significant digit (the digits before the point, less the
// zeros after it, plus the exponent). Only the sign matters: out of range means beyond 1e308
// or below 1e-308.
bool orderOfMagnitudeIsPositive(const QByteArray &number) {
    qsizetype i = number.startsWith('-') ? 1 : 0;
    long long order = 0;
    bool significant = false;
    for (; i < number.size() && std::isdigit(static_cast<unsigned char>(number[i])); ++i) {
        significant = significant || number[i] != '0';
        if (significant)
            ++order;
    }
    if (i < number.size() && number[i] == '.') {
        for (++i; i < number.size() && !significant && number[i] == '0'; ++i)
            --order;
        while (i < number.size() && std::isdigit(static_cast<unsigned char>(number[i])))
            ++i;
    }
    if (i < number.size()) { // the exponent: an exponent too long for a long long decides alone
        const char *first = number.constData() + i + 1;
        const char *last = number.constData() + number.size();
        const bool negative = *first == '-';
        long long exponent = 0;
        if (std::from_chars(first + (negative || *first == '+'), last, exponent).ec != std::errc())
            return !negative;
        order += negative ? -exponent : exponent;
    }
    return order > 0;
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
        // Either too large for a double, an error, or so small that it is as good as zero.
        if (orderOfMagnitudeIsPositive(latin))
            throw OverflowError("too large to be a number");
        return 0.0;
    }
    return value;
}
