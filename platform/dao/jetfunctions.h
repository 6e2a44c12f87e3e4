// What the SQL functions of the engine's SQL share (jetsql.cpp, jetfunctions.cpp): their
// arguments read as the run time reads values, their failures as SQLite function errors.
// Internal to platform_dao.
#pragma once

#include <sqlite3.h>

#include <new>
#include <stdexcept>
#include <string>

#include "platform/com/variant.h"
#include "platform/vb/error.h"

namespace platform::dao::detail {

// An argument as a Variant: a number, a text or Null as SQLite holds it.
com::Variant jet_argument(sqlite3_value* v);
std::string jet_text(sqlite3_value* v);
// A value as the engine reads it as text: a number as the run time writes it (10.0 is "10",
// where SQLite would write "10.0").
std::string jet_as_text(sqlite3_value* x);
void jet_result_text(sqlite3_context* c, const std::string& text);
bool any_null(int n, sqlite3_value** v);

// The message of a function's failure that keeps a run-time error's number ("dao:6"): the
// statement's step raises that number (raise_step).
std::string jet_failure(int number);

// Runs a function's body; what it throws becomes the function's error. The run time's invalid
// argument (5), overflow (6) and division by zero (11) keep their numbers; other failures are
// the statement's failure (3001).
template <class F>
void jet_guarded(sqlite3_context* c, F&& body) {
    try {
        body();
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(c);
    } catch (const vb::VbError& e) {
        const int n = e.number();
        if (n == vb::err::InvalidCall || n == vb::err::Overflow || n == vb::err::DivisionByZero)
            sqlite3_result_error(c, jet_failure(n).c_str(), -1);
        else
            sqlite3_result_error(c, e.what(), -1);
    } catch (const std::exception& e) {
        sqlite3_result_error(c, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(c, "invalid argument", -1);
    }
}

// Registers the run time's functions the translator writes as jet_* (jetfunctions.cpp):
// the operators \, Mod and ^, the text, number, conversion and date functions.
void register_jet_library(sqlite3* db);

}  // namespace platform::dao::detail
