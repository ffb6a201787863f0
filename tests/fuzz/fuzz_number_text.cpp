// Any text at all goes to numberFromText, read from the bytes both as UTF-8 and as
// Latin-1. It may return a finite number or throw one of the two program errors, and
// which of these happens follows from the text:
//  - text that is a plain decimal number (optional sign, point and exponent, blanks
//    around) is never a type mismatch, anything else always is;
//  - it overflows exactly when its magnitude is beyond a double (about 1.8e308); a
//    number too small for a double is zero, not an error;
//  - a returned value is what the C library makes of the same text;
//  - both readers of the digits (the standard library's, where it has one, and Qt's) give
//    the same value, bit for bit, or the same error.
#include "core/number_text.h"
#include "core/program_error.h"

#include <QString>
#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

[[noreturn]] void fail(const char *what, const QString &text) {
    std::fprintf(stderr, "fuzz_number_text: %s for \"%s\"\n", what, qPrintable(text));
    std::abort();
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// A plain decimal number, blanks already trimmed:
//   [+-]? (digits [. digits?] | . digits) ([eE] [+-]? digits)?
// Gives the decimal exponent of its first non-zero digit (saturated far beyond any
// double), or nullopt for text that is not such a number. A zero gives INT64_MIN.
std::optional<int64_t> leadingExponent(const QString &text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;

    int64_t lead = INT64_MIN; // exponent of the first non-zero digit, before the 'e' part
    qsizetype intDigits = 0;
    while (i + intDigits < n && isDigit(text[i + intDigits]))
        ++intDigits;
    for (qsizetype k = 0; k < intDigits; ++k)
        if (lead == INT64_MIN && text[i + k] != u'0')
            lead = int64_t(intDigits - 1 - k);
    i += intDigits;

    qsizetype fracDigits = 0;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i + fracDigits < n && isDigit(text[i + fracDigits])) {
            if (lead == INT64_MIN && text[i + fracDigits] != u'0')
                lead = -int64_t(fracDigits) - 1;
            ++fracDigits;
        }
        i += fracDigits;
    }
    if (intDigits == 0 && fracDigits == 0)
        return std::nullopt;

    int64_t exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negative = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            negative = text[i++] == u'-';
        qsizetype expDigits = 0;
        while (i < n && isDigit(text[i])) {
            exponent = std::min<int64_t>(exponent * 10 + (text[i].unicode() - u'0'), 1'000'000'000);
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
        if (negative)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;
    return lead == INT64_MIN ? INT64_MIN : lead + exponent;
}

void checkOne(const QString &text) {
    const QString trimmed = text.trimmed();
    const std::optional<int64_t> lead = leadingExponent(trimmed);
    const bool isZero = lead && *lead == INT64_MIN;
    // 1e308 fits in a double and 1e309 does not; between them it depends on the digits.
    const bool fits = lead && (isZero || *lead <= 307);
    const bool tooLarge = lead && !isZero && *lead >= 309;

    double value = 0.0;
    try {
        value = numberFromText(text);
    } catch (const TypeMismatchError &) {
        if (lead)
            fail("a plain number was called a type mismatch", text);
        return;
    } catch (const OverflowError &) {
        if (!lead)
            fail("text that is not a number was called an overflow", text);
        if (fits)
            fail("a number within a double's range was called an overflow", text);
        return;
    } catch (const ProgramError &) {
        fail("a program error other than the two kinds", text);
    } catch (...) {
        fail("an exception that is not a program error", text);
    }

    if (!std::isfinite(value))
        fail("returned a value that is not finite", text);
    if (!lead)
        fail("text that is not a number was given a value", text);
    if (tooLarge)
        fail("a number beyond a double's range was given a value", text);

    // The trimmed text is plain ASCII here, and the process runs in the C locale.
    const std::string ascii = trimmed.toStdString();
    const double expected = std::strtod(ascii.c_str(), nullptr);
    const bool subnormal = std::fabs(expected) < DBL_MIN;
    if (!(value == expected || (subnormal && value == 0.0)))
        fail("the value differs from strtod's", text);
}

// What reading a text with one reader gave: an error, or the bits of a value.
enum class Reading { Value, TypeMismatch, Overflow, Other };
struct Outcome {
    Reading reading = Reading::Other;
    uint64_t bits = 0;
    bool operator==(const Outcome &) const = default;
};

Outcome outcomeOf(const QString &text, DigitsReader reader) {
    try {
        return {Reading::Value, std::bit_cast<uint64_t>(numberFromText(text, reader))};
    } catch (const TypeMismatchError &) {
        return {Reading::TypeMismatch};
    } catch (const OverflowError &) {
        return {Reading::Overflow};
    } catch (...) {
        return {Reading::Other};
    }
}

void compareReaders(const QString &text) {
    if (LibraryReadsDoubles &&
        outcomeOf(text, DigitsReader::Library) != outcomeOf(text, DigitsReader::Qt))
        fail("the two readers of the digits differ", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const char *chars = reinterpret_cast<const char *>(data);
    for (const QString &text :
         {QString::fromUtf8(chars, qsizetype(size)), QString::fromLatin1(chars, qsizetype(size))}) {
        checkOne(text);
        compareReaders(text);
    }
    return 0;
}
