// The suite's format models: one table of cases, checked on the C++ formatter and through SQL on
// each backend, so a layout renders to the same bytes everywhere.
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "routines/FormatModels.h"
#include "routines/SuiteSqlText.h"

namespace norix::suite {
namespace {

struct NumberCase {
    const char* value;
    const char* model;
    const char* nls;
    const char* expected;
};

// Each case lists the value, the model, an optional NLS setting and the exact text. With ',.' the
// decimal mark is ',' and the group mark '.', so 1234.5 in 9G999D99 gives ' 1.234,50', with the
// leading space kept for the sign. A value too wide for the model, such as 12345 in 999, fills the
// width plus the sign slot with '#'.
const NumberCase kNumbers[] = {
    {"1234.5", "9G999D99", "NLS_NUMERIC_CHARACTERS=',.'", " 1.234,50"},
    {"1234.5", "FM9G999D99", "NLS_NUMERIC_CHARACTERS=',.'", "1.234,5"},
    {"-1234.567", "9G999D99", "NLS_NUMERIC_CHARACTERS=',.'", "-1.234,57"},
    {"1234", "99G999", "NLS_NUMERIC_CHARACTERS=',.'", "  1.234"},
    {"1234.5", "9,999.99", "", " 1,234.50"},
    {"1234.5", "9G999D99", "", " 1,234.50"},
    {"0", "999", "", "   0"},
    {"0.5", "999.99", "", "    .50"},
    {"0.5", "990.99", "", "   0.50"},
    {"-5", "999", "", "  -5"},
    {"5", "0999", "", " 0005"},
    {"12", "FM00000", "", "00012"},
    {"12345", "999", "", "####"},
    {"1.005", "9.99", "", " 1.01"},
    {"-0.001", "9.99", "", "  .00"},
    {"5", "S999", "", "  +5"},
    {"-5", "999S", "", "  5-"},
    {"-5", "999MI", "", "  5-"},
    {"5", "999MI", "", "  5 "},
    {"5", "FM999MI", "", "5"},
    {"1.5", "FM999.99", "", "1.5"},
    {"1", "FM999.99", "", "1."},
    {"1.5", "FM990.00", "", "1.50"},
    {"12.345", "99999.999", "", "    12.345"},
};

struct DateCase {
    const char* model;
    const char* expected;
};

// Sunday, 1 March 2026, 18:05:09.
const DateCase kDates[] = {
    {"DD/MM/YYYY", "01/03/2026"},
    {"DD/MM/YY HH24:MI:SS", "01/03/26 18:05:09"},
    {"HH:MI", "06:05"},
    {"FMDD/MM/YYYY", "1/3/2026"},
    {"DD \"de\" FMMonth", "01 de Março"},
    {"MONTH/YYYY", "MARÇO    /2026"},
    {"Dy, DD mon", "Dom, 01 mar"},
    {"DAY|", "DOMINGO      |"},
};

// Checks the C++ formatter against both tables, then checks that an unknown element, a second
// decimal point and an unknown date element each raise FormatModelError.
TEST(FormatModels, NumbersAndDates) {
    for (const NumberCase& c : kNumbers)
        EXPECT_EQ(
            formatNumber(QString::fromUtf8(c.value), QString::fromUtf8(c.model), QString::fromUtf8(c.nls)),
            QString::fromUtf8(c.expected))
            << c.value << " " << c.model;
    const QDateTime when(QDate(2026, 3, 1), QTime(18, 5, 9));
    for (const DateCase& c : kDates)
        EXPECT_EQ(formatDate(when, QString::fromUtf8(c.model)), QString::fromUtf8(c.expected)) << c.model;
    EXPECT_THROW(formatNumber(QStringLiteral("1"), QStringLiteral("9X9")), FormatModelError);
    EXPECT_THROW(formatNumber(QStringLiteral("1"), QStringLiteral("9.9.9")), FormatModelError);
    EXPECT_THROW(formatDate(when, QStringLiteral("DD/Q")), FormatModelError);
}

// Only bare calls get the NORIX prefix. Text inside single quotes, qualified names like a.rpad,
// double-quoted identifiers and longer names like RPADX stay as they are. A space before the
// parenthesis, as in TRIM (y), still counts as a call.
TEST(FormatModels, SuiteCallsAreMappedOutsideQuotes) {
    EXPECT_EQ(
        mapSuiteFunctions(QStringLiteral("SELECT to_char(x, 'TO_CHAR(y)'), a.rpad(x), TRIM (y), \"NVL\"(z), "
                                         "RPADX(1), NVL(w,0) FROM t")),
        QStringLiteral("SELECT NORIX.to_char(x, 'TO_CHAR(y)'), a.rpad(x), NORIX.TRIM (y), \"NVL\"(z), "
                       "RPADX(1), NORIX.NVL(w,0) FROM t"));
}

class FormatFunctions : public test::DatabaseTest {
protected:
    // Builds 'SELECT <expression> AS R FROM DUAL', so every backend must accept FROM DUAL.
    QVariant select(const QString& expression, const QVariantMap& params) {
        return db().scalar(QStringLiteral("SELECT ") + expression + QStringLiteral(" AS R FROM DUAL"),
                           params);
    }
};

TEST_P(FormatFunctions, SameAsTheFormatter) {
    for (const NumberCase& c : kNumbers) {
        // An empty nls field in the table becomes a NULL parameter, not an empty string.
        const QVariant nls = *c.nls ? QVariant(QString::fromUtf8(c.nls)) : QVariant();
        EXPECT_EQ(select(QStringLiteral("NORIX.TO_CHAR(CAST(:v AS NUMERIC), :f, :n)"),
                         {{QStringLiteral("v"), QString::fromUtf8(c.value)},
                          {QStringLiteral("f"), QString::fromUtf8(c.model)},
                          {QStringLiteral("n"), nls}})
                      .toString(),
                  QString::fromUtf8(c.expected))
            << c.value << " " << c.model;
    }
    const QDateTime when(QDate(2026, 3, 1), QTime(18, 5, 9));
    for (const DateCase& c : kDates)
        EXPECT_EQ(select(QStringLiteral("NORIX.TO_CHAR(:d, :f)"),
                         {{QStringLiteral("d"), when}, {QStringLiteral("f"), QString::fromUtf8(c.model)}})
                      .toString(),
                  QString::fromUtf8(c.expected))
            << c.model;
}

// Text functions return NULL for empty text. RPAD of '' and TRIM of blanks give NULL, and NVL
// treats '' as missing.
TEST_P(FormatFunctions, EmptyTextIsNull) {
    struct Case {
        const char* expression;
        QVariant expected;
    };
    const Case cases[] = {
        {"NORIX.RPAD('AB', 5)", QStringLiteral("AB   ")},
        {"NORIX.RPAD('ABCDEF', 3)", QStringLiteral("ABC")},
        {"NORIX.RPAD('', 3)", QVariant()},
        {"NORIX.RPAD(12, 4)", QStringLiteral("12  ")},
        {"NORIX.TRIM('  a b ')", QStringLiteral("a b")},
        {"NORIX.TRIM('   ')", QVariant()},
        {"NORIX.NVL(NULL, 'x')", QStringLiteral("x")},
        {"NORIX.NVL('', 'x')", QStringLiteral("x")},
        {"NORIX.NVL('y', 'x')", QStringLiteral("y")},
        {"NORIX.NVL(CAST(NULL AS INTEGER), 0)", 0},
        {"NORIX.TO_CHAR(CAST(NULL AS NUMERIC), '999')", QVariant()},
    };
    for (const Case& c : cases) {
        const QVariant got = select(QString::fromUtf8(c.expression), {});
        // Nullness is compared first, and text only when a value is expected, so an integer result
        // such as 0 is checked through its string form.
        EXPECT_EQ(got.isNull(), c.expected.isNull()) << c.expression;
        if (!c.expected.isNull()) {
            EXPECT_EQ(got.toString(), c.expected.toString()) << c.expression;
        }
    }
}

NORIX_INSTANTIATE_BACKENDS(FormatFunctions);

}  // namespace
}  // namespace norix::suite
