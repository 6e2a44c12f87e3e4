// The enquiry windows over the real main window and document: features made as the user
// makes them, enquiries opened by a double tap on the map control, the message boxes answered
// through the scripted prompter and the input panel by the test, the stored layer read back
// from the area's table.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/sys/clock.h"
#include "platform/vb/convert.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/attribforms/frmPopupIP.h"
#include "vanilla/attribforms/tests/forms_testing.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/REFPROPS_MODULE.h"
#include "vanilla/editing/frmEnquiry.h"
#include "vanilla/editing/frmTextCreateEdit.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace enquiry_testing {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Late;
using com::Variant;

inline constexpr std::int32_t kTextClass = 0x3E0000;
inline constexpr std::int32_t kPolylineClass = 0xA0000;
inline constexpr const char* kLocked = "Feature is currently locked and cannot be modified";

class EnquiryWindowTest : public mainwin_testing::ToolbarWindowTest {
protected:
    void SetUp() override {
        ToolbarWindowTest::SetUp();
        Open(mode);
        document = Late(TREVAST_MODULE::MapDocument);
        pixel = ZoomedTapView();
        document.put("TapSnappingModes", Variant(std::int32_t{1}));
        // The property sets as the main window registers them: the lock set among them.
        for (std::int32_t set : {2, 3, 100, 102}) document.call("RegisterPropertySet", {Variant(set)});
        document.call("CommitPropertySets");
        forms_testing::MakeFormsDatabase();
        forms_testing::ClassForm(kTextClass, "TextEnquiry");
        forms_testing::ClassForm(kPolylineClass, "PolylineEnquiry");
        forms::setModalShowHook([this](forms::Form& shown) {
            if (auto* box = dynamic_cast<frmMsgBox*>(&shown)) return vanilla_testing::answerMessageBoxByPrompter(*box);
            if (auto* panel = dynamic_cast<frmPopupIP*>(&shown); panel && answerPanel) return answerPanel(*panel);
            ADD_FAILURE() << "unexpected modal form " << shown.Name();
            shown.Hide();
        });
    }
    void TearDown() override {
        platform::sys::useManualClock(false);
        forms::setModalShowHook({});
        CloseForms();
        FORMMGR_MODULE::FormsDB.reset();
        FORMMGR_MODULE::CurrentFeature = {};
        TREVAST_MODULE::TargetFeature = {};
        document = {};
        ToolbarWindowTest::TearDown();
    }
    // The enquiry windows and the text editor unloaded, as at the program's end.
    static void CloseForms() {
        forms::FormsCollection& loaded = forms::ThisModule().Forms();
        TREVAST_MODULE::ClosingDown = true;
        for (std::int16_t i = loaded.Count() - 1; i >= 0; --i) {
            forms::Form& form = loaded.Item(i);
            if (form.Name().ends_with("Enquiry") || form.Name() == "frmTextCreateEdit") form.Unload();
        }
        TREVAST_MODULE::ClosingDown = false;
    }
    static platform::ui::ScriptedPrompter& Prompter() { return platform::testing::scriptedPrompter(); }
    static std::int32_t Id(const Late& feature) { return vb::CLng(feature.get("ID")); }
    static std::int32_t Area(const Late& feature) { return vb::CLng(feature.get("AreaID")); }

    // A new feature of the class on the layer (the current one when 0), committed as the
    // user's commands commit one.
    Late Add(std::int32_t classID, std::int32_t layer, const std::function<void(const Late&)>& shape) {
        const std::int32_t current = LAYERS_MODULE::CurrentLayerID;
        if (layer != 0) LAYERS_MODULE::CurrentLayerID = layer;
        const Variant made = document.call("NewFeature", {Variant(classID)});
        const Late feature = ENGINECALL::ObjectOf(made);
        shape(feature);
        document.call("AddFeature", {made});
        LAYERS_MODULE::CurrentLayerID = current;
        return feature;
    }
    Late Text(double x, double y, const std::string& text, std::int32_t layer = 0) {
        return Add(kTextClass, layer, [&](const Late& f) {
            f.call("MoveTo", {Variant(x), Variant(y)});
            f.put("Text", Variant::from_utf8(text));
        });
    }
    Late Line(std::vector<std::pair<double, double>> points, bool closed, std::int32_t layer = 0) {
        return Add(kPolylineClass, layer, [&](const Late& f) {
            for (const auto& [x, y] : points) f.call("AppendPoint", {Variant(x), Variant(y), Variant(0.0)});
            f.put("ClosedFlag", Variant(closed));
        });
    }
    // A double tap at the map point (for a text a little up and right of its anchor, where it
    // is hit); the control decides once the double-click time is past.
    void DoubleTap(double x, double y) {
        platform::sys::useManualClock(true);
        mainwin_testing::ClickMapAt(W(), x, y, 2);
        platform::sys::useManualClock(false);
    }
    void DoubleTapText(double x, double y) { DoubleTap(x + 2 * pixel, y + 2 * pixel); }
    // The enquiry window open for the feature, as the feature services find it; null when none.
    template <class F>
    static F* WindowOf(const Late& feature) {
        return TREVAST_MODULE::FindEnquiry(Area(feature), Id(feature)) ? dynamic_cast<F*>(TREVAST_MODULE::aForm)
                                                                       : nullptr;
    }
    // The feature's layer as its row in the area's table holds it.
    static std::int32_t StoredLayer(const Late& feature) {
        auto rows = AREAS_MODULE::AreaTableDatabase(Area(feature))
                        .open_recordset("SELECT LayerID FROM " + AREAS_MODULE::AreaTableName(Area(feature)) +
                                        " WHERE FeatureID = " + std::to_string(Id(feature)),
                                        platform::dao::Database::Kind::Snapshot);
        EXPECT_FALSE(rows->eof());
        return rows->eof() ? 0 : vb::CLng((*rows)["LayerID"].value());
    }
    // The layer's Locked flag, as the layer control sets it, and its property (which the
    // lock property of its features refers to) made to follow.
    static void LockLayer(std::int32_t layer, bool locked) {
        platform::dao::Recordset& layers = DBMGR_MODULE::Opened(DBMGR_MODULE::LayersTable);
        layers.set_index("LayerIDIDX");
        ASSERT_TRUE(layers.seek("=", Variant(layer)));
        layers.edit();
        layers["Locked"].set_value(Variant(locked));
        layers.update();
        REFPROPS_MODULE::CreateLayerReferencePropertyFor(layer);
    }
    // The feature on its locked layer (or free again).
    static void Lock(const Late& feature, std::int32_t layer, bool locked) {
        LockLayer(layer, locked);
        feature.call("SetReferenceProperty",
                     {Variant(std::int32_t{2}), Variant(REFPROPS_MODULE::MakeRef(REFPROPS_MODULE::RefLayer, layer))});
        ASSERT_EQ(vb::CBool(feature.get("IsLocked")), locked);
    }
    // The document's undo manager, and what the Edit menu offers to undo.
    Late Undo() const { return ENGINECALL::ObjectOf(document.get("Undo")); }
    std::int32_t UndoSerial() const { return vb::CLng(Undo().get("Serial")); }
    std::string UndoCaption() { return W().mnuEditUndo().Caption(); }
    // A layer of that name, its Layers row made when missing.
    static std::int32_t Layer(const std::string& name) { return LAYERS_MODULE::GetOrCreateLayer(name); }
    // The layer chosen in the window's list as the user chooses it; the one shown already is
    // chosen again through another entry, so that the choice still counts as the user's.
    template <class F>
    static void PickLayer(F& form, std::int32_t layer) {
        forms::ComboBox& list = form.cmbLayer();
        if (list.ListIndex() >= 0 && list.ItemData(list.ListIndex()) == layer)
            list.setListIndex(list.ListIndex() == 0 ? std::int16_t{1} : std::int16_t{0});
        for (std::int16_t i = 0; i < list.ListCount(); ++i)
            if (list.ItemData(i) == layer) list.setListIndex(i);
        ASSERT_EQ(list.ItemData(list.ListIndex()), layer);
    }
    // The layer the window's list shows; 0 for none.
    template <class F>
    static std::int32_t ShownLayer(F& form) {
        forms::ComboBox& list = form.cmbLayer();
        return list.ListIndex() < 0 ? 0 : list.ItemData(list.ListIndex());
    }
    // The input panel answered with the text typed and OK.
    static std::function<void(frmPopupIP&)> Typed(const std::string& text) {
        return [text](frmPopupIP& panel) {
            panel.bedIP().put("Text", Variant::from_utf8(text));
            panel.cmdOK().setValue(true);
        };
    }

    // The working mode the main window opens in.
    std::int16_t mode = 0;
    Late document;
    double pixel = 0;
    std::function<void(frmPopupIP&)> answerPanel;
};

}  // namespace enquiry_testing
