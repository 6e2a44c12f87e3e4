// The engine's error set: every number this layer raises, with its text ("|" is filled
// with the name or path the error is about).
#include "platform/dao/internal.h"

namespace platform::dao::detail {

namespace {

// One row of the table below. It is a plain aggregate without constructors, so the rows are built
// at compile time and nothing depends on the start-up order of other files.
struct ErrorText {
    int number;
    // Points at a string literal, so it stays valid for the whole run and is not to be freed.
    const char* text;
};

// Rows stand in ascending order for the reader only, since the lookup does not rely on it. Each
// number appears once; a second row with the same number would never be reached. No text holds
// more than one "|".
constexpr ErrorText kErrorTexts[] = {
    {3001, "Invalid argument."},
    {3003, "Couldn't start transaction; too many transactions already nested."},
    {3010, "Table '|' already exists."},
    {3011, "Couldn't find object '|'."},
    {3015, "'|' isn't an index in this table."},
    {3019, "Operation invalid without a current index."},
    {3020, "Update or CancelUpdate without AddNew or Edit."},
    {3021, "No current record."},
    {3022, "Can't have duplicate key; index changes were unsuccessful."},
    {3024, "Couldn't find file '|'."},
    {3027, "Can't update. Database or object is read-only."},
    {3034, "Commit or Rollback without BeginTrans."},
    {3043, "Disk or network error."},
    {3044, "'|' isn't a valid path."},
    {3045, "Couldn't use '|'; file already in use."},
    {3048, "Can't open any more databases."},
    {3049, "Can't open database '|'. It may not be a database that your application "
           "recognizes, or the file may be corrupt."},
    {3051, "Couldn't open file '|'."},
    {3058, "Index or primary key can't contain a Null value."},
    {3061, "Too few parameters. Expected |."},
    {3065, "Can't execute a select query."},
    {3075, "Syntax error (missing operator) in query expression '|'."},
    {3078, "Couldn't find input table or query '|'."},
    {3085, "Undefined function '|' in expression."},
    {3125, "'|' isn't a valid name."},
    {3127, "The INSERT INTO statement contains the following unknown field name: '|'."},
    {3142, "Characters found after end of SQL statement."},
    {3159, "Not a valid bookmark."},
    {3163, "The field is too small to accept the amount of data you attempted to add."},
    {3164, "Field can't be updated."},
    {3167, "Record is deleted."},
    {3170, "Couldn't find installable ISAM."},
    {3191, "Can't define field more than once."},
    {3204, "Database already exists."},
    {3219, "Invalid operation."},
    {3246, "Operation not supported in transactions."},
    {3251, "Operation is not supported for this type of object."},
    {3260, "Couldn't update; currently locked."},
    {3264, "No field defined--cannot append TableDef or Index."},
    {3265, "Item not found in this collection."},
    {3283, "Primary key already exists."},
    {3284, "Index already exists."},
    {3314, "Field '|' can't contain a null value."},
    {3420, "Object invalid or no longer set."},
    {3421, "Data type conversion error."},
    {3464, "Data type mismatch in criteria expression."},
};

}  // namespace

// Gives the text as stored, with its "|" still unfilled: 3010 yields "Table '|' already exists.",
// and putting the name in is left to the caller.
const char* error_table_text(int number) {
    // A linear scan from the top that stops at the first match, so a new row can go anywhere in
    // the table.
    for (const auto& e : kErrorTexts)
        if (e.number == number) return e.text;
    // A number without a row, such as 3002, ends here, so test the result before building a string
    // from it.
    return nullptr;
}

}  // namespace platform::dao::detail
