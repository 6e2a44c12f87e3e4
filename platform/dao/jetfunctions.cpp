// The run time's functions and operators as SQL functions, for the translated engine's SQL:
// each reads its arguments as the language reads values and answers what the run time's
// own function answers (platform/vb), so that a query and the code around it agree. Null in
// is Null out, except for Nz.
#include "platform/dao/jetfunctions.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/dao/internal.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace platform::dao::detail {

namespace {

using SqlFunction = void (*)(sqlite3_context*, int, sqlite3_value**);

// An argument as a number: numbers as they are, a text as the run time reads one in the
// user's locale (13 when it is none).
double fn_number(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT: return vb::CDbl(jet_argument(v));
    default: vb::raise(vb::err::TypeMismatch);
    }
}

// An argument as a Long, as CLng rounds it (half to even; 6 beyond the range).
std::int64_t fn_long(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        const std::int64_t n = sqlite3_value_int64(v);
        if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
            vb::raise(vb::err::Overflow);
        return n;
    }
    return vb::CLng(com::Variant(fn_number(v)));
}

// An argument as a date: a day number, or a text as CDate reads it.
DATE fn_date(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_TEXT) return vb::CDate(jet_argument(v));
    return vb::CDate(com::Variant(fn_number(v)));
}

// Each function: Null for a Null argument, the body's answer otherwise.
template <class Body>
void fn_null_or(sqlite3_context* c, int n, sqlite3_value** v, Body&& body) {
    if (any_null(n, v)) return sqlite3_result_null(c);
    jet_guarded(c, [&] { body(); });
}

// ---- operators

// a \ b: both rounded to Longs first, the quotient truncated toward 0.
void fn_intdiv(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] {
        const std::int64_t a = fn_long(v[0]), b = fn_long(v[1]);
        if (b == 0) vb::raise(vb::err::DivisionByZero);
        const std::int64_t q = a / b;
        if (q > std::numeric_limits<std::int32_t>::max()) vb::raise(vb::err::Overflow);
        sqlite3_result_int64(c, q);
    });
}

// a Mod b: both rounded to Longs first; the remainder has the dividend's sign.
void fn_mod(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] {
        const std::int64_t a = fn_long(v[0]), b = fn_long(v[1]);
        if (b == 0) vb::raise(vb::err::DivisionByZero);
        sqlite3_result_int64(c, a % b);
    });
}

// a ^ b: a negative base takes whole exponents only (5), 0 no negative one (11).
void fn_pow(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] {
        const double a = fn_number(v[0]), b = fn_number(v[1]);
        if (a == 0 && b < 0) vb::raise(vb::err::DivisionByZero);
        if (a < 0 && b != std::trunc(b)) vb::raise(vb::err::InvalidCall);
        const double r = std::pow(a, b);
        if (!std::isfinite(r)) vb::raise(vb::err::Overflow);
        sqlite3_result_double(c, r);
    });
}

// ---- texts

void fn_lcase(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] { jet_result_text(c, vb::LCase(jet_as_text(v[0]))); });
}
void fn_trim(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] { jet_result_text(c, vb::Trim(jet_as_text(v[0]))); });
}
void fn_ltrim(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] { jet_result_text(c, vb::LTrim(jet_as_text(v[0]))); });
}
void fn_rtrim(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] { jet_result_text(c, vb::RTrim(jet_as_text(v[0]))); });
}
void fn_len(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] { sqlite3_result_int64(c, vb::Len(jet_as_text(v[0]))); });
}
void fn_left(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] { jet_result_text(c, vb::Left(jet_as_text(v[0]), fn_long(v[1]))); });
}
void fn_right(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] { jet_result_text(c, vb::Right(jet_as_text(v[0]), fn_long(v[1]))); });
}
// Mid(text, start[, length]), from 1.
void fn_mid(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] {
        const std::int64_t length = n > 2 ? fn_long(v[2]) : -1;
        if (length < 0 && n > 2) vb::raise(vb::err::InvalidCall);
        jet_result_text(c, vb::Mid(jet_as_text(v[0]), fn_long(v[1]), length));
    });
}
// InStr([start, ]text, find[, compare]): case-blind unless compare is 0 (binary), as the
// database's text compare is.
void fn_instr(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] {
        const bool from = n > 2;
        const std::int64_t start = from ? fn_long(v[0]) : 1;
        const auto compare = n > 3 && fn_long(v[3]) == 0 ? vb::CompareMethod::Binary : vb::CompareMethod::Text;
        sqlite3_result_int64(c, vb::InStr(start, jet_as_text(v[from ? 1 : 0]), jet_as_text(v[from ? 2 : 1]), compare));
    });
}

// ---- numbers and conversions

void fn_val(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] { sqlite3_result_double(c, vb::Val(jet_as_text(v[0]))); });
}
void fn_cstr(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] { jet_result_text(c, vb::CStr(jet_argument(v[0]))); });
}
void fn_clng(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] { sqlite3_result_int64(c, vb::CLng(jet_argument(v[0]))); });
}
void fn_cint(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] { sqlite3_result_int64(c, vb::CInt(jet_argument(v[0]))); });
}
void fn_cdbl(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] { sqlite3_result_double(c, vb::CDbl(jet_argument(v[0]))); });
}
// Abs, Int and Fix keep a whole number's type.
void fn_abs(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] {
        if (sqlite3_value_type(v[0]) == SQLITE_INTEGER && sqlite3_value_int64(v[0]) > std::numeric_limits<std::int64_t>::min())
            return sqlite3_result_int64(c, std::llabs(sqlite3_value_int64(v[0])));
        sqlite3_result_double(c, vb::Abs(fn_number(v[0])));
    });
}
void fn_int(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] {
        if (sqlite3_value_type(v[0]) == SQLITE_INTEGER) return sqlite3_result_value(c, v[0]);
        sqlite3_result_double(c, vb::Int(fn_number(v[0])));
    });
}
void fn_fix(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] {
        if (sqlite3_value_type(v[0]) == SQLITE_INTEGER) return sqlite3_result_value(c, v[0]);
        sqlite3_result_double(c, vb::Fix(fn_number(v[0])));
    });
}
void fn_sgn(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] { sqlite3_result_int64(c, vb::Sgn(fn_number(v[0]))); });
}
void fn_sqr(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] { sqlite3_result_double(c, vb::Sqr(fn_number(v[0]))); });
}
// Nz(value[, instead]): what is not Null, else the second value, else "" (as in a query).
void fn_nz(sqlite3_context* c, int n, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) != SQLITE_NULL) return sqlite3_result_value(c, v[0]);
    if (n > 1) return sqlite3_result_value(c, v[1]);
    sqlite3_result_text(c, "", 0, SQLITE_STATIC);
}

// ---- dates

void fn_now(sqlite3_context* c, int, sqlite3_value**) {
    jet_guarded(c, [&] { sqlite3_result_double(c, vb::Now()); });
}
void fn_today(sqlite3_context* c, int, sqlite3_value**) {
    jet_guarded(c, [&] { sqlite3_result_double(c, vb::Date()); });
}
template <std::int32_t (*Part)(DATE)>
void fn_part(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] { sqlite3_result_int64(c, Part(fn_date(v[0]))); });
}
// Weekday(date[, first day]): 1 for the first day (Sunday unless given).
void fn_weekday(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] {
        const auto first = n > 1 ? static_cast<int>(fn_long(v[1])) : 1;
        sqlite3_result_int64(c, vb::Weekday(fn_date(v[0]), first));
    });
}
// DatePart(interval, date[, first day[, first week]]).
void fn_datepart(sqlite3_context* c, int n, sqlite3_value** v) {
    fn_null_or(c, n, v, [&] {
        const auto first_day = n > 2 ? static_cast<int>(fn_long(v[2])) : 1;
        const auto first_week = n > 3 ? static_cast<int>(fn_long(v[3])) : 1;
        sqlite3_result_int64(c, vb::DatePart(jet_text(v[0]), fn_date(v[1]), first_day, first_week));
    });
}

}  // namespace

void register_jet_library(sqlite3* db) {
    struct Fn {
        const char* name;
        int args;  // -1: any count (the translator checks it)
        SqlFunction fn;
        bool deterministic;  // false for the clock, and for conversions and dates (the user's locale)
    };
    static constexpr Fn kLibrary[] = {
        {"jet_intdiv", 2, fn_intdiv, true},      {"jet_mod", 2, fn_mod, true},
        {"jet_pow", 2, fn_pow, true},            {"jet_lcase", 1, fn_lcase, true},
        {"jet_trim", 1, fn_trim, true},          {"jet_ltrim", 1, fn_ltrim, true},
        {"jet_rtrim", 1, fn_rtrim, true},        {"jet_len", 1, fn_len, true},
        {"jet_left", 2, fn_left, true},          {"jet_right", 2, fn_right, true},
        {"jet_mid", -1, fn_mid, true},           {"jet_instr", -1, fn_instr, true},
        {"jet_val", 1, fn_val, true},            {"jet_cstr", 1, fn_cstr, false},
        {"jet_clng", 1, fn_clng, false},          {"jet_cint", 1, fn_cint, false},
        {"jet_cdbl", 1, fn_cdbl, false},          {"jet_abs", 1, fn_abs, true},
        {"jet_int", 1, fn_int, true},            {"jet_fix", 1, fn_fix, true},
        {"jet_sgn", 1, fn_sgn, true},            {"jet_sqr", 1, fn_sqr, true},
        {"jet_nz", -1, fn_nz, true},              {"jet_now", 0, fn_now, false},
        {"jet_date", 0, fn_today, false},         {"jet_year", 1, fn_part<vb::Year>, false},
        {"jet_month", 1, fn_part<vb::Month>, false}, {"jet_day", 1, fn_part<vb::Day>, false},
        {"jet_hour", 1, fn_part<vb::Hour>, false},   {"jet_minute", 1, fn_part<vb::Minute>, false},
        {"jet_second", 1, fn_part<vb::Second>, false}, {"jet_weekday", -1, fn_weekday, false},
        {"jet_datepart", -1, fn_datepart, false},
    };
    for (const auto& f : kLibrary) {
        const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        const int rc = sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) raise_sqlite(rc, kDatabase);
    }
}

}  // namespace platform::dao::detail
