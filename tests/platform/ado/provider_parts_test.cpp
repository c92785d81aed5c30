// The providers' small parts: connection strings, exact numbers as text, and
// the SQLite spelling of isnull calls.
#include <gtest/gtest.h>

#include "connection_string.h"
#include "decimal_text.h"
#include "provider_error.h"
#include "sqlite_dialect.h"

namespace corvane::ado {
namespace {

// Each case gives a connection string and the provider, SQLite file and libpq keyword text that
// ParseConnectionString must yield. Keywords and the provider name match regardless of case and
// surrounding spaces. A value may be in double or single quotes, where a doubled quote stands for
// one quote, so a semicolon inside quotes stays part of the value. A string without Provider is
// SQLite.
TEST(ConnectionStringTest, ChoosesTheProviderAndWhatItOpens) {
    struct Case {
        const char* text;
        ProviderKind provider;
        const char* dataSource;
        // Holds the text after "Provider=PostgreSQL;" unchanged, for libpq to read, so a semicolon
        // inside a libpq-quoted value such as password='a;b' does not split it; it stays empty for
        // SQLite, as dataSource does for PostgreSQL.
        const char* conninfo;
    } cases[] = {
        {"Provider=SQLite;Data Source=/tmp/ledger.db", ProviderKind::SQLite, "/tmp/ledger.db", ""},
        {"Data Source=ledger.db", ProviderKind::SQLite, "ledger.db", ""},  // SQLite is the default
        {" provider = sqlite ; DATA SOURCE = a b.db ;", ProviderKind::SQLite, "a b.db", ""},
        {"Data Source=\"semi;colon \"\"quoted\"\".db\"", ProviderKind::SQLite, "semi;colon \"quoted\".db",
         ""},
        {"Data Source='it''s.db'", ProviderKind::SQLite, "it's.db", ""},
        {"Provider=PostgreSQL;host=/tmp/pg port=5432 dbname=ledger", ProviderKind::PostgreSQL, "",
         "host=/tmp/pg port=5432 dbname=ledger"},
        {"Provider=PostgreSQL;password='a;b' dbname=x", ProviderKind::PostgreSQL, "",
         "password='a;b' dbname=x"},
        {"Provider=PostgreSQL;", ProviderKind::PostgreSQL, "", ""},
    };
    // The input string is streamed into each failure message, so a failing expectation names its
    // case.
    for (const Case& c : cases) {
        ConnectionTarget target = ParseConnectionString(c.text);
        EXPECT_EQ(target.provider, c.provider) << c.text;
        EXPECT_EQ(target.dataSource, c.dataSource) << c.text;
        EXPECT_EQ(target.conninfo, c.conninfo) << c.text;
    }
}

// Each case must throw a ProviderError of kind ConnectionString with exactly this message. An
// empty string and one without Data Source both fail as naming no database file.
// Provider=PostgreSQL placed after another keyword is refused, because the server keywords must
// follow it directly.
TEST(ConnectionStringTest, RefusesWhatItCannotRead) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "Invalid connection string: Data Source names no database file"},
        {"Provider=SQLite", "Invalid connection string: Data Source names no database file"},
        {"Provider=Oracle;Data Source=x",
         "Invalid connection string: unknown provider \"Oracle\" (known: SQLite, PostgreSQL)"},
        {"Data Source=x;Provider=PostgreSQL;host=h",
         "Invalid connection string: Provider=PostgreSQL must come first, followed by the server's keywords"},
        {"Data Source=x;User=me", "Invalid connection string: unknown keyword \"User\""},
        {"Data Source=x;Data Source=y", "Invalid connection string: Data Source is given twice"},
        {"ledger.db", "Invalid connection string: \"ledger.db\" is not of the form keyword=value"},
        {"Data Source=\"x.db", "Invalid connection string: the value of Data Source lacks its closing quote"},
        {"Data Source=\"x\"y", "Invalid connection string: text after the quoted value of Data Source"},
    };
    for (const Case& c : cases) {
        try {
            ParseConnectionString(c.text);
            // Reached only if the text was accepted; an exception other than ProviderError is not
            // caught here and fails the test.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ProviderError& error) {
            EXPECT_EQ(error.failure(), ProviderFailure::ConnectionString);
            EXPECT_STREQ(error.what(), c.message) << c.text;
        }
    }
}

// AddCredentials keeps user and password in their own fields instead of writing them into
// conninfo, so a password with a quote such as it's needs no escaping, and a user= keyword already
// in the string is left alone.
TEST(ConnectionStringTest, CredentialsGoToTheServerOnly) {
    ConnectionTarget server = ParseConnectionString("Provider=PostgreSQL;host=h user=other");
    AddCredentials(server, "ledger", "it's");
    EXPECT_EQ(server.conninfo, "host=h user=other") << "the keywords stay as given";
    EXPECT_EQ(server.user, "ledger");
    EXPECT_EQ(server.password, "it's");

    ConnectionTarget embedded = ParseConnectionString("Data Source=x.db");
    // A SQLite target takes empty credentials, but a non-empty user throws a ProviderError.
    AddCredentials(embedded, "", "");  // nothing given: nothing to refuse
    EXPECT_THROW(AddCredentials(embedded, "ledger", ""), ProviderError);
}

TEST(DecimalTextTest, ParsesIntoCanonicalText) {
    std::pair<const char*, const char*> cases[] = {
        {"12.30", "12.30"},
        {"-0.5", "-0.5"},
        {"+7", "7"},
        {"007.10", "7.10"},
        {".5", "0.5"},
        {"5.", "5"},
        {"-0.00", "0.00"},
        {"1.5e3", "1500"},
        {"1.25E-3", "0.00125"},
        {"12345e-2", "123.45"},
        {"1.50e1", "15.0"},
        {"123456789012345678901234567890.123", "123456789012345678901234567890.123"},
    };
    for (auto [text, canonical] : cases) {
        std::optional<Decimal> parsed = ParseDecimal(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(parsed->text, canonical) << text;
    }
    // Each of these yields an empty optional rather than throwing: empty or sign-only text, a lone
    // point, an exponent without digits, stray letters or points, a leading space, NaN, and
    // exponents far out of range either way.
    for (const char* bad :
         {"", "-", ".", "1e", "1e+", "12a", "1.2.3", " 1", "NaN", "1e401", "1e-999999999999"}) {
        EXPECT_FALSE(ParseDecimal(bad)) << bad;
    }
}

TEST(DecimalTextTest, RoundsHalfAwayFromZeroToTheScale) {
    struct Case {
        const char* value;
        int scale;
        const char* rounded;
    } cases[] = {
        {"2.675", 2, "2.68"},  {"-2.675", 2, "-2.68"}, {"2.674", 2, "2.67"}, {"9.995", 2, "10.00"},
        {"-0.004", 2, "0.00"}, {"12", 3, "12.000"},    {"0.5", 0, "1"},      {"99.5", 0, "100"},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundDecimal(Decimal{c.value}, c.scale).text, c.rounded) << c.value;
    // The given number of zero fraction digits is appended; INT64_MIN has no positive int64
    // counterpart, yet its magnitude must still print in full.
    EXPECT_EQ(DecimalFromInteger(-42, 2).text, "-42.00");
    EXPECT_EQ(DecimalFromInteger(0, 0).text, "0");
    EXPECT_EQ(DecimalFromInteger(INT64_MIN, 1).text, "-9223372036854775808.0");
}

// A scale of 0 or more rounds to that many places. A scale of -1 gives the short decimal the
// double came from, so 0.1 + 0.2, whose binary value lies just above 0.3, gives 0.3.
TEST(DecimalTextTest, RecoversTheDecimalBehindADouble) {
    EXPECT_EQ(DecimalFromDouble(0.1 + 0.2, 2)->text, "0.30");
    EXPECT_EQ(DecimalFromDouble(0.1 + 0.2, -1)->text, "0.3");
    EXPECT_EQ(DecimalFromDouble(1234567890123.45, 2)->text, "1234567890123.45");
    EXPECT_EQ(DecimalFromDouble(-1234567890123.45, -1)->text, "-1234567890123.45");
    EXPECT_EQ(DecimalFromDouble(1e20, -1)->text, "100000000000000000000");
    // The double nearest 2.675 lies just below it, so rounding its exact binary value would give
    // 2.67; 2.68 shows that rounding starts from the recovered decimal.
    EXPECT_EQ(DecimalFromDouble(2.675, 2)->text, "2.68") << "the decimal 2.675, not the double below it";
    EXPECT_EQ(DecimalFromDouble(-0.05, 4)->text, "-0.0500");
    EXPECT_EQ(DecimalFromDouble(-0.0, 2)->text, "0.00");
    EXPECT_EQ(DecimalFromDouble(4273.504274, 6)->text, "4273.504274");
    EXPECT_EQ(DecimalFromDouble(17, 0)->text, "17");
    // Infinity has no decimal form, so the optional is empty.
    EXPECT_FALSE(DecimalFromDouble(1.0 / 0.0, 2));
}

// Decimal text is split into an unsigned mantissa, a scale and a sign; for example, 12.30 becomes
// 1230 at scale 2. The cases put the limits at 2^96 - 1 for the mantissa and 28 for the scale.
TEST(DecimalTextTest, FitsIntoTheMantissaAndScaleOfADecimalOrNot) {
    using Mantissa = ScaledDecimal::Mantissa;
    // 10^28 exceeds 64 bits, so it is built by repeated multiplication rather than written as a
    // literal.
    const Mantissa ten28 = [] {
        Mantissa value = 1;
        for (int i = 0; i < 28; ++i) value *= 10;
        return value;
    }();
    struct Case {
        const char* text;
        Mantissa mantissa;
        int scale;
        bool negative;
    } cases[] = {
        {"12.30", 1230, 2, false},
        {"-0.05", 5, 2, true},
        {"0.00", 0, 2, false},
        {"0.0000000000000000000000000001", 1, 28, false},
        // Only trailing zeros of the fraction go, and only where they must.
        {"0.00000000000000000000000000010000", 1, 28, false},
        {"1.0000000000000000000000000000000", ten28, 28, false},
        {"10000000000000000000000000000.00", ten28, 0, false},
        {"-79228162514264337593543950335", (Mantissa{1} << 96) - 1, 0, true},
    };
    // -0.05 keeps 5 with negative set. Trailing zeros past the 28th fraction digit are dropped:
    // 0.0…10000 gives 1 at scale 28, and 1.0…0 with 31 fraction digits gives 10^28 at scale 28.
    // Zeros within the limit stay, so 10…0.00 keeps its integer digits at scale 0.
    for (const Case& c : cases) {
        std::optional<ScaledDecimal> scaled = ScaledFromDecimal(c.text);
        ASSERT_TRUE(scaled) << c.text;
        EXPECT_TRUE(scaled->mantissa == c.mantissa) << c.text;
        EXPECT_EQ(scaled->scale, c.scale) << c.text;
        EXPECT_EQ(scaled->negative, c.negative) << c.text;
    }
    // None of these fits without losing a digit: a nonzero digit in fraction place 29; a magnitude
    // of 2^96; 30 integer digits with a fraction; and 10.0…01 with 28 fraction digits, whose
    // mantissa 10^29 + 1 exceeds 2^96.
    for (const char* lost : {"0.00000000000000000000000000001", "79228162514264337593543950336",
                             "123456789012345678901234567890.123", "10.0000000000000000000000000001"}) {
        EXPECT_FALSE(ScaledFromDecimal(lost)) << lost;
    }
}

// Only the name isnull followed, perhaps after spaces, by an opening parenthesis is wrapped in
// double quotes, in its own case. The postfix isnull operator, longer names, bracketed names and
// anything inside string literals, quoted identifiers or comments stay as they are. A doubled
// quote does not end a literal, and an unterminated literal leaves the rest of the text untouched.
TEST(SqliteDialectTest, QuotesIsnullCallsOnly) {
    std::pair<const char*, const char*> cases[] = {
        {"select isnull(a,'') as A", "select \"isnull\"(a,'') as A"},
        {"where isnull(cinvalider,'') =''  and ISNULL (x,'')<>''",
         "where \"isnull\"(cinvalider,'') =''  and \"ISNULL\" (x,'')<>''"},
        {"where a isnull", "where a isnull"},
        {"where a isnull and b", "where a isnull and b"},
        {"select 'isnull(' , \"isnull(\" -- isnull(x)\n", "select 'isnull(' , \"isnull(\" -- isnull(x)\n"},
        {"select myisnull(a), isnull_x(b), [isnull](c) /* isnull( */",
         "select myisnull(a), isnull_x(b), [isnull](c) /* isnull( */"},
        {"select 'it''s', isnull(a,'')", "select 'it''s', \"isnull\"(a,'')"},
        {"select 'unterminated isnull(", "select 'unterminated isnull("},
    };
    for (auto [sql, quoted] : cases) EXPECT_EQ(QuoteIsnullCalls(sql), quoted) << sql;
}

}  // namespace
}  // namespace corvane::ado
