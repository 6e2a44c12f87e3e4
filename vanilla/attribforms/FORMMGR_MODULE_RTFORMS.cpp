// The run-time forms database and its form schema.
#include <memory>
#include <string>

#include "platform/com/late.h"
#include "platform/forms/app.h"
#include "platform/forms/object.h"
#include "platform/vb/collection.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/attribforms/frmRTFGEN.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

using platform::com::Variant;
namespace dao = platform::dao;

// Null is tested first so that it never reaches CStr; an absent text reads as an empty string.
std::string TextOrEmpty(const Variant& value) {
    return value.vt == platform::com::VT_NULL ? std::string() : platform::vb::CStr(value);
}

const char* const RTFormsFile = "RTFORMS.LFS";

}  // namespace

clsFGSchema::~clsFGSchema() { DB.reset(); }

void clsFGSchema::SignalBinding(std::int16_t mode, std::string& signal, std::int32_t cmdID, const std::string& data) {
    auto query = DB->query(
        "PARAMETERS [pCmdID] Long, [pData] Text; SELECT * FROM CmdBindings WHERE CmdID=[pCmdID] AND Data=[pData]");
    // Binding both values keeps quotes in the data from becoming part of the SQL text.
    query->set_param("pCmdID", Variant(cmdID));
    query->set_param("pData", Variant::from_utf8(data));
    // Both modes share this look-up; a dynaset, unlike a snapshot, can also be written through.
    const std::unique_ptr<dao::Recordset> rows = query->open(dao::Database::Kind::Dynaset);
    if (mode == 0) {
        if (!rows->eof()) signal = TextOrEmpty((*rows)["Signal"].value());
    } else if (mode == 1) {
        // The look-up decides between adding and editing, so a pair of CmdID and Data that already
        // has a row gets its Signal replaced instead of a second row. Only the first matching row
        // is changed.
        if (rows->eof())
            rows->add_new();
        else
            rows->edit();
        (*rows)["Signal"].set_value(Variant::from_utf8(signal));
        (*rows)["CmdID"].set_value(Variant(cmdID));
        (*rows)["Data"].set_value(Variant::from_utf8(data));
        rows->update();
    }
    rows->close();
}

namespace {

// Each Name of the form definitions of the type, in the database's order.
template <class Add>
void EachFormName(dao::Database& db, std::int32_t formType, Add add) {
    // The span passed below points at this variable rather than holding a copy, so it has to be a
    // named local that outlives the call.
    const Variant type(formType);
    const std::unique_ptr<dao::Recordset> rows =
        db.open_recordset("SELECT Name FROM Forms WHERE Type=?", dao::Database::Kind::Snapshot, dao::Database::None,
                          std::span<const Variant>(&type, 1));
    for (; !rows->eof(); rows->move_next()) add(Variant::from_utf8(platform::vb::CStr((*rows)["Name"].value())));
}

}  // namespace

// DB is dereferenced without a test, so the schema must be open before the names are asked for.
void clsFGSchema::GetFormNames(std::int32_t formType, platform::vb::Collection& list) {
    EachFormName(*DB, formType, [&](const Variant& name) { list.Add(name); });
}

void clsFGSchema::GetFormNames(std::int32_t formType, platform::forms::Object& list) {
    // Lower-casing makes the test independent of how the control spells its type name. Other kinds
    // return before the database is queried.
    const std::string kind = platform::vb::LCase(list.typeName());
    if (kind != "combobox" && kind != "listbox") return;
    EachFormName(*DB, formType, [&](const Variant& name) { list.call("AddItem", {name}); });
}

bool clsFGSchema::GetCommand(const std::string& signal, std::int32_t& cmdID, std::string& data) {
    // Cleared before the query, so a miss leaves no earlier text behind; cmdID keeps the caller's
    // value in that case.
    data.clear();
    // The signal is a pattern on purpose: a binding's Signal may hold a word or a LIKE pattern.
    const Variant pattern = Variant::from_utf8(signal);
    const std::unique_ptr<dao::Recordset> rows =
        DB->open_recordset("SELECT CmdID, Data FROM CmdBindings WHERE Signal LIKE ?", dao::Database::Kind::Dynaset,
                           dao::Database::None, std::span<const Variant>(&pattern, 1));
    if (rows->eof()) return false;
    cmdID = platform::vb::CLng((*rows)["CmdID"].value());
    data = TextOrEmpty((*rows)["Data"].value());
    return true;
}

namespace FORMMGR_MODULE {

std::unique_ptr<clsFGSchema> FormSchema;
bool SchemaOpen = false;
std::int32_t RTFormID = 0;
std::string RTFormName;
std::unique_ptr<frmRTFGEN> RTForm;

// Makes a fresh schema object on each call, even when the database can't be opened. FormSchema is
// then non-null with DB unset, so SchemaOpen is what tells whether queries are possible. Only
// VbError is absorbed.
void OpenFormSchema() {
    RTForm.reset();
    FormSchema = std::make_unique<clsFGSchema>();
    SchemaOpen = false;
    try {
        // The folder and file name are joined as they stand, so DocDBPath must already end with
        // its separator.
        FormSchema->DB = dao::Engine::instance().open(DBMGR_MODULE::DocDBPath + RTFormsFile, {.read_only = true});
        SchemaOpen = true;
    } catch (const platform::vb::VbError&) {
        // No run-time forms for this document.
    }
}

// Closes the database but keeps the schema object. A second call finds SchemaOpen false and
// changes nothing.
void CloseFormSchema() {
    if (SchemaOpen && FormSchema && FormSchema->DB) {
        // DB is shared, so dropping this pointer alone would not close the database while another
        // holder remains.
        FormSchema->DB->close();
        FormSchema->DB.reset();
    }
    SchemaOpen = false;
}

void InitRTForms() {
    CloseFormSchema();
    const std::string path = DBMGR_MODULE::DocDBPath + RTFormsFile;
    if (FILEPATH_MODULE::FileExists(path))
        ENGINECALL::Engine([&] {
            platform::com::Late(TREVAST_MODULE::MapDocument).call("PackFiles", {Variant::from_utf8(path)});
        });
    // Reached with or without a file to pack, because the schema was closed unconditionally above.
    OpenFormSchema();
}

void UnpackRTForms() {
    // The packed copy is written over the file the schema may hold open: closed first, opened
    // again on the copy.
    CloseFormSchema();
    // Unpacking names the bare file, whereas packing passes the full path.
    ENGINECALL::Engine([&] {
        platform::com::Late(TREVAST_MODULE::MapDocument).call("UnpackFiles", {Variant::from_utf8(RTFormsFile)});
    });
    OpenFormSchema();
}

namespace {

// The first distinct value of the field among the Forms rows of the name; false without one.
bool FormValue(const std::string& name, const char* field, Variant& value) {
    // With the schema closed this answers the same as a missing row, so callers need no test of
    // their own.
    if (!SchemaOpen || !FormSchema || !FormSchema->DB) return false;
    const Variant key = Variant::from_utf8(name);
    // A column name cannot be a bound parameter, so field is joined into the SQL and must be a
    // fixed name from the code. For "Title" the query is SELECT DISTINCT Title FROM Forms WHERE
    // Name=?, with the form's name bound.
    const std::unique_ptr<dao::Recordset> rows =
        FormSchema->DB->open_recordset(std::string("SELECT DISTINCT ") + field + " FROM Forms WHERE Name=?",
                                       dao::Database::Kind::Snapshot, dao::Database::None,
                                       std::span<const Variant>(&key, 1));
    if (rows->eof()) return false;
    value = (*rows)[field].value();
    return true;
}

}  // namespace

bool GetRTFormID(const std::string& name, std::int32_t& formID) {
    Variant value;
    if (!FormValue(name, "FormID", value)) return false;
    formID = platform::vb::CLng(value);
    return true;
}

bool GetRTFormTitle(const std::string& name, std::string& title) {
    Variant value;
    if (!FormValue(name, "Title", value)) return false;
    title = TextOrEmpty(value);
    return true;
}

// Drops the previous form first, so a failed request leaves RTForm empty. RTFormID and RTFormName
// then still describe the last form that was found.
void ShowRTForm(const std::string& name, std::int16_t mode) {
    RTForm.reset();
    if (!SchemaOpen || !GetRTFormID(name, RTFormID)) return;
    RTFormName = name;
    // The id and name must be in place by now and the mode set before Load, since the form copies
    // the first two while loading.
    RTForm = std::make_unique<frmRTFGEN>(platform::forms::ThisModule());
    RTForm->SetFormMode(mode);
    RTForm->Load();
}

}  // namespace FORMMGR_MODULE
