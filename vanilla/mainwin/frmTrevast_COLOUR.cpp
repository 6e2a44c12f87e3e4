// The main window's property colouring: the control's RefreshProp handler and the routines
// that fill a list's properties of one property set, by layer and theme, by read-only state,
// by time stamp, by deletion state, or all three reference sets at once.

#include "vanilla/mainwin/frmTrevast.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/late.h"
#include "platform/dao/dao.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/REFPROPS_MODULE.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/themes/THEMES_MODULE.h"

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
using com::Late;
using com::Variant;

struct frmTrevast::DeferredRefresh {
    std::int32_t propertySet;
    std::int16_t sequence;
    FeatureObjects features;
};

namespace trevast_colour {

constexpr std::int16_t kExclamation = 48;
constexpr std::int32_t kDeleted = 0x8000;
constexpr std::int16_t kTimeLineStyle = 240;
// A list this long shows its progress text.
constexpr std::int32_t kLongList = 50;

using REFPROPS_MODULE::MakeRef;
using REFPROPS_MODULE::RefDeletion;
using REFPROPS_MODULE::RefLayer;
using REFPROPS_MODULE::RefLockedLayer;

// The collection's features in its order: First, then Next until it yields nothing.
std::vector<Late> Collect(const Late& features) {
    std::vector<Late> list;
    if (!features) return list;
    ENGINECALL::Engine([&] {
        features.call("First");
        while (const Late feature = ENGINECALL::ObjectOf(features.call("Next"))) list.push_back(feature);
    });
    return list;
}

bool Given(const Variant& value) {
    if (value.vt == com::VT_EMPTY || value.vt == com::VT_NULL) return false;
    return value.vt != com::VT_BSTR || !vb::CStr(value).empty();
}

// A key of the loaded configuration; one it lacks reads as empty, quietly: a paint must not
// stop on a message for every key the set was never given.
Variant Config(std::string_view key) {
    const CONFIG_MODULE::KeyValue* entry =
        CONFIG_MODULE::ConfigCollection ? CONFIG_MODULE::ConfigCollection->Find(key) : nullptr;
    return entry ? entry->Value() : Variant();
}
bool ConfigTrue(std::string_view key) {
    const Variant value = Config(key);
    return Given(value) && vb::CBool(value);
}
double ConfigDate(std::string_view key) {
    const Variant value = Config(key);
    return Given(value) ? vb::CDate(value) : 0.0;
}
std::int32_t ConfigColour(std::string_view key) {
    const Variant value = Config(key);
    return Given(value) ? vb::CLng(value) : 0;
}

std::int32_t NumberOr0(const Variant& value) { return Given(value) ? vb::CLng(value) : 0; }

Late PropertyOf(const Late& feature, std::int32_t set, std::int16_t sequence) {
    return ENGINECALL::ObjectOf(feature.call("GetProperty", {Variant(set), Variant(sequence)}));
}

void IdsOf(const Late& feature, std::int32_t& areaID, std::int32_t& featureID) {
    areaID = vb::CLng(feature.get("AreaID"));
    featureID = vb::CLng(feature.get("ID"));
}

// The open area table's row of the feature: true when it has one.
bool SeekRow(std::int32_t featureID) {
    dao::Recordset& rows = DBMGR_MODULE::Opened(AREAS_MODULE::OpenAreaTableRs);
    return rows.seek("=", Variant(featureID));
}

struct Row {
    std::int32_t flags = 0;
    std::int32_t layerID = 0;
    bool deleted() const { return (flags & kDeleted) != 0; }
};

Row ReadRow() {
    dao::Recordset& rows = DBMGR_MODULE::Opened(AREAS_MODULE::OpenAreaTableRs);
    return {NumberOr0(rows["StateFlags"].value()), NumberOr0(rows["LayerID"].value())};
}

// The theme's pseudo-layer when the area's mapper has one for the feature, else the row's.
std::int32_t LayerOf(const std::shared_ptr<clsThematicMapper>& mapper, std::int32_t areaID, std::int32_t featureID,
                     const Row& row) {
    if (mapper)
        if (const std::int32_t pseudo = mapper->LookupFeature(areaID, featureID)) return pseudo;
    return row.layerID;
}

void PutTimeColour(const Late& property, std::int32_t colour) {
    property.put("Color", Variant(colour));
    property.put("LineStyle", Variant(kTimeLineStyle));
    const Variant none(std::int16_t{0});
    property.call("SetBitmaps", {none, none, none});
}

}  // namespace trevast_colour

void frmTrevast::ColouringMessage(const std::string& text) {
    using namespace trevast_colour;
    const bool wasOpen = colouringMessageOpen_;
    colouringMessageOpen_ = true;
    struct Close {
        bool& open;
        bool was;
        ~Close() { open = was; }
    } close{colouringMessageOpen_, wasOpen};
    TREVAST_MODULE::MsgBoxSub(text, kExclamation);
}

void frmTrevast::tvxView_RefreshProp(std::int32_t& propertySet, std::int16_t& sequence, std::int32_t& lpFeatureList) {
    using namespace trevast_colour;
    const Late features = EventObject(lpFeatureList);
    if (colouringMessageOpen_) {
        // Answered after the message; the features are held, the event's list is not.
        deferredRefreshes_.push_back(std::make_shared<DeferredRefresh>(DeferredRefresh{propertySet, sequence, Collect(features)}));
        return;
    }
    // Before the document's databases open (the engine opens first) there are no rows to
    // colour by; a later paint asks again.
    if (!DBMGR_MODULE::LayersTable || !DBMGR_MODULE::TrevastDB) return;
    const FeatureObjects list = Collect(features);
    {
        // The panel is emptied also when a routine raises.
        struct ClearMsg {
            frmTrevast* form;
            ~ClearMsg() {
                vb::resumeNext([&] { TREVAST_MODULE::StatusMsg(form, "Msg", "", false); });
            }
        } clear{this};
        if (static_cast<std::int32_t>(list.size()) >= kLongList && !TREVAST_MODULE::DemandLoadRunning)
            TREVAST_MODULE::StatusMsg(this, "Msg", STDFMT_MODULE::StdFmtMsg("Colouring Features"), false);
        dao::Recordset& layers = *DBMGR_MODULE::LayersTable;
        DBMGR_MODULE::TryMoveFirst(layers);
        layers.set_index("LayerIDIDX");
        RefreshSet(propertySet, list, sequence);
    }

    // The lists that came while a message was open, in their order; the view then shows them.
    bool answered = false;
    while (!deferredRefreshes_.empty()) {
        const std::shared_ptr<DeferredRefresh> next = deferredRefreshes_.front();
        deferredRefreshes_.erase(deferredRefreshes_.begin());
        RefreshSet(next->propertySet, next->features, next->sequence);
        answered = true;
    }
    if (answered)
        if (const Late view = View()) ENGINECALL::Engine([&] { view.call("Refresh"); });
}

void frmTrevast::RefreshSet(std::int32_t propertySet, const FeatureObjects& features, std::int16_t sequence) {
    using namespace trevast_colour;
    switch (propertySet) {
    case 100: RefreshByLayer(features, sequence); break;
    case 2: RefreshFlags(features, sequence); break;
    case 3: RefreshByDateRange(features, sequence); break;
    case 102: RefreshDeletions(features, sequence); break;
    case 5: RefreshReference(features, sequence); break;
    default: break;
    }
}

void frmTrevast::RefreshByLayer(const Late& features, std::int16_t sequence) {
    RefreshByLayer(trevast_colour::Collect(features), sequence);
}
void frmTrevast::RefreshFlags(const Late& features, std::int16_t sequence) {
    RefreshFlags(trevast_colour::Collect(features), sequence);
}
void frmTrevast::RefreshReference(const Late& features, std::int16_t sequence) {
    RefreshReference(trevast_colour::Collect(features), sequence);
}
void frmTrevast::RefreshDeletions(const Late& features, std::int16_t sequence) {
    RefreshDeletions(trevast_colour::Collect(features), sequence);
}
void frmTrevast::RefreshByDateRange(const Late& features, std::int16_t sequence) {
    using namespace trevast_colour;
    RefreshByDateRange(trevast_colour::Collect(features), sequence);
}
void frmTrevast::RefreshByModification(const Late& features, std::int16_t sequence) {
    using namespace trevast_colour;
    RefreshByModification(trevast_colour::Collect(features), sequence);
}

namespace trevast_colour {

// The walks by layer, by flags and of the reference sets tell their own failures: a step
// that fails is told and the walk goes on with the next step.
class Steps {
public:
    Steps(std::function<void(const std::string&)> tell, std::string format)
        : tell_(std::move(tell)), format_(std::move(format)) {}
    template <class F>
    bool operator()(F&& body) {
        try {
            ENGINECALL::Engine(std::forward<F>(body));
            return true;
        } catch (const vb::VbError& e) {
            tell_(STDFMT_MODULE::StdFmtMsg(format_, {Variant::from_utf8(e.description())}));
            return false;
        }
    }

private:
    std::function<void(const std::string&)> tell_;
    std::string format_;
};

// One area's state in a walk: its table, its mapper, its read-only state, all fetched when
// the area changes. An area whose table would not open colours none of its features: the
// stand-in table the opening leaves holds another area's rows.
struct AreaState {
    std::int32_t id = 0;
    bool tableOpen = false;
    bool readOnly = false;
    std::shared_ptr<clsThematicMapper> mapper;
};

// One layer's annotator, fetched when the row's layer changes.
struct LayerState {
    std::int32_t id = 0;
    std::shared_ptr<clsLayerAnnotator> annotator;
};

void EnterArea(AreaState& area, std::int32_t areaID, Steps& step, bool readOnlyToo) {
    area.id = areaID;
    area.tableOpen = step([&] {
        std::int32_t id = areaID;
        AREAS_MODULE::OpenAreaTable(id);
    });
    area.mapper = nullptr;
    step([&] {
        area.mapper = THEMES_MODULE::GetThemeMapper(areaID);
        if (area.mapper) area.mapper->BeginAccess();
    });
    if (readOnlyToo) {
        area.readOnly = false;
        step([&] { area.readOnly = AREAS_MODULE::AreaIsReadOnly(areaID); });
    }
}

void EnterLayer(LayerState& layer, std::int32_t layerID, Steps& step) {
    if (layerID == layer.id) return;
    layer.id = layerID;
    layer.annotator = nullptr;
    step([&] {
        layer.annotator = THEMES_MODULE::GetLayerAnnotator(layerID);
        if (layer.annotator) layer.annotator->BeginAccess();
    });
}

}  // namespace trevast_colour

void frmTrevast::RefreshByLayer(const FeatureObjects& features, std::int16_t sequence) {
    using namespace trevast_colour;
    Steps step([this](const std::string& text) { ColouringMessage(text); }, "An error has occurred in RefreshByLayer: ^1");
    AreaState area;
    LayerState layer;
    for (const Late& feature : features) {
        std::int32_t areaID = 0, featureID = 0;
        if (!step([&] { IdsOf(feature, areaID, featureID); })) continue;
        if (areaID != area.id) EnterArea(area, areaID, step, false);
        Late property;
        step([&] { property = PropertyOf(feature, 100, sequence); });
        if (!area.tableOpen) continue;
        bool found = false;
        if (!step([&] { found = SeekRow(featureID); })) continue;
        if (!found) {
            ColouringMessage(STDFMT_MODULE::StdFmtMsg("Feature ^1 Not Found in Area Table ^2 for property refresh",
                                                      {Variant(featureID), Variant::from_utf8(AREAS_MODULE::AreaTableName(areaID))}));
            continue;
        }
        Row row;
        if (!step([&] { row = ReadRow(); })) continue;
        if (property)
            step([&] {
                const std::int32_t id =
                    row.deleted() ? LAYERS_MODULE::DeletionsLayerID : LayerOf(area.mapper, areaID, featureID, row);
                property.put("Reference", Variant(MakeRef(RefLayer, id)));
            });
        EnterLayer(layer, row.layerID, step);
        if (layer.annotator && !row.deleted()) step([&] { layer.annotator->AnnotateFeature(feature); });
    }
    step([] { THEMES_MODULE::EndThemeAccess(); });
    step([] { THEMES_MODULE::EndAnnotationAccess(); });
}

void frmTrevast::RefreshFlags(const FeatureObjects& features, std::int16_t sequence) {
    using namespace trevast_colour;
    Steps step([this](const std::string& text) { ColouringMessage(text); }, "^1^nwhile refreshing flags");
    AreaState area;
    for (const Late& feature : features) {
        std::int32_t areaID = 0, featureID = 0;
        if (!step([&] { IdsOf(feature, areaID, featureID); })) continue;
        if (areaID != area.id) EnterArea(area, areaID, step, true);
        Late property;
        step([&] { property = PropertyOf(feature, 2, sequence); });
        if (!area.tableOpen) continue;
        bool found = false;
        if (!step([&] { found = SeekRow(featureID); })) continue;
        if (!found) {
            ColouringMessage(STDFMT_MODULE::StdFmtMsg("Feature ^1 Not Found in Area Table ^2 for property refresh",
                                                      {Variant(featureID), Variant::from_utf8(AREAS_MODULE::AreaTableName(areaID))}));
            continue;
        }
        Row row;
        if (!step([&] { row = ReadRow(); })) continue;
        if (property)
            step([&] {
                const std::int32_t id =
                    row.deleted() ? LAYERS_MODULE::DeletionsLayerID : LayerOf(area.mapper, areaID, featureID, row);
                property.put("Reference", Variant(MakeRef(area.readOnly ? RefLockedLayer : RefLayer, id)));
            });
    }
    if (area.mapper) step([] { THEMES_MODULE::EndThemeAccess(); });
}

void frmTrevast::RefreshReference(const FeatureObjects& features, std::int16_t sequence) {
    using namespace trevast_colour;
    (void)sequence;  // the three references are set without reading a property
    Steps step([this](const std::string& text) { ColouringMessage(text); }, "^1^nwhile refreshing reference properties");
    if (!features.empty()) {
        // The whole list is taken to lie in its first feature's area.
        std::int32_t areaID = 0, featureID = 0;
        AreaState area;
        if (step([&] { IdsOf(features.front(), areaID, featureID); })) EnterArea(area, areaID, step, true);
        const std::int16_t kind = area.readOnly ? RefLockedLayer : RefLayer;
        LayerState layer;
        for (const Late& feature : features) {
            if (!area.tableOpen) break;
            if (!step([&] { featureID = vb::CLng(feature.get("ID")); })) continue;
            bool found = false;
            if (!step([&] { found = SeekRow(featureID); }) || !found) continue;
            Row row;
            if (!step([&] { row = ReadRow(); })) continue;
            step([&] {
                const std::int32_t id = LayerOf(area.mapper, areaID, featureID, row);
                const std::int32_t byLayer = MakeRef(RefLayer, id), flags = MakeRef(kind, id);
                const std::int32_t deletion = MakeRef(RefDeletion, row.deleted() ? -1 : 0);
                const Variant none(std::int32_t{0});
                feature.call("SetReferenceProperties",
                             {Variant(std::int32_t{100}), Variant(byLayer), Variant(std::int32_t{2}), Variant(flags),
                              Variant(std::int32_t{102}), Variant(deletion), none, none, none, none});
            });
            EnterLayer(layer, row.layerID, step);
            if (layer.annotator) step([&] { layer.annotator->AnnotateFeature(feature); });
        }
    }
    step([] { THEMES_MODULE::EndThemeAccess(); });
    step([] { THEMES_MODULE::EndAnnotationAccess(); });
}

void frmTrevast::RefreshDeletions(const FeatureObjects& features, std::int16_t sequence) {
    using namespace trevast_colour;
    ENGINECALL::Engine([&] {
        for (const Late& feature : features) {
            std::int32_t areaID = 0, featureID = 0;
            IdsOf(feature, areaID, featureID);
            AREAS_MODULE::OpenAreaTable(areaID);
            const Late property = PropertyOf(feature, 102, sequence);
            if (!SeekRow(featureID)) continue;
            const Row row = ReadRow();
            if (property) property.put("Reference", Variant(MakeRef(RefDeletion, row.deleted() ? -1 : 0)));
        }
    });
}

void frmTrevast::RefreshByDateRange(const FeatureObjects& features, std::int16_t sequence) {
    using namespace trevast_colour;
    if (!ConfigTrue("IsDateRange")) {
        RefreshByModification(features, sequence);
        return;
    }
    const double start = ConfigDate("StartDate"), end = ConfigDate("EndDate");
    const std::int32_t before = ConfigColour("ColourBefore"), after = ConfigColour("ColourAfter");
    const std::int32_t during = ConfigColour("ColourDuring"), notSet = ConfigColour("ColourNotSet");
    ENGINECALL::Engine([&] {
        for (const Late& feature : features) {
            const Late property = PropertyOf(feature, 3, sequence);
            const double t = vb::CDbl(feature.get("Timestamp"));
            std::int32_t colour = during;
            if (t == 0)
                colour = notSet;
            else if (start != 0 && t < start)
                colour = before;
            else if (end != 0 && t > end)
                colour = after;
            if (property) PutTimeColour(property, colour);
        }
    });
}

void frmTrevast::RefreshByModification(const FeatureObjects& features, std::int16_t sequence) {
    using namespace trevast_colour;
    const std::int32_t modified = ConfigColour("ColourModified"), notChanged = ConfigColour("ColourNotChanged");
    double reference = ConfigDate("ModTime");
    const bool sinceTime = ConfigTrue("SinceTime");
    ENGINECALL::Engine([&] {
        if (reference == 0 && sinceTime) {
            for (const Late& feature : features)
                if (const Late property = PropertyOf(feature, 3, sequence)) PutTimeColour(property, notChanged);
            return;
        }
        std::int32_t lastArea = DBMGR_MODULE::NoID;
        for (const Late& feature : features) {
            const Late property = PropertyOf(feature, 3, sequence);
            if (!sinceTime) {
                const std::int32_t areaID = vb::CLng(feature.get("AreaID"));
                if (areaID != lastArea) {
                    lastArea = areaID;
                    // An area without a row, or without a Created time, keeps the time it had.
                    dao::Recordset& areas = DBMGR_MODULE::Opened(DBMGR_MODULE::AreasTable);
                    areas.set_index("AreaIDIDX");
                    if (areas.seek("=", Variant(areaID))) {
                        const Variant created = areas["Created"].value();
                        if (Given(created)) reference = vb::CDate(created);
                    }
                }
            }
            const double t = vb::CDbl(feature.get("Timestamp"));
            if (property) PutTimeColour(property, t > reference ? modified : notChanged);
        }
    });
}
