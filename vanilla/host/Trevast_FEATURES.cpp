#include "vanilla/host/Trevast.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "lib/string/STRING_MODULE.h"
#include "panelkit/FACES.h"
#include "platform/dao/dao.h"
#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/RECODE_MODULE.h"
#include "vanilla/docdb/REFPROPS_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/editing/SYMBOLS_MODULE.h"
#include "vanilla/editing/TVXFORM_MODULE.h"
#include "vanilla/editing/frmSymbolCreateEdit.h"
#include "vanilla/host/STATIONS_MODULE.h"
#include "vanilla/host/TrevastSupport.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

using namespace platform::com;
using namespace trevast_support;
namespace m = TREVAST_MODULE;
namespace vb = platform::vb;

// Named: the folder's sources are built as one unit.
namespace trevast_features {

namespace dao = platform::dao;

// The undo group of an attribute row given to a feature.
constexpr std::int32_t kTagAssignAttributes = -18;
constexpr std::int16_t kInformation = 64;
constexpr std::int16_t kExclamation = 48;

// The first value of the first row of a query with one bound parameter; none without a row
// or for Null.
std::optional<Variant> FirstValue(dao::Database& db, const std::string& sql, const Variant& parameter) {
    const std::array<Variant, 1> bound{parameter};
    auto rows = db.open_recordset(sql, dao::Database::Kind::Dynaset, 0, bound);
    std::optional<Variant> found;
    if (!rows->eof()) {
        Variant value = rows->fields().at(0).value();
        if (value.vt != VT_NULL && value.vt != VT_EMPTY) found = std::move(value);
    }
    rows->close();
    return found;
}

bool IsFree(dao::Recordset& table) {
    const auto minusOne = [&](const char* field) {
        const Variant value = table[field].value();
        return value.vt != VT_NULL && value.vt != VT_EMPTY && vb::CLng(value) == -1;
    };
    return minusOne("AreaID") && minusOne("FeatureID");
}

// The one feature under the document's first tap, as the main view sees it there; the taps
// are cleared whatever is found. False (after saying so) unless exactly one is there.
bool FeatureUnderFirstTap(std::int32_t& areaID, std::int32_t& featureID) {
    const Late document(m::MapDocument);
    const Late view = m::MainMapView();
    const Late features = ENGINECALL::Engine([&] {
        const Late tap = ENGINECALL::ObjectOf(document.call("TapsRetrieve", {Variant(std::int32_t{0})}));
        const Late point = ENGINECALL::ObjectOf(view.call("FromMap", {tap.get("X"), tap.get("Y")}));
        return ENGINECALL::ObjectOf(
            view.call("FeaturesAt", {Variant(vb::CLng(point.get("X"))), Variant(vb::CLng(point.get("Y")))}));
    });
    const bool one = features && vb::CLng(ENGINECALL::Engine([&] { return features.get("Count"); })) == 1;
    if (one) {
        const Late feature = ENGINECALL::Engine([&] {
            features.call("First");
            return ENGINECALL::ObjectOf(features.call("Next"));
        });
        ENGINECALL::IdsOf(feature, areaID, featureID);
    }
    ENGINECALL::Engine([&] { document.call("TapsClear"); });
    if (!one) m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("There is no suitable feature near the tap."), kInformation);
    return one;
}

// The table the statement reads: the word after its FROM, upper case.
std::string StatementTable(const std::string& statement) {
    std::string rest = vb::UCase(vb::Trim(statement));
    std::string word;
    do {
        word = stringlib::Token2(rest, " ");
    } while (word != "FROM" && !word.empty());
    return stringlib::Token2(rest, " ");
}

// Moves the feature to the layer the attribute table's form is kept on, when there is one.
// False when the table has no form, or its form no layer, or the feature no row.
bool MoveToTablesLayer(const std::string& tableName, std::int32_t areaID, std::int32_t featureID) {
    std::optional<Variant> form;
    if (FORMMGR_MODULE::FormsDB && FORMMGR_MODULE::FormsDB->is_open())
        form = FirstValue(*FORMMGR_MODULE::FormsDB, "SELECT FormName FROM FormNames WHERE TableName = ?",
                          Variant::from_utf8(tableName));
    if (!form) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("OrbelGIS cannot change the layer of the selected feature because the ") +
                         STDFMT_MODULE::StdFmtMsg("attributes you have chosen are not associated with any particular layer."),
                     kExclamation);
        return false;
    }
    const std::optional<Variant> layerName =
        FirstValue(*FORMMGR_MODULE::FormsDB, "SELECT LayerName FROM PerLayer WHERE FormName = ?", *form);
    if (!layerName) return false;
    const std::optional<Variant> current =
        FirstValue(DBMGR_MODULE::Opened(DBMGR_MODULE::TrevastDB),
                   "SELECT LayerID FROM " + dao::quote_name(AREAS_MODULE::AreaTableName(areaID)) + " WHERE FeatureID = ?",
                   Variant(featureID));
    if (!current) return false;
    const std::int32_t layerID = LAYERS_MODULE::GetLayerByName(vb::CStr(*layerName));
    // A layer name no layer has (id 0) would leave the feature on no layer at all.
    if (layerID != 0 && layerID != vb::CLng(*current)) {
        FEATURES_MODULE::SetFeatureLayer(Late(), featureID, areaID, layerID);
        m::RefreshFeature(Late(), areaID, featureID, layerID);
    }
    return true;
}

void AssignAttributesToFeature(const std::string& path, const std::string& statement, bool changeLayer) {
    std::shared_ptr<dao::Database> db;
    std::unique_ptr<dao::Recordset> table;
    Late undo;
    bool grouped = false;
    const auto endGroup = [&] {
        if (!grouped) return;
        grouped = false;
        ENGINECALL::Engine([&] { undo.call("End"); });
    };
    const auto closeAll = [&] {
        if (table) vb::resumeNext([&] { table->close(); });
        if (db) vb::resumeNext([&] { db->close(); });
    };
    bool failed = false;
    std::string failure;
    try {
        std::int32_t areaID = 0, featureID = 0;
        if (!FeatureUnderFirstTap(areaID, featureID)) return;
        const std::string wanted = StatementTable(statement);
        db = dao::Engine::instance().open(path);
        std::string tableName;
        dao::TableList tables = db->tables();
        for (int i = 0; i < tables.count() && tableName.empty(); ++i) {
            const std::string name = tables.at(i).name;
            if (vb::UCase(name) == wanted) tableName = name;
        }
        if (!tableName.empty()) table = db->open_recordset(tableName, dao::Database::Kind::Table);
        bool found = false;
        if (table && !table->eof()) {
            for (table->move_first(); !table->eof() && !(found = IsFree(*table));) table->move_next();
        }
        if (found) {
            undo = ENGINECALL::Engine([] { return Late(Late(m::MapDocument).get("Undo")); });
            ENGINECALL::Engine([&] { undo.call("Begin", {Variant(kTagAssignAttributes)}); });
            grouped = true;
            UNDO_MODULE::EditRecord(*db, *table);
            (*table)["AreaID"].set_value(Variant(areaID));
            (*table)["FeatureID"].set_value(Variant(featureID));
            table->update();
            const bool signal = !changeLayer || MoveToTablesLayer(tableName, areaID, featureID);
            endGroup();
            if (signal) {
                // The database viewer, which called: it shows the row's new ids.
                const Late instance(ShellExtensionManager().GetInstance("Tablebrowse"));
                ENGINECALL::Engine(
                    [&] { instance.call("Signal", {Variant::from_utf8("REFRESH"), Variant::from_utf8("")}); });
            }
        }
    } catch (const vb::VbError& e) {
        failed = true;
        failure = e.description();
    } catch (const ComError& e) {
        failed = true;
        failure = e.description();
    }
    if (failed) vb::resumeNext([&] { endGroup(); });
    closeAll();
    if (failed) m::MsgBoxSub(failure, kExclamation);
}

}  // namespace trevast_features

namespace tf = trevast_features;

HRESULT Trevast::AreaTableName(std::int32_t* AreaID, BSTR* result) {
    return run([&] { setText(result, AREAS_MODULE::AreaTableName(*AreaID)); });
}

HRESULT Trevast::AreaIsReadOnly(std::int32_t* AreaID, VARIANT_BOOL* result) {
    return run([&] { *result = boolean(AREAS_MODULE::AreaIsReadOnly(*AreaID)); });
}

HRESULT Trevast::GetAreaName(std::int32_t AreaID, BSTR* result) {
    return run([&] { setText(result, AREAS_MODULE::GetAreaName(AreaID)); });
}

HRESULT Trevast::GetAreaByName(BSTR* Name, std::int16_t* Loaded, std::int32_t* result) {
    return run([&] {
        std::int16_t loaded = 0;
        const std::int32_t id = AREAS_MODULE::GetAreaByName(text(Name), loaded);
        *Loaded = loaded;
        *result = id;
    });
}

HRESULT Trevast::GetFeatureFlags(VARIANT Ftr, std::int32_t* AreaID, std::int32_t* FeatureID, std::int16_t* result) {
    return run([&] { *result = FEATURES_MODULE::GetFeatureFlags(object(Ftr), *AreaID, *FeatureID); });
}

HRESULT Trevast::GetFeatureLayer(VARIANT* Ftr, std::int32_t* FeatureID, std::int32_t* AreaID, std::int32_t* result) {
    return run([&] { *result = FEATURES_MODULE::GetFeatureLayer(object(Ftr), *FeatureID, *AreaID); });
}

HRESULT Trevast::SetFeatureLayer(VARIANT* Ftr, std::int32_t* FeatureID, std::int32_t* AreaID, std::int32_t* LayerID) {
    return run([&] { FEATURES_MODULE::SetFeatureLayer(object(Ftr), *FeatureID, *AreaID, *LayerID); });
}

HRESULT Trevast::FeatureGetTimestamp(std::int32_t AreaID, std::int32_t FeatureID, DATE* result) {
    return run([&] { *result = COMPOUND_MODULE::FeatureGetTimestamp(AreaID, FeatureID); });
}

HRESULT Trevast::RefreshFeature(VARIANT* Ftr, std::int32_t* AreaID, std::int32_t* FeatureID, std::int32_t* PropertySet) {
    return run([&] { m::RefreshFeature(object(Ftr), *AreaID, *FeatureID, *PropertySet); });
}

// The four values are the operation's own: left, bottom, width and height.
HRESULT Trevast::GetFeatureBounds(std::int32_t AreaID, std::int32_t FeatureID, double* MinX, double* MinY, double* MaxX,
                                  double* MaxY, VARIANT Component) {
    return run([&] {
        std::optional<std::int32_t> filter;
        if (!is_missing(phrasebook::valueOf(Component))) filter = vb::CLng(phrasebook::valueOf(Component));
        double left = 0, bottom = 0, width = 0, height = 0;
        COMPOUND_MODULE::GetFeatureBounds(AreaID, FeatureID, left, bottom, width, height, filter);
        *MinX = left;
        *MinY = bottom;
        *MaxX = width;
        *MaxY = height;
    });
}

HRESULT Trevast::OpenAreaTable(std::int32_t* AreaID) {
    return run([&] { AREAS_MODULE::OpenAreaTable(*AreaID); });
}

HRESULT Trevast::ExtractSymbolDetails(BSTR* Entry, BSTR* Shape, BSTR* Layer, BSTR* Form) {
    return run([&] {
        const SYMBOLS_MODULE::SymbolDetails details = SYMBOLS_MODULE::ExtractSymbolDetails(text(Entry));
        setText(Shape, details.name);
        setText(Layer, details.layer);
        setText(Form, details.form);
    });
}

HRESULT Trevast::GetFormForFeature(std::int32_t* AreaID, std::int32_t* FeatureID) {
    return run([&] { FORMMGR_MODULE::GetFormForFeature(*AreaID, *FeatureID); });
}

HRESULT Trevast::AssignAttributesToFeature(BSTR* DatabasePath, BSTR* Statement, VARIANT_BOOL* ChangeLayer) {
    return run([&] { tf::AssignAttributesToFeature(text(DatabasePath), text(Statement), ChangeLayer && *ChangeLayer); });
}

// A feature the document does not have asks nothing: the silent look-up, not the one that
// reports the core's miss.
HRESULT Trevast::ShowEnquiryFor(std::int32_t* AreaID, std::int32_t* FeatureID) {
    return run([&] {
        const Late feature = ENGINECALL::Engine([&] {
            return ENGINECALL::ObjectOf(
                Late(m::MapDocument).call("TryFindFeature", {Variant(*AreaID), Variant(*FeatureID)}));
        });
        if (feature) TVXFORM_MODULE::ShowFeatureEnquiry(*AreaID, *FeatureID, m::ActiveView());
    });
}

HRESULT Trevast::DeleteBacksight(std::int32_t* AreaID, std::int32_t* FeatureID) {
    return run([&] { STATIONS_MODULE::DeleteBacksight(*AreaID, *FeatureID); });
}

HRESULT Trevast::DeleteFeature(std::int32_t* AreaID, std::int32_t* FeatureID) {
    return run([&] { m::DeleteFeature(*AreaID, *FeatureID); });
}

HRESULT Trevast::FeatureIsDeleted(VARIANT* Ftr, std::int32_t AreaID, std::int32_t FeatureID, VARIANT_BOOL* result) {
    return run([&] { *result = boolean(FEATURES_MODULE::FeatureIsDeleted(object(Ftr), AreaID, FeatureID)); });
}

HRESULT Trevast::EnquiryTag(std::int32_t AreaID, std::int32_t FeatureID, BSTR* result) {
    return run([&] { setText(result, m::EnquiryTag(AreaID, FeatureID)); });
}

// The layers sub-object fills a list of the program's or one an extension made.
HRESULT Trevast::LoadLayers(VARIANT* List, std::int32_t Flags) { return layers_->LoadLayers(List, Variant(Flags)); }

HRESULT Trevast::GetLayerName(std::int32_t LayerID, BSTR* result) {
    return run([&] { setText(result, LAYERS_MODULE::GetLayerName(LayerID)); });
}

HRESULT Trevast::ShowSymbolCreateEdit(IDispatch** Form, BSTR* Word) {
    return run([&] {
        platform::forms::Form* opener = nullptr;
        if (Form && *Form) {
            opener = dynamic_cast<platform::forms::Form*>(panelkit::formsObjectBehind(*Form));
            if (!opener) vb::raise(vb::err::TypeMismatch);
        }
        frmTrevast::SymbolFormOwner = opener;
        platform::forms::ThisModule().instance<frmSymbolCreateEdit>().Signal().setText(text(Word));
    });
}

HRESULT Trevast::GetLayerByName(BSTR* Name, std::int32_t* result) {
    return run([&] { *result = LAYERS_MODULE::GetLayerByName(text(Name)); });
}

HRESULT Trevast::CreateSymbols(BSTR ShapeName, double XScale, double YScale, double Rotation, std::int32_t* result) {
    return run([&] { *result = m::CreateSymbols(text(ShapeName), XScale, YScale, Rotation); });
}

HRESULT Trevast::CreateLayer(std::int32_t* result) {
    return run([&] { *result = LAYERS_MODULE::CreateLayer(); });
}

HRESULT Trevast::GetLayersName(std::int32_t LayerID, BSTR* result) { return GetLayerName(LayerID, result); }

HRESULT Trevast::IsReadOnlyFeature(VARIANT* Ftr, VARIANT_BOOL* result) {
    return run([&] { *result = boolean(RECODE_MODULE::IsReadOnlyFeature(object(Ftr))); });
}

HRESULT Trevast::SerialiseFeature(std::int32_t* AreaID, std::int32_t* FeatureID, BSTR* result) {
    return run([&] { setText(result, UNDO_MODULE::SerialiseFeature(*AreaID, *FeatureID)); });
}

// Its arguments come by value, as the undo sub-object's do: the field taken off reaches no
// caller.
HRESULT Trevast::UndoExtractField(VARIANT t, VARIANT f, VARIANT v, VARIANT sep) {
    return undo_->UndoExtractField(t, f, v, sep);
}

HRESULT Trevast::CreateAreaOK(BSTR* Name, VARIANT* SourceID, VARIANT* result) {
    return run([&] {
        const bool ok = AREAS_MODULE::CreateAreaOK(text(Name), vb::CLng(value(SourceID)));
        giveValue(result, Variant(ok));
    });
}

HRESULT Trevast::UpdateAreaExported(std::int32_t* AreaID) {
    return run([&] { AREAS_MODULE::UpdateAreaExported(*AreaID); });
}

HRESULT Trevast::LayerIsHitable(std::int32_t* LayerID, VARIANT_BOOL* result) {
    return run([&] { *result = boolean(LAYERS_MODULE::LayerIsHitable(*LayerID)); });
}

HRESULT Trevast::SetupClassProperties() {
    return run([] { m::SetupClassProperties(); });
}

HRESULT Trevast::UpdateDeletionsReferenceProperty() {
    return run([] { REFPROPS_MODULE::UpdateDeletionsReferenceProperty(); });
}

HRESULT Trevast::GetRendererStyles(BSTR* result) {
    return run([&] { setText(result, m::GetRendererStyles()); });
}

HRESULT Trevast::AddToStations(VARIANT* a, VARIANT* b) {
    return run([&] { STATIONS_MODULE::AddToStations(vb::CLng(value(a)), vb::CLng(value(b))); });
}

HRESULT Trevast::StoreLayerConfig(VARIANT_BOOL* result) {
    return run([&] { *result = boolean(LAYERS_MODULE::StoreLayerConfig()); });
}
