// The document's forms database for tests: FORMS.MDB in the document database folder with the
// look-up tables the form choice reads, opened as the document's, and rows added to it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dao/dao.h"
#include "platform/vb/convert.h"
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

}  // namespace forms_testing
