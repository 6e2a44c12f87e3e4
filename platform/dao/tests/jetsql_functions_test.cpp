// The engine's operators \, Mod and ^, its functions and its date literals in every form,
// with the values the engine's documented rules give, on a real file; and the refusals of
// what is not translated.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dao/dao.h"
#include "platform/dao/tests/dao_testing.h"
#include "platform/sys/clock.h"
#include "platform/vb/datetime.h"
#include "platform/vb/tests/vb_testing.h"

namespace {

namespace dao = platform::dao;
namespace vb = platform::vb;
using dao::FieldType;
using platform::com::Variant;
using namespace dao_testing;

// Samples (ID, Name, Code, Amount, Stamp, Flag): a row of values, a row of Nulls, a row of
// negatives.
std::shared_ptr<dao::Database> make_samples(const std::string& file) {
    auto db = dao::Engine::instance().create(path_of(file));
    dao::TableDef t("Samples");
    t.add_field("ID", FieldType::Long)
        .add_field("Name", FieldType::Text, 30)
        .add_field("Code", FieldType::Long)
        .add_field("Amount", FieldType::Double)
        .add_field("Stamp", FieldType::Date)
        .add_field("Flag", FieldType::Boolean);
    db->tables().append(t);
    const struct {
        int id;
        Variant name, code, amount, stamp;
        bool flag;
    } rows[] = {
        {1, text(" Alder Road "), Variant(7), Variant(2.5),
         Variant::from_date(vb::DateSerial(2019, 12, 25) + vb::TimeSerial(14, 30, 15)), true},
        {2, Variant::null(), Variant::null(), Variant::null(), Variant::null(), false},
        {3, text("ash"), Variant(-7), Variant(-3.5), Variant::from_date(vb::DateSerial(2020, 2, 29)), false},
    };
    auto rs = db->open_recordset("Samples");
    for (const auto& r : rows) {
        rs->add_new();
        (*rs)["ID"].set_value(Variant(r.id));
        (*rs)["Name"].set_value(r.name);
        (*rs)["Code"].set_value(r.code);
        (*rs)["Amount"].set_value(r.amount);
        (*rs)["Stamp"].set_value(r.stamp);
        (*rs)["Flag"].set_value(Variant(r.flag));
        rs->update();
    }
    return db;
}

class JetFunctions : public ::testing::Test {
protected:
    void SetUp() override { db = make_samples("samples.mdb"); }
    // The one value of `expression` on the row with `id`.
    std::string value_of(const std::string& expression, int id = 1) {
        const auto rows = select_rows(*db, "SELECT " + expression + " FROM Samples WHERE ID = " + std::to_string(id));
        return rows.size() == 1 ? rows.front() : "rows: " + std::to_string(rows.size());
    }
    vb::testing::PinnedLocale locale{vb::testing::dotLocale()};
    std::shared_ptr<dao::Database> db;
};

struct ValueCase {
    const char* expression;
    int id;
    const char* value;
};

void expect_values(const std::vector<ValueCase>& cases,
                   const std::function<std::string(const std::string&, int)>& value_of) {
    for (const auto& c : cases) {
        try {
            EXPECT_EQ(value_of(c.expression, c.id), c.value) << c.expression << " on row " << c.id;
        } catch (const dao::Error& e) {
            ADD_FAILURE() << c.expression << " on row " << c.id << ": " << e.number() << " " << e.description();
        }
    }
}

}  // namespace

// \ rounds both sides half to even and truncates; Mod keeps the dividend's sign; ^ binds
// above unary minus and groups from the left; the levels are ^, unary -, * /, \, Mod, + -,
// then &.
TEST_F(JetFunctions, OperatorsFollowTheEnginesRulesAndPrecedence) {
    const std::vector<ValueCase> cases = {
        {"7 \\ 2", 1, "3"},
        {"-7 \\ 2", 1, "-3"},
        {"7.5 \\ 2", 1, "4"},
        {"6.5 \\ 2", 1, "3"},
        {"19 \\ 2.5", 1, "9"},
        {"Code \\ 2", 1, "3"},
        {"Amount \\ 1", 1, "2"},
        {"7 Mod 3", 1, "1"},
        {"-7 Mod 3", 1, "-1"},
        {"7 mod -3", 1, "1"},
        {"7.5 Mod 3", 1, "2"},
        {"5 Mod 2.5", 1, "1"},
        {"2 ^ 10", 1, "1024"},
        {"-2 ^ 2", 1, "-4"},
        {"(-2) ^ 2", 1, "4"},
        {"2 ^ -1", 1, "0.5"},
        {"-2 ^ -2", 1, "-0.25"},
        {"2 ^ 3 ^ 2", 1, "64"},
        {"2 + 3 * 4 ^ 2", 1, "50"},
        {"2 * -3 ^ 2", 1, "-18"},
        {"7 \\ 2 * 2", 1, "1"},
        {"20 \\ 3 Mod 4", 1, "2"},
        {"10 Mod 4 \\ 2", 1, "0"},
        {"7 Mod 4 + 1", 1, "4"},
        {"1 + 7 Mod 4", 1, "4"},
        {"Code Mod 4 & 'x'", 1, "3x"},
        {"7 \\ 2 = 3", 1, "-1"},
        {"Code ^ 2 > 40", 1, "-1"},
        {"Code \\ (1 + 1) - Code Mod 2", 1, "2"},
        // Null in, Null out.
        {"Null \\ 2", 1, "Null"},
        {"Code Mod 2", 2, "Null"},
        {"2 ^ Code", 2, "Null"},
    };
    expect_values(cases, [&](const std::string& e, int id) { return value_of(e, id); });
    // As conditions: -7 Mod 2 is -1.
    EXPECT_EQ(select_rows(*db, "SELECT ID FROM Samples WHERE Code Mod 2 = 1"), std::vector<std::string>{"1"});
    EXPECT_EQ(select_rows(*db, "SELECT ID FROM Samples WHERE Code \\ 2 < 0 OR 2 ^ Code > 100 ORDER BY ID"),
              (std::vector<std::string>{"1", "3"}));
}

// The functions as the run time has them, Null in giving Null out (IsNull and Nz excepted).
TEST_F(JetFunctions, FunctionsAnswerAsTheRunTimes) {
    const std::vector<ValueCase> cases = {
        // Texts: positions from 1, trims of spaces, InStr case-blind unless told binary.
        {"Len(Name)", 1, "12"},
        {"Trim(Name)", 1, "Alder Road"},
        {"LTrim(Name) & '|'", 1, "Alder Road |"},
        {"'|' & RTrim(Name)", 1, "| Alder Road"},
        {"Left(Trim(Name), 3)", 1, "Ald"},
        {"Right(Trim(Name), 4)", 1, "Road"},
        {"Mid(Trim(Name), 7)", 1, "Road"},
        {"Mid(Trim(Name), 2, 3)", 1, "lde"},
        {"Left('abc', 0) & Mid('abc', 5) & Left('abc', 10)", 1, "abc"},
        {"LCase(Name) & UCase(Name)", 3, "ashASH"},
        {"InStr(Name, 'road')", 1, "8"},
        {"InStr(9, Name, 'd')", 1, "11"},
        {"InStr(1, Name, 'ROAD', 0)", 1, "0"},
        {"InStr(Name, 'x')", 1, "0"},
        {"InStr('abc', '')", 1, "1"},
        {"Len(Code) & Left(Amount, 2)", 1, "12."},
        // Numbers: Val reads a text's leading number; C* round half to even.
        {"Val('  12.5 kg')", 1, "12.5"},
        {"Val('&H1F')", 1, "31"},
        {"Val('1 2 3')", 1, "123"},
        {"Val('-3e2x')", 1, "-300"},
        {"Val('abc')", 1, "0"},
        {"CStr(Code) & CStr(Amount)", 1, "72.5"},
        {"CLng(2.5)", 1, "2"},
        {"CLng(3.5)", 1, "4"},
        {"CLng(-2.5)", 1, "-2"},
        {"CLng('12') + 1", 1, "13"},
        {"CLng(Amount * 3)", 1, "8"},
        {"CInt(Amount)", 1, "2"},
        {"CDbl('1.25') * 2", 1, "2.5"},
        {"Abs(Amount)", 3, "3.5"},
        {"Abs(Code)", 3, "7"},
        {"Int(Amount)", 3, "-4"},
        {"Fix(Amount)", 3, "-3"},
        {"Int(2.5) + Int(Code)", 1, "9"},
        {"Sgn(Amount) & Sgn(0) & Sgn(Code)", 3, "-10-1"},
        {"Sqr(16)", 1, "4"},
        // Dates (25 December 2019, a Wednesday, 14:30:15).
        {"Year(Stamp)", 1, "2019"},
        {"Month(Stamp)", 1, "12"},
        {"Day(Stamp)", 1, "25"},
        {"Hour(Stamp) & ':' & Minute(Stamp) & ':' & Second(Stamp)", 1, "14:30:15"},
        {"Weekday(Stamp)", 1, "4"},
        {"Weekday(Stamp, 2)", 1, "3"},
        {"DatePart('q', Stamp) & DatePart('yyyy', Stamp)", 1, "42019"},
        {"Day(Stamp + 1)", 3, "1"},
        // IsNull and Nz answer for Null.
        {"IsNull(Code)", 1, "0"},
        {"IsNull(Code)", 2, "-1"},
        {"IsNull(Null) And Not IsNull(1)", 1, "-1"},
        {"Nz(Name, 'none')", 2, "none"},
        {"Nz(Code, 0) + 1", 2, "1"},
        {"Nz(Code, 0)", 1, "7"},
        {"Nz(Code) & '|'", 2, "|"},
        // Null in, Null out.
        {"Len(Name)", 2, "Null"},
        {"Trim(Name)", 2, "Null"},
        {"Left(Name, 1)", 2, "Null"},
        {"Mid(Name, 2)", 2, "Null"},
        {"InStr(Name, 'a')", 2, "Null"},
        {"LCase(Name)", 2, "Null"},
        {"Val(Name)", 2, "Null"},
        {"CStr(Code)", 2, "Null"},
        {"CLng(Amount)", 2, "Null"},
        {"CDbl(Code)", 2, "Null"},
        {"Abs(Code)", 2, "Null"},
        {"Int(Amount)", 2, "Null"},
        {"Year(Stamp)", 2, "Null"},
        {"Weekday(Stamp)", 2, "Null"},
    };
    expect_values(cases, [&](const std::string& e, int id) { return value_of(e, id); });

    // In conditions, joins (Left( and Right( are no joins), criteria and what a statement
    // stores.
    EXPECT_EQ(select_rows(*db, "SELECT ID FROM Samples WHERE IsNull(Code)"), std::vector<std::string>{"2"});
    EXPECT_EQ(select_rows(*db, "SELECT ID FROM Samples WHERE Not IsNull(Name) AND InStr(Name, 'A') > 0 ORDER BY ID"),
              (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(select_rows(*db, "SELECT a.ID FROM Samples AS a INNER JOIN Samples AS b "
                               "ON Left(a.Name, 2) = Left(b.Name, 2) AND Right(a.Name, 1) = Right(b.Name, 1) "
                               "WHERE a.ID <> 2 ORDER BY a.ID"),
              (std::vector<std::string>{"1", "3"}));
    auto rs = db->open_recordset("SELECT * FROM Samples ORDER BY ID", dao::Database::Kind::Snapshot);
    rs->find_first("Len(Trim(Name)) = 3 AND Code Mod 2 = -1");
    ASSERT_FALSE(rs->no_match());
    EXPECT_EQ(as_long(rs->fields().at(0).value()), 3);
    db->execute("UPDATE Samples SET Name = UCase(Left(Name, 1)) & LCase(Mid(Name, 2)), Code = Code \\ 2 WHERE ID = 3");
    EXPECT_EQ(select_rows(*db, "SELECT Name, Code FROM Samples WHERE ID = 3"), std::vector<std::string>{"Ash|-3"});
}

// Now and Date read the run time's clock.
TEST_F(JetFunctions, NowAndDateReadTheClock) {
    platform::sys::useManualClock(true);
    // Half a second in, as the clock's whole seconds are read.
    vb::pinClock(vb::DateSerial(2021, 3, 4) + vb::TimeSerial(5, 6, 7) + 0.5 / 86400);
    EXPECT_EQ(value_of("Format(Now(), 'yyyy-mm-dd hh:nn:ss')"), "2021-03-04 05:06:07");
    EXPECT_EQ(value_of("Date() = #3/4/2021#"), "-1");
    EXPECT_EQ(value_of("Year(Date()) & '/' & Hour(Date())"), "2021/0");
    vb::pinClock(std::nullopt);
    platform::sys::useManualClock(false);
}

// A #date# literal reads the same whatever the user's order of day and month, which decides
// only how DateValue reads a text.
TEST_F(JetFunctions, DateLiteralsReadAlikeInEveryLocale) {
    const struct {
        const char* literal;
        const char* date;
    } cases[] = {
        {"#25-Dec-2019#", "2019-12-25 00:00:00"},
        {"#December 25, 2019#", "2019-12-25 00:00:00"},
        {"#Dec 25, 2019#", "2019-12-25 00:00:00"},
        {"#25 December 2019#", "2019-12-25 00:00:00"},
        {"#25-dec-2019 14:30#", "2019-12-25 14:30:00"},
        {"#December 25, 2019 2:30 PM#", "2019-12-25 14:30:00"},
        {"#12/25/2019 11:05:09 AM#", "2019-12-25 11:05:09"},
        // Month first where the first number can be a month, day first where it cannot.
        {"#1/2/2020#", "2020-01-02 00:00:00"},
        {"#12/25/2019#", "2019-12-25 00:00:00"},
        {"#25/12/2019#", "2019-12-25 00:00:00"},
        // The year first when it has three or four digits; two-digit years 00-29 are 2000s.
        {"#2019-12-25#", "2019-12-25 00:00:00"},
        {"#2019/1/2 23:59:59#", "2019-01-02 23:59:59"},
        {"#12/25/19#", "2019-12-25 00:00:00"},
        {"#12/25/30#", "1930-12-25 00:00:00"},
        // A time alone is day 0 and the time.
        {"#2:30 PM#", "1899-12-30 14:30:00"},
        {"#14:30:15#", "1899-12-30 14:30:15"},
    };
    auto month_first = vb::testing::dotLocale();
    month_first.shortDatePattern = "MM/dd/yyyy";
    const struct {
        const char* name;
        vb::Locale locale;
        const char* datevalue;  // DateValue('1/2/2020'), for contrast
    } locales[] = {
        {"day first", vb::testing::commaLocale(), "2020-02-01"},
        {"month first", month_first, "2020-01-02"},
    };
    for (const auto& l : locales) {
        vb::testing::PinnedLocale pinned(l.locale);
        for (const auto& c : cases) {
            try {
                EXPECT_EQ(value_of(std::string("Format(") + c.literal + ", 'yyyy-mm-dd hh:nn:ss')"), c.date)
                    << c.literal << " (" << l.name << ")";
            } catch (const dao::Error& e) {
                ADD_FAILURE() << c.literal << " (" << l.name << "): " << e.number() << " " << e.description();
            }
        }
        EXPECT_EQ(value_of("Int(#2:30 PM#)"), "0") << l.name;
        EXPECT_EQ(select_rows(*db, "SELECT ID FROM Samples WHERE Stamp BETWEEN #Dec 25, 2019# AND #26-Dec-2019#"),
                  std::vector<std::string>{"1"})
            << l.name;
        EXPECT_EQ(value_of("Format(DateValue('1/2/2020'), 'yyyy-mm-dd')"), l.datevalue) << l.name;
        // Month names are English ones only; a day that month lacks is no date.
        for (const char* bad : {"#Dez 25, 2019#", "#31-Feb-2020#", "#13/13/2020#", "#Dec 25, 2019 25:00#", "# #"}) {
            const auto e = jet_error([&] { value_of(std::string(bad)); });
            EXPECT_EQ(e.number, 3075) << bad << " (" << l.name << ")";
            EXPECT_EQ(e.description, std::string("Syntax error in date in query expression '") + bad + "'.")
                << bad << " (" << l.name << ")";
        }
    }
}

// What is not translated is refused with the engine's number and names the construct; a
// function's run-time error keeps the run time's number.
TEST_F(JetFunctions, RefusalsNameTheConstruct) {
    const struct {
        const char* sql;
        int number;
        const char* description;
    } cases[] = {
        {"SELECT Foo(Name) FROM Samples", 3085, "Undefined function 'Foo' in expression."},
        {"SELECT ID FROM Samples WHERE StDev(Code) > 1", 3085, "Undefined function 'StDev' in expression."},
        // SQLite's own functions are not the engine's.
        {"SELECT substr(Name, 1, 2) FROM Samples", 3085, "Undefined function 'substr' in expression."},
        {"SELECT Left(Name) FROM Samples", 3075,
         "Wrong number of arguments used with function in query expression 'Left(Name)'."},
        {"SELECT Mid(Name, 1, 2, 3) AS M FROM Samples", 3075,
         "Wrong number of arguments used with function in query expression 'Mid(Name, 1, 2, 3)'."},
        {"SELECT Now(1) FROM Samples", 3075, "Wrong number of arguments used with function in query expression 'Now(1)'."},
        {"SELECT Code Xor 1 FROM Samples", 3075, "Syntax error (missing operator) in query expression 'Xor'."},
        {"SELECT Code Eqv 1 FROM Samples", 3075, "Syntax error (missing operator) in query expression 'Eqv'."},
        {"SELECT Code IMP 1 FROM Samples", 3075, "Syntax error (missing operator) in query expression 'IMP'."},
        {"SELECT 7 \\ FROM Samples", 3075, "Syntax error (missing operator) in query expression 'SELECT 7 \\ FROM Samples'."},
        {"SELECT Mod 2 FROM Samples", 3075, "Syntax error (missing operator) in query expression 'SELECT Mod 2 FROM Samples'."},
        {"SELECT 2 ^ ^ 2 FROM Samples", 3075, "Syntax error (missing operator) in query expression 'SELECT 2 ^ ^ 2 FROM Samples'."},
        {"SELECT Left(, 2) FROM Samples", 3075, "Syntax error (missing operator) in query expression 'SELECT Left(, 2) FROM Samples'."},
        // Failures while the rows are read.
        {"SELECT 7 \\ 0 FROM Samples", 11, "Division by zero"},
        {"SELECT Code Mod 0 FROM Samples", 11, "Division by zero"},
        {"SELECT 0 ^ -1 FROM Samples", 11, "Division by zero"},
        {"SELECT CLng(3000000000) FROM Samples", 6, "Overflow"},
        {"SELECT CInt(Code * 10000) FROM Samples WHERE ID = 1", 6, "Overflow"},
        {"SELECT 3000000000 \\ 2 FROM Samples", 6, "Overflow"},
        {"SELECT Mid(Name, 0) FROM Samples WHERE ID = 1", 5, "Invalid procedure call or argument"},
        {"SELECT (-8) ^ 0.5 FROM Samples", 5, "Invalid procedure call or argument"},
        {"SELECT Sqr(Code) FROM Samples WHERE ID = 3", 5, "Invalid procedure call or argument"},
    };
    for (const auto& c : cases) {
        const auto e = jet_error([&] { select_rows(*db, c.sql); });
        EXPECT_EQ(e.number, c.number) << c.sql;
        EXPECT_EQ(e.description, c.description) << c.sql;
    }
    // A statement that fails so changes nothing.
    EXPECT_EQ(error_of([&] { db->execute("UPDATE Samples SET Code = 100 \\ (Code - 7)"); }), 11);
    EXPECT_EQ(select_rows(*db, "SELECT Code FROM Samples ORDER BY ID"), (std::vector<std::string>{"7", "Null", "-7"}));
}
