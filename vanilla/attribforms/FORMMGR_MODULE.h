// Form look-up and the forms databases: the document's forms database (FORMS.MDB) in the
// document database folder, unset for a document without one; the run-time form schema,
// RTFORMS.LFS of that folder behind the schema object, open while the document's databases
// are. The attribute database is ATTRMGR_MODULE's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/late.h"
#include "platform/dao/dao.h"
#include "vanilla/attribforms/frmRTFGEN.h"

namespace platform::forms {
class Object;
}

namespace FORMMGR_MODULE {

extern std::shared_ptr<platform::dao::Database> FormsDB;
// The document's scratch forms database (TMP_FORM.MDB), open beside it when the file is there.
extern std::shared_ptr<platform::dao::Database> TmpFormsDB;
// Their paths in the document database folder, set by InitFormsDatabase; the other
// subsystems that open the forms database themselves take its path from here.
extern std::string FormsDBPath;
extern std::string TmpFormsDBPath;
// The look-up tables as table-type recordsets, open while the forms database is (each that it
// has). A look-up on a database set up without them opens the table for itself.
extern std::shared_ptr<platform::dao::Recordset> PerClassTable;
extern std::shared_ptr<platform::dao::Recordset> PerLayerTable;
extern std::shared_ptr<platform::dao::Recordset> PerFeatureTable;
extern std::shared_ptr<platform::dao::Recordset> FormNamesTable;

// Sets both paths, forgets the look-up tables and opens both databases when their files are
// there, exclusive and read-only while the document's databases are read-only; then the
// look-up tables.
void InitFormsDatabase();
// Opens the forms database when it is not open (as InitFormsDatabase does), then each look-up
// table that is not open.
void OpenFormTables();
// Closes and forgets the look-up tables and the forms database.
void CloseFormsDatabase();
// Closes the forms databases and the attribute database.
void CloseCustomDatabases();

// A database of the document database folder: its path set to the folder and `file`, opened
// when the file is there and left as it is when already open; and closed. The attribute
// database goes the same way.
void OpenCustomDatabase(std::shared_ptr<platform::dao::Database>& db, std::string& path, const char* file);
void CloseCustomDatabase(std::shared_ptr<platform::dao::Database>& db);

// The form configured for the features of the layer (PerLayer, the name read with each "_" as
// a blank); "" when there is none or no forms database is open.
std::string GetFormNameForLayer(const std::string& layerName);
// The PerLayer row of exactly that layer name (LayerNameIDX): its FormName; "" when there is
// none or no forms database is open.
std::string LayerFormName(const std::string& layerName);
// The form recorded for the feature (PerFeature, FeatureUIDIDX), else its layer's form; ""
// when there is neither or no forms database is open.
std::string GetFormNameForFeature(std::int32_t areaID, std::int32_t featureID);
// The attribute table of the feature's record: the table of the form recorded for it, else of
// its layer's form (a deleted feature's layer is the one it had), the area's name for the form
// "ArcView"; "" when the form has no FormNames row or there is no form.
std::string GetAttribTableForFeature(std::int32_t areaID, std::int32_t featureID);
// The FormNames row of the form (FormNameIDX): its TableName; "" when there is none or no
// forms database is open.
std::string GetTableForForm(const std::string& formName);
// The FormNames row of the table (TableNameIDX): its FormName; "" as above.
std::string GetFormForTable(const std::string& tableName);
// The table of the feature's existing attribute record: the table of its PerFeature form, else
// of its layer's PerLayer form (the layer name exactly), when the feature has a record there;
// "" otherwise. A given feature's AreaID and ID stand for the two ids.
std::string GetFeatureRecordTable(const platform::com::Late& feature, std::int32_t areaID, std::int32_t featureID);
// Adds the distinct names of the attribute forms (FormNames, in name order; Null names passed
// over) to a list or combo control, reached by member name (Clear, ListCount, AddItem), the
// list cleared first when asked; without a name "No Attribute Forms Defined" when asked.
// Nothing while no forms database is open.
void LoadFormNames(platform::forms::Object& list, bool clearFirst, bool reportNone);
void LoadFormNameList(platform::forms::Object& list, bool reportNone);

// Records the feature's form in PerFeature (FeatureUIDIDX), through the undo journal: a new row
// comes with a "Create Object" entry of its own, an existing row is journalled as edited. A
// given feature's AreaID and ID stand for the two ids. Nothing is recorded while the document
// has no forms database.
void SetFormNameForFeature(const platform::com::Late& feature, std::int32_t areaID, std::int32_t featureID,
                           const std::string& formName);

// The feature a new form shows: the map document's feature of anAreaID/anID, set by
// GetFormForFeature while the form it took for a feature that is no compound object loads,
// and let go afterwards.
extern platform::com::Late CurrentFeature;

// The dimension kinds: a dimension, a network dimension's base and a network dimension, whose
// form goes by their class alone.
bool IsDimensionClass(std::int32_t classID);

// The form that shows the feature, left in TREVAST_MODULE::aForm (none when it has no form),
// loaded and tagged with the feature's enquiry tag; anAreaID/anID name the feature. The name
// recorded for the feature (not for a dimension) or a form the attribute sink supplies
// ("GetFormForFeature" with the ids by reference, answered with 0 and aForm set) comes first,
// else the PerClass form of its class. The built-in enquiry kinds each make a new enquiry
// window, the dimension kinds ("Dimension", "CurveDimension", "NetDimension") take the one
// dimension window, "ArcView" a new shapefile record editor; "Sketch" and
// "CompoundObjectEnquiry" have none; "StationEnquiry" and "Camera Image" aim the total station
// or the camera extension at the feature in CAPTURE (each refused with its message) and have
// none. Any other name takes the sink's form when it supplied one, else the ASCII record
// editor for a feature of an ASCII import form. With a tool window refused meanwhile the form
// is unloaded instead, and the refusal forgotten.
void GetFormForFeature(std::int32_t areaID, std::int32_t featureID);

}  // namespace FORMMGR_MODULE

// ---- The run-time form schema (FORMMGR_MODULE_RTFORMS.cpp) ----

namespace platform::vb {
class Collection;
}

// The run-time forms database as the generated forms reach it: the database itself and its
// command bindings (CmdBindings: Signal, CmdID, Data).
class clsFGSchema {
public:
    clsFGSchema() = default;
    ~clsFGSchema();
    clsFGSchema(const clsFGSchema&) = delete;
    clsFGSchema& operator=(const clsFGSchema&) = delete;

    std::shared_ptr<platform::dao::Database> DB;

    // The binding of the command id and data (both bound): mode 0 reads its Signal into
    // `signal` (Null as "", unchanged without a row); mode 1 writes the row, adding it when
    // there is none.
    void SignalBinding(std::int16_t mode, std::string& signal, std::int32_t cmdID, const std::string& data);
    // The names of the form definitions of the type, in the database's order: into a
    // collection (Add), a combo or list box (AddItem); any other kind of list gets nothing.
    void GetFormNames(std::int32_t formType, platform::vb::Collection& list);
    void GetFormNames(std::int32_t formType, platform::forms::Object& list);
    // The first binding whose Signal matches `signal` as a LIKE pattern (bound as a value):
    // its CmdID and Data (Null as ""); false without one, `data` then "".
    bool GetCommand(const std::string& signal, std::int32_t& cmdID, std::string& data);
};

namespace FORMMGR_MODULE {

extern std::unique_ptr<clsFGSchema> FormSchema;
// True after OpenFormSchema succeeded.
extern bool SchemaOpen;
// The id and name of the run-time form last asked for; a generated form copies both when it
// loads.
extern std::int32_t RTFormID;
extern std::string RTFormName;
// The generated form ShowRTForm made last, until its requester takes it.
extern std::unique_ptr<frmRTFGEN> RTForm;

// Opens RTFORMS.LFS of the document database folder read-only for the schema; any failure
// leaves it closed, silently.
void OpenFormSchema();
void CloseFormSchema();
// Packs the folder's RTFORMS.LFS into the document storage (when it is there) with the
// schema closed meanwhile, then opens the schema again.
void InitRTForms();
// Writes the document storage's packed RTFORMS.LFS back to the folder.
void UnpackRTForms();
// The first distinct FormID (Title) of the Forms rows of that name (bound); false, and the
// out value unchanged, without one or with the schema closed.
bool GetRTFormID(const std::string& name, std::int32_t& formID);
bool GetRTFormTitle(const std::string& name, std::string& title);
// A new generated form for the named run-time form, in the mode (0 attribute form, 1 query
// form), loaded but not shown, left in RTForm; none when there is no such form.
void ShowRTForm(const std::string& name, std::int16_t mode);

}  // namespace FORMMGR_MODULE
