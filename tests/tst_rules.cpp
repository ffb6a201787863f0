// The plain rules under the windows: 16-bit arithmetic, rounding, numbers typed into boxes,
// and the random totals of the reveal.
#include "core/int16.h"
#include "core/number_text.h"
#include "core/program_error.h"
#include "core/random.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <bit>
#include <cmath>
#include <limits>

// Each *_data slot fills a table whose rows QTest runs, one by one, through the slot of the same
// name, which fetches the columns by name.
class RulesTest : public QObject {
    Q_OBJECT
private slots:
    void arithmetic_data();
    void arithmetic();
    void rounding_data();
    void rounding();
    void numberText_data();
    void numberText();
    void numberTextReadersAgreeOnFuzzSeeds();
    void randomDrawFromBits_data();
    void randomDrawFromBits();
    void randomSequencesDifferBySeed();
};

// Which int16 function a row of arithmetic_data calls.
enum class Op { Add, Subtract, Multiply };
// What numberFromText must do with a row's text: return a value, or throw OverflowError or
// TypeMismatchError. For the two error outcomes the expected column is ignored.
enum class Outcome { Value, Overflow, TypeMismatch };
// Registering both enums lets QTest::addColumn and QFETCH carry them as column types.
Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(Outcome)

void RulesTest::arithmetic_data() {
    QTest::addColumn<Op>("op");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    // When overflows is true the expected column is unused and is written as 0.
    QTest::addColumn<bool>("overflows");
    QTest::addColumn<int>("expected");
    // 32760 + 7 = 32767 is exactly the top of the range; 32760 + 60 = 32820 is past it.
    QTest::newRow("add in range") << Op::Add << 32760 << 7 << false << 32767;
    QTest::newRow("add past top") << Op::Add << 32760 << 60 << true << 0;
    // -32760 - 8 = -32768 fits exactly; one more, -32769, overflows.
    QTest::newRow("add to bottom") << Op::Add << -32760 << -8 << false << -32768;
    QTest::newRow("add past bottom") << Op::Add << -32760 << -9 << true << 0;
    QTest::newRow("subtract to bottom") << Op::Subtract << -32767 << 1 << false << -32768;
    // 0 - (-32768) = 32768, one past the top, so the bottom value cannot be negated.
    QTest::newRow("subtract past top") << Op::Subtract << 0 << -32768 << true << 0;
    QTest::newRow("multiply negative") << Op::Multiply << 12 << -5 << false << -60;
    // 3277 * 10 = 32770 overflows, while -4096 * 8 reaches -32768 exactly.
    QTest::newRow("multiply past top") << Op::Multiply << 3277 << 10 << true << 0;
    QTest::newRow("multiply to bottom") << Op::Multiply << -4096 << 8 << false << -32768;
}

void RulesTest::arithmetic() {
    QFETCH(Op, op);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(bool, overflows);
    QFETCH(int, expected);
    // The lambda defers the call so that QVERIFY_THROWS_EXCEPTION can run it inside its own try
    // block.
    const auto apply = [&] {
        switch (op) {
        case Op::Add:
            return int16::add(a, b);
        case Op::Subtract:
            return int16::subtract(a, b);
        case Op::Multiply:
            return int16::multiply(a, b);
        }
        // Reached only for an Op outside the three cases; every return yields int16::Value, the
        // type the lambda deduces.
        return int16::Value{};
    };
    if (overflows)
        QVERIFY_THROWS_EXCEPTION(OverflowError, apply());
    else
        QCOMPARE(apply(), expected);
}

void RulesTest::rounding_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("overflows");
    QTest::addColumn<int>("expected");
    // Exact halves go to the nearest even integer: 32.5 goes to 32 and 27.5 goes to 28, not always
    // up.
    QTest::newRow("32.5 to even") << 32.5 << false << 32;
    QTest::newRow("27.5 to even") << 27.5 << false << 28;
    QTest::newRow("24.5 to even") << 24.5 << false << 24;
    QTest::newRow("23.5 to even") << 23.5 << false << 24;
    // -0.5 goes to the even 0 rather than to -1, and -1.5 goes to -2.
    QTest::newRow("-0.5 to zero") << -0.5 << false << 0;
    QTest::newRow("-1.5 to even") << -1.5 << false << -2;
    // Any amount above one half rounds up, so only exact halves go to even.
    QTest::newRow("just above half") << 2.5000001 << false << 3;
    QTest::newRow("top") << 32767.4 << false << 32767;
    // 32767.5 rounds to the even 32768, one past the top, so it overflows; -32768.5 rounds to the
    // even -32768 and fits.
    QTest::newRow("rounds past top") << 32767.5 << true << 0;
    QTest::newRow("bottom half to even") << -32768.5 << false << -32768;
    // -32768.6 rounds to -32769, one below the bottom.
    QTest::newRow("past bottom") << -32768.6 << true << 0;
    // 1093 * 30 = 32790, the points that 1093 orange squares add in scoring.
    QTest::newRow("box of 1093 oranges") << 32790.0 << true << 0;
    // NaN and infinity have no integer to round to, and both are reported as overflow.
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << true << 0;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << true << 0;
}

void RulesTest::rounding() {
    QFETCH(double, value);
    QFETCH(bool, overflows);
    QFETCH(int, expected);
    if (overflows)
        QVERIFY_THROWS_EXCEPTION(OverflowError, int16::fromDouble(value));
    else
        QCOMPARE(int16::fromDouble(value), expected);
}

void RulesTest::numberText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<double>("expected");
    QTest::newRow("digit") << "2" << Outcome::Value << 2.0;
    QTest::newRow("negative") << "-1" << Outcome::Value << -1.0;
    QTest::newRow("plus sign") << "+3" << Outcome::Value << 3.0;
    QTest::newRow("fraction") << "5.5" << Outcome::Value << 5.5;
    QTest::newRow("leading point") << ".5" << Outcome::Value << 0.5;
    QTest::newRow("trailing point") << "4." << Outcome::Value << 4.0;
    // Blanks and tabs around the number are dropped; a blank inside the digits ("1 2") is refused
    // below.
    QTest::newRow("blanks around") << "  0.5\t" << Outcome::Value << 0.5;
    QTest::newRow("exponent") << "1e2" << Outcome::Value << 100.0;
    QTest::newRow("negative exponent") << "-2.5E-1" << Outcome::Value << -0.25;
    // A value too small for a double reads as 0 rather than as an error.
    QTest::newRow("underflow is zero") << "1e-400" << Outcome::Value << 0.0;
    QTest::newRow("deep underflow is zero") << "-1e-5000" << Outcome::Value << 0.0;
    // The exponent has 20 digits, more than a 64-bit integer holds, and the text must still read
    // as 0.
    QTest::newRow("underflow, huge exponent") << "1e-99999999999999999999" << Outcome::Value << 0.0;
    QTest::newRow("underflow behind zeros") << "0.0001e-310" << Outcome::Value << 0.0;
    // 12345e-4 = 1.2345: here the mantissa has more digits than the negative exponent takes away.
    QTest::newRow("large digits, small exponent") << "12345e-4" << Outcome::Value << 1.2345;
    QTest::newRow("empty") << "" << Outcome::TypeMismatch << 0.0;
    QTest::newRow("blank") << "   " << Outcome::TypeMismatch << 0.0;
    QTest::newRow("letters") << "abc" << Outcome::TypeMismatch << 0.0;
    QTest::newRow("digits then letters") << "12abc" << Outcome::TypeMismatch << 0.0;
    QTest::newRow("inner blank") << "1 2" << Outcome::TypeMismatch << 0.0;
    // Only a point separates the fraction; a comma is refused.
    QTest::newRow("decimal comma") << "0,5" << Outcome::TypeMismatch << 0.0;
    QTest::newRow("hexadecimal") << "0x10" << Outcome::TypeMismatch << 0.0;
    // Words for infinity and NaN are refused, although each names a double.
    QTest::newRow("infinity") << "inf" << Outcome::TypeMismatch << 0.0;
    QTest::newRow("infinity word") << "-Infinity" << Outcome::TypeMismatch << 0.0;
    QTest::newRow("nan") << "nan" << Outcome::TypeMismatch << 0.0;
    QTest::newRow("two signs") << "+-1" << Outcome::TypeMismatch << 0.0;
    QTest::newRow("sign alone") << "+" << Outcome::TypeMismatch << 0.0;
    QTest::newRow("bare exponent") << "e5" << Outcome::TypeMismatch << 0.0;
    // Only ASCII digits count, so the full-width digit two is refused.
    QTest::newRow("full-width digit") << QString::fromUtf8("２") << Outcome::TypeMismatch << 0.0;
    // A value beyond the largest double throws OverflowError, not TypeMismatchError.
    QTest::newRow("too large") << "1e400" << Outcome::Overflow << 0.0;
    QTest::newRow("too large negative") << "-1e999" << Outcome::Overflow << 0.0;
    QTest::newRow("too large, huge exponent")
        << "1e99999999999999999999" << Outcome::Overflow << 0.0;
    // 1234.5e306 is about 1.2e309, past the largest double (about 1.8e308).
    QTest::newRow("too large behind a point") << "1234.5e306" << Outcome::Overflow << 0.0;
    QTest::newRow("too large, plus exponent") << "1E+400" << Outcome::Overflow << 0.0;
    // Exponents at and beyond the largest 64-bit integer, and 20 digits long.
    QTest::newRow("exponent 2^63-1") << "1e9223372036854775807" << Outcome::Overflow << 0.0;
    // 2^63 no longer fits a signed 64-bit integer, yet the text must still read as overflow.
    QTest::newRow("exponent 2^63") << "1e9223372036854775808" << Outcome::Overflow << 0.0;
    // Negative exponents at and past the 64-bit limit all give 0.
    QTest::newRow("exponent -(2^63-1)") << "1e-9223372036854775807" << Outcome::Value << 0.0;
    QTest::newRow("exponent -2^63") << "1e-9223372036854775808" << Outcome::Value << 0.0;
    QTest::newRow("exponent -2^63-1") << "1e-9223372036854775809" << Outcome::Value << 0.0;
    // The three digits after the point take the value three more powers of ten down, to
    // 10^-(2^63+2), which still reads as 0.
    QTest::newRow("small, exponent -(2^63-1)")
        << "0.001e-9223372036854775807" << Outcome::Value << 0.0;
    // A sign and a point with the largest exponent give -10^(2^63-4), which reads as overflow.
    QTest::newRow("negative, exponent 2^63-1")
        << "-0.001e+9223372036854775807" << Outcome::Overflow << 0.0;
    QTest::newRow("20-digit exponent") << "5e12345678901234567890" << Outcome::Overflow << 0.0;
    QTest::newRow("20-digit negative exponent")
        << "5e-12345678901234567890" << Outcome::Value << 0.0;
    // An exponent made only of zeros is 0, so the value is 7; with a minus sign and a final 1 it
    // is -1, giving 0.7.
    QTest::newRow("exponent of zeros") << "7e00000000000000000000000" << Outcome::Value << 7.0;
    QTest::newRow("exponent behind zeros") << "7e-0000000000000000000001" << Outcome::Value << 0.7;
    // A zero mantissa gives 0 at any exponent, even one that would overflow with any other digit.
    QTest::newRow("zero, huge exponent") << "0e9223372036854775807" << Outcome::Value << 0.0;
    QTest::newRow("zeros, huge exponent")
        << "000.000e99999999999999999999" << Outcome::Value << 0.0;
    // Long runs of zeros before and after the first digit.
    QTest::newRow("leading zeros") << QString(400, QLatin1Char('0')) + "3" << Outcome::Value << 3.0;
    QTest::newRow("zeros after the point, then exponent")
        << "0." + QString(400, QLatin1Char('0')) + "25e402" << Outcome::Value << 25.0;
    QTest::newRow("zeros after the point only")
        << "0." + QString(400, QLatin1Char('0')) + "1" << Outcome::Value << 0.0;
    QTest::newRow("trailing zeros")
        << "2" + QString(400, QLatin1Char('0')) << Outcome::Overflow << 0.0;
    QTest::newRow("trailing zeros, exponent back")
        << "2" + QString(400, QLatin1Char('0')) + "e-400" << Outcome::Value << 2.0;
    QTest::newRow("trailing fraction zeros")
        << "1.5" + QString(400, QLatin1Char('0')) << Outcome::Value << 1.5;
    // Zeros between other digits count: 100.0025e-2 is 1.000025.
    QTest::newRow("inner zeros kept") << "100.0025e-2" << Outcome::Value << 1.000025;
    // At the edges of a double.
    QTest::newRow("largest double")
        << "1.7976931348623157e308" << Outcome::Value << 1.7976931348623157e308;
    // 1.8e308 is just past the largest double, about 1.7976931348623157e308.
    QTest::newRow("just too large") << "1.8e308" << Outcome::Overflow << 0.0;
    QTest::newRow("smallest double")
        << "4.9406564584124654e-324" << Outcome::Value << 4.9406564584124654e-324;
    // 2e-324 is below half the smallest double (about 2.47e-324), so it rounds to 0.
    QTest::newRow("below the smallest") << "2e-324" << Outcome::Value << 0.0;
    QTest::newRow("exponent without digits") << "1e+" << Outcome::TypeMismatch << 0.0;
    QTest::newRow("two points") << "1.2.3" << Outcome::TypeMismatch << 0.0;
    QTest::newRow("point alone") << "." << Outcome::TypeMismatch << 0.0;
    // A NUL character between the digits makes the text no number.
    QTest::newRow("NUL inside") << QStringLiteral("1") + QChar(0) + QStringLiteral("2")
                                << Outcome::TypeMismatch << 0.0;
}

// The readers of the digits this build has: Qt's always, the standard library's where it has one.
QList<DigitsReader> digitsReaders() {
    // Qt's reader is always listed; LibraryReadsDoubles adds the standard library's reader to it.
    QList<DigitsReader> readers{DigitsReader::Qt};
    if (LibraryReadsDoubles)
        readers << DigitsReader::Library;
    return readers;
}

void RulesTest::numberText() {
    QFETCH(QString, text);
    QFETCH(Outcome, outcome);
    QFETCH(double, expected);
    // Each row is checked against every reader the build has, so all of them must give the same
    // results on this table.
    for (const DigitsReader reader : digitsReaders()) {
        switch (outcome) {
        case Outcome::Value:
            QCOMPARE(numberFromText(text, reader), expected);
            break;
        case Outcome::Overflow:
            QVERIFY_THROWS_EXCEPTION(OverflowError, numberFromText(text, reader));
            break;
        case Outcome::TypeMismatch:
            QVERIFY_THROWS_EXCEPTION(TypeMismatchError, numberFromText(text, reader));
            break;
        }
    }
    // The reader the program uses.
    if (outcome == Outcome::Value)
        QCOMPARE(numberFromText(text), expected);
}

// What reading a text gave: the value's bits, or which error.
QString readingOf(const QString &text, DigitsReader reader) {
    try {
        const double value = numberFromText(text, reader);
        // The value's bit pattern in hex: comparing these strings is exact, tells -0 from 0, and
        // never merges neighbouring doubles as a fuzzy compare would.
        return QString::number(std::bit_cast<quint64>(value), 16);
    } catch (const OverflowError &) {
        return QStringLiteral("overflow");
    } catch (const TypeMismatchError &) {
        return QStringLiteral("type mismatch");
    }
}

void RulesTest::numberTextReadersAgreeOnFuzzSeeds() {
    if (!LibraryReadsDoubles)
        QSKIP("the standard library here reads no doubles: Qt's reader is the only one");
    // NUMBER_TEXT_SEEDS is a directory path given by the build; each file in it is one fuzz input.
    const QDir seeds(QStringLiteral(NUMBER_TEXT_SEEDS));
    const QStringList names = seeds.entryList(QDir::Files);
    // An empty or missing directory fails the test, because with no files nothing would be
    // checked.
    QVERIFY(!names.isEmpty());
    for (const QString &name : names) {
        QFile file(seeds.filePath(name));
        // A file that will not open fails the test instead of being skipped.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // As the fuzzer reads them.
        for (const QString &text : {QString::fromUtf8(bytes), QString::fromLatin1(bytes)})
            QCOMPARE(readingOf(text, DigitsReader::Qt), readingOf(text, DigitsReader::Library));
    }
}

void RulesTest::randomDrawFromBits_data() {
    // The generator's raw 32-bit draws at their edges, and the value each must give: uniform
    // values in [0, 1) reach 0 itself and stop at the largest float below 1.
    QTest::addColumn<quint32>("bits");
    QTest::addColumn<float>("expected");
    // 1 - 2^-24, the largest float below 1.
    const float belowOne = std::nextafter(1.0f, 0.0f);
    QTest::newRow("none set") << 0u << 0.0f;
    // 0xFFFFFFFF / 2^32 is 1 - 2^-32, which as a float rounds up to 1.0; this row demands 1 -
    // 2^-24 instead.
    QTest::newRow("all set") << 0xFFFFFFFFu << belowOne;
    QTest::newRow("all but the lowest set") << 0xFFFFFFFEu << belowOne;
    // 0x80000000 is 2^31, half of 2^32, so the draw is exactly 0.5.
    QTest::newRow("top bit only") << 0x80000000u << 0.5f;
}

void RulesTest::randomDrawFromBits() {
    QFETCH(quint32, bits);
    QFETCH(float, expected);
    const float r = programRandom::fromBits(bits);
    // Exactly: QCOMPARE takes floats a step apart, 1.0 and the largest below it, as equal.
    QVERIFY2(r == expected, qPrintable(QString::number(double(r), 'g', 17)));
    // The reveal shows floor(r * 600) + 100: a draw of 1.0 would show 700.
    const int n = static_cast<int>(std::floor(r * 600.0)) + 100;
    QVERIFY(n >= 100 && n <= 699);
}

void RulesTest::randomSequencesDifferBySeed() {
    const auto firstDraws = [](std::uint64_t seed) {
        // Seeding sets the shared state that next() draws from, so each call to firstDraws starts
        // the sequence over.
        programRandom::seed(seed);
        QList<float> draws;
        for (int i = 0; i < 8; ++i)
            draws << programRandom::next();
        return draws;
    };
    // The same seed repeats all eight draws, while seeds 1 and 2 must differ in at least one of
    // them.
    QCOMPARE(firstDraws(1), firstDraws(1));
    QVERIFY(firstDraws(1) != firstDraws(2));
    // Two clock seeds a few microseconds apart still differ.
    programRandom::seedFromClock();
    const float a = programRandom::next();
    // Two milliseconds pass between the two clock seeds.
    QTest::qWait(2);
    programRandom::seedFromClock();
    // Only the first draw after each seeding is compared.
    QVERIFY(programRandom::next() != a);
}

QTEST_GUILESS_MAIN(RulesTest)
#include "tst_rules.moc"
