// The document's forms database for tests: FORMS.MDB in the document database folder with the
// look-up tables the form choice reads, opened as the document's, and rows added to it.
#pragma once

#include <cstdint>
#include <string>

#include <filesystem>
#include <memory>

#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/dao/dao.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/MDBGEN.h"

namespace forms_testing {

// The template's look-up tables, empty; the database becomes the document's.
inline void MakeFormsDatabase() {
    const std::string path = DBMGR_MODULE::DocDBPath + "FORMS.MDB";
    MDBGEN::MakeFormsDatabase(path);
    FORMMGR_MODULE::FormsDB = platform::dao::Engine::instance().open(path);
}

// The form of every feature of the class.
inline void ClassForm(std::int32_t classID, const std::string& form) {
    auto query = FORMMGR_MODULE::FormsDB->query(
        "PARAMETERS [pClass] Long, [pForm] Text; INSERT INTO PerClass (ClassID, FormName) VALUES ([pClass], [pForm])");
    query->set_param("pClass", platform::com::Variant(classID));
    query->set_param("pForm", platform::com::Variant::from_utf8(form));
    query->execute();
}

// The form recorded for one feature.
inline void FeatureForm(std::int32_t areaID, std::int32_t featureID, const std::string& form) {
    auto query = FORMMGR_MODULE::FormsDB->query(
        "PARAMETERS [pArea] Long, [pID] Long, [pForm] Text; "
        "INSERT INTO PerFeature (AreaID, FeatureID, FormName) VALUES ([pArea], [pID], [pForm])");
    query->set_param("pArea", platform::com::Variant(areaID));
    query->set_param("pID", platform::com::Variant(featureID));
    query->set_param("pForm", platform::com::Variant::from_utf8(form));
    query->execute();
}

// An attribute database in the test's home, made the document's: FormState with the rows of
// Trees ('00CA': Species C, Height A) and Walls (no flags), and the attribute tables Trees
// (Species, Height, Girth) and Walls (Stone), each keyed by FeatureUIDIDX.
inline std::shared_ptr<platform::dao::Database> MakeAttribsDatabase() {
    namespace dao = platform::dao;
    const std::string path = (platform::testing::testHome() / "ATTRIBS.MDB").string();
    std::filesystem::remove(path);
    std::shared_ptr<dao::Database> db = dao::Engine::instance().create(path);
    dao::TableDef state("FormState");
    state.add_field("FormName", dao::FieldType::Text, 64).add_field("CopyCurrent", dao::FieldType::Boolean);
    state.add_field("FieldFlags", dao::FieldType::Text, 255).add_field("CurrentAreaID", dao::FieldType::Long);
    state.add_field("CurrentFeatureID", dao::FieldType::Long);
    state.add_index(dao::IndexDef::make("FormNameIDX", "FormName", true));
    db->tables().append(state);
    dao::TableDef trees("Trees"), walls("Walls");
    for (dao::TableDef* t : {&trees, &walls}) {
        t->add_field("AreaID", dao::FieldType::Long).add_field("FeatureID", dao::FieldType::Long);
        t->add_index(dao::IndexDef::make("FeatureUIDIDX", "AreaID;FeatureID", true));
    }
    trees.add_field("Species", dao::FieldType::Text, 50).add_field("Height", dao::FieldType::Double);
    trees.add_field("Girth", dao::FieldType::Double);
    walls.add_field("Stone", dao::FieldType::Text, 50);
    db->tables().append(trees);
    db->tables().append(walls);
    db->execute("INSERT INTO FormState (FormName, FieldFlags) VALUES ('Trees', '00CA')");
    db->execute("INSERT INTO FormState (FormName, FieldFlags) VALUES ('Walls', Null)");
    ATTRMGR_MODULE::AttribsDB = db;
    ATTRMGR_MODULE::AttribsDBPath = path;
    return db;
}

// The pick lists' table, with list 7: key 10 (no item, mnemonic N), 30 Oak (OK) and 20 Ash's
// (AS), stored out of their Order; and list 8: 40 Elm.
inline void AddListData(platform::dao::Database& db) {
    namespace dao = platform::dao;
    dao::TableDef data("ListData");
    data.add_field("ListID", dao::FieldType::Long).add_field("Key", dao::FieldType::Integer);
    data.add_field("Item", dao::FieldType::Text, 50).add_field("Mnemonic", dao::FieldType::Text, 10);
    data.add_field("Order", dao::FieldType::Long);
    db.tables().append(data);
    db.execute("INSERT INTO ListData (ListID, [Key], Item, Mnemonic, [Order]) VALUES (7, 30, 'Oak', 'OK', 2)");
    db.execute("INSERT INTO ListData (ListID, [Key], Item, Mnemonic, [Order]) VALUES (7, 10, Null, 'N', 1)");
    db.execute("INSERT INTO ListData (ListID, [Key], Item, Mnemonic, [Order]) VALUES (7, 20, 'Ash''s', 'AS', 3)");
    db.execute("INSERT INTO ListData (ListID, [Key], Item, Mnemonic, [Order]) VALUES (8, 40, 'Elm', 'EL', 1)");
}

namespace com = platform::com;

// A stand-in map document naming the attribute database of each area: the document's own for
// area 1, another file for area 2.
class AreaDatabases final : public com::ObjectBase<AreaDatabases, com::DispatchImpl<AreaDatabases, com::IDispatch>> {
public:
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<AreaDatabases, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        static constexpr com::ParamDesc path[] = {{"AID", com::VT_I4}, {"pVal", com::VT_BSTR, com::PARAM_RETVAL}};
        static const com::Member members[] = {
            {"DBPathForArea", com::DISPID_AUTO, com::INVOKE_FUNC, path,
             [](void*, const com::Call& c) {
                 c.return_text(c.i4(0) == 1 ? u"Attribs.mdb" : u"C:\\links\\other.mdb");
                 return com::S_OK;
             }},
        };
        static const com::MemberTable table(members);
        return table;
    }
};

}  // namespace forms_testing
