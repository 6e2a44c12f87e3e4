// The document's forms database for tests: FORMS.MDB in the document database folder with the
// look-up tables the form choice reads, opened as the document's, and rows added to it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dao/dao.h"
#include "platform/vb/convert.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"

namespace forms_testing {

// PerClass, PerLayer and PerFeature, empty; the database becomes the document's.
inline void MakeFormsDatabase() {
    namespace dao = platform::dao;
    const auto db = dao::Engine::instance().create(DBMGR_MODULE::DocDBPath + "FORMS.MDB");
    dao::TableDef perClass("PerClass");
    perClass.add_field("ClassID", dao::FieldType::Long).add_field("FormName", dao::FieldType::Text, 64);
    db->tables().append(perClass);
    dao::TableDef perLayer("PerLayer");
    perLayer.add_field("LayerName", dao::FieldType::Text, 64).add_field("FormName", dao::FieldType::Text, 64);
    perLayer.add_index(dao::IndexDef::make("LayerNameIDX", "LayerName"));
    db->tables().append(perLayer);
    dao::TableDef perFeature("PerFeature");
    perFeature.add_field("AreaID", dao::FieldType::Long)
        .add_field("FeatureID", dao::FieldType::Long)
        .add_field("FormName", dao::FieldType::Text, 64);
    perFeature.add_index(dao::IndexDef::make("FeatureUIDIDX", "AreaID;FeatureID", true));
    db->tables().append(perFeature);
    FORMMGR_MODULE::FormsDB = db;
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

}  // namespace forms_testing
