// The compound feature enquiry on the real main window and document: compound objects made in
// the document database as the compound commands make them, enquired through the enquiry
// dispatch the map's double tap uses, their layer changed as the user does; the layer read back
// from the area's table in a connection of its own to the file, the undo list from the engine.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dao/dao.h"
#include "platform/forms/controls.h"
#include "platform/testing/golden.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/RECODE_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/editing/TVXFORM_MODULE.h"
#include "vanilla/editing/frmCompoundFeatureEnquiry.h"
#include "vanilla/editing/tests/enquiry_testing.h"
#include "vanilla/services/INIFILE_MODULE.h"

namespace {

using namespace enquiry_testing;
namespace dao = platform::dao;
namespace m = TREVAST_MODULE;

constexpr const char* kDeletionsRefused = "Features cannot be recoded to deletions";
constexpr const char* kLayerLocked = "since it is currently locked";
constexpr double kMarch2020 = 43894.5451041667;

class CompoundEnquiry : public EnquiryWindowTest {
protected:
    void SetUp() override {
        EnquiryWindowTest::SetUp();
        forms_testing::ClassForm(COMPOUND_MODULE::CompoundClassID, "CompoundFeatureEnquiry");
        // An area of their own, its records made by the window's area report, as the compound
        // commands need them.
        const Late made(document.call("NewAreaIn", {Variant::from_utf8("North"), Variant(std::int32_t{0}),
                                                    Variant(std::int32_t{65535})}));
        ASSERT_TRUE(made);
        area = vb::CLng(made.get("AreaID"));
    }
    void TearDown() override {
        m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, 0);
        EnquiryWindowTest::TearDown();
    }
    // A text of the area on the layer, its time of change unset.
    Late AreaText(const std::string& text, std::int32_t layer) {
        const Late made = Add(kTextClass, layer, [&](const Late& f) {
            f.call("MoveTo", {Variant(5000.0), Variant(5000.0)});
            f.put("Text", Variant::from_utf8(text));
            f.put("AreaID", Variant(area));
        });
        EXPECT_EQ(Area(made), area);
        made.put("Timestamp", Variant::from_date(0.0));
        return made;
    }
    // A compound object of the area holding a text, on the layer.
    std::int32_t Compound(std::int32_t layer) {
        const std::int32_t id = COMPOUND_MODULE::CompoundCreate(area, DBMGR_MODULE::NoID);
        EXPECT_LT(id, 0);
        // The object's time of change is its newest member's: the member's is left unset.
        const Late member = AreaText("member", layer);
        COMPOUND_MODULE::CompoundAddFeature(area, id, area, Id(member));
        FEATURES_MODULE::SetFeatureLayer(Late(), id, area, layer);
        EXPECT_EQ(StoredLayer(id), layer);
        return id;
    }
    // The enquiry as the map's double tap asks for it: a new window, or the open one told.
    frmCompoundFeatureEnquiry* Enquire(std::int32_t id) {
        std::int32_t areaID = area, featureID = id;
        TVXFORM_MODULE::ShowFeatureEnquiry(areaID, featureID, W().View());
        return m::FindEnquiry(area, id) ? dynamic_cast<frmCompoundFeatureEnquiry*>(m::aForm) : nullptr;
    }
    frmCompoundFeatureEnquiry& Open(std::int32_t id) {
        frmCompoundFeatureEnquiry* form = Enquire(id);
        EXPECT_NE(form, nullptr);
        return *form;
    }
    // The object's layer in the area's table, read through a connection of its own.
    std::int32_t StoredLayer(std::int32_t id) const {
        const auto file = dao::Engine::instance().open(AREAS_MODULE::AreaTableDatabase(area).name(), {.read_only = true});
        auto rows = file->open_recordset("SELECT LayerID FROM " + AREAS_MODULE::AreaTableName(area) +
                                             " WHERE FeatureID = " + std::to_string(id),
                                         dao::Database::Kind::Snapshot);
        EXPECT_FALSE(rows->eof());
        const std::int32_t layer = rows->eof() ? 0 : vb::CLng((*rows)["LayerID"].value());
        rows.reset();
        file->close();
        return layer;
    }
    static bool Lists(frmCompoundFeatureEnquiry& form, std::int32_t layer) {
        for (std::int16_t i = 0; i < form.cmbLayer().ListCount(); ++i)
            if (form.cmbLayer().ItemData(i) == layer) return true;
        return false;
    }
    static std::vector<bool> Enabled(frmCompoundFeatureEnquiry& form) {
        return {form.cmdApply().Enabled(), form.cmdApplyClose().Enabled(), form.cmbLayer().Enabled()};
    }
    void AreaReadOnly(bool readOnly) {
        DBMGR_MODULE::TrevastDB->execute(std::string("UPDATE Areas SET ReadOnly = ") + (readOnly ? "True" : "False") +
                                         " WHERE AreaID = " + std::to_string(area));
        ASSERT_EQ(AREAS_MODULE::AreaIsReadOnly(area), readOnly);
    }

    std::int32_t area = 0;
};

// What the window shows: the title with the area, the layer, the serial number ("Construction"
// on the constructions layer) and the last change ("Not set" without one).
TEST_F(CompoundEnquiry, ShowsTheObjectsLayerSerialNumberAndLastChange) {
    const std::int32_t parcels = Layer("Parcels");
    struct Case {
        const char* what;
        std::int32_t layer;  // 0: the constructions layer
        bool neverChanged;
    };
    const Case cases[] = {
        {"an object changed", parcels, false},
        {"an object never changed", parcels, true},
        {"an object under construction", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int32_t layer = c.layer ? c.layer : LAYERS_MODULE::ConstructionsLayerID;
        const std::int32_t id = COMPOUND_MODULE::CompoundCreate(area, DBMGR_MODULE::NoID);
        FEATURES_MODULE::SetFeatureLayer(Late(), id, area, layer);
        COMPOUND_MODULE::FeatureSetTimeStamp(area, id, c.neverChanged ? 0.0 : kMarch2020);
        frmCompoundFeatureEnquiry& form = Open(id);
        EXPECT_EQ(form.Caption(), "Compound Feature (" + AREAS_MODULE::GetAreaName(area) + ")");
        EXPECT_EQ(ShownLayer(form), layer);
        EXPECT_EQ(form.lblID().Caption(), c.layer ? std::to_string(id) : "Construction");
        if (c.neverChanged)
            EXPECT_EQ(form.lblTimestamp().Caption(), "Not set");
        else
            EXPECT_NE(form.lblTimestamp().Caption().find("2020"), std::string::npos) << form.lblTimestamp().Caption();
        EXPECT_EQ(Enabled(form), std::vector<bool>(3, true));
        EXPECT_FALSE(form.LayerChanged);
        EXPECT_FALSE(form.Feature) << "no engine feature stands for the object";

        // Asked again, the open window is told to show it again.
        COMPOUND_MODULE::FeatureSetTimeStamp(area, id, c.neverChanged ? kMarch2020 : 0.0);
        EXPECT_EQ(Enquire(id), &form);
        EXPECT_EQ(form.lblTimestamp().Caption() == "Not set", !c.neverChanged);
        CloseForms();
    }
}

// Apply as the user applies: nothing picked, another layer, the refusals of the layer rules
// and of the locks; the window then shows the layer the object really has.
TEST_F(CompoundEnquiry, ApplyMovesTheObjectOrRefusesAndShowsItsLayer) {
    const std::int32_t parcels = Layer("Parcels"), roads = Layer("Roads"), fenced = Layer("Fenced");
    struct Case {
        const char* what;
        std::int32_t pick;  // 0: the list left alone; -1: the deletions layer
        bool lockOwnLayer;
        bool readOnlyArea;
        const char* message;  // the refusal, null for none
        std::int32_t storedLayer;
    };
    const Case cases[] = {
        {"the list left alone: nothing happens", 0, false, false, nullptr, parcels},
        {"another layer", roads, false, false, nullptr, roads},
        {"into the deletions layer is refused", -1, false, false, kDeletionsRefused, parcels},
        {"onto a locked layer is refused", fenced, false, false, kLayerLocked, parcels},
        {"an object on a locked layer stays", roads, true, false, kLocked, parcels},
        {"an object in a read-only area stays", roads, false, true, kLocked, parcels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int32_t pick = c.pick == -1 ? LAYERS_MODULE::DeletionsLayerID : c.pick;
        const std::int32_t id = Compound(parcels);
        frmCompoundFeatureEnquiry& form = Open(id);
        LockLayer(fenced, true);
        if (pick == LAYERS_MODULE::DeletionsLayerID) {
            EXPECT_TRUE(Lists(form, pick)) << "the user can pick it";
        }
        if (pick) PickLayer(form, pick);
        EXPECT_EQ(form.LayerChanged, pick != 0);
        if (c.lockOwnLayer) LockLayer(parcels, true);
        if (c.readOnlyArea) AreaReadOnly(true);
        const std::int32_t serial = UndoSerial();
        if (c.message) Prompter().expect(1, c.message);
        form.cmdApply().setValue(true);
        EXPECT_EQ(Prompter().pending(), 0u);
        if (c.lockOwnLayer) LockLayer(parcels, false);
        if (c.readOnlyArea) AreaReadOnly(false);
        LockLayer(fenced, false);

        EXPECT_EQ(StoredLayer(id), c.storedLayer);
        ASSERT_TRUE(form.loaded());
        EXPECT_FALSE(form.LayerChanged);
        EXPECT_EQ(ShownLayer(form), c.storedLayer) << "the window shows the real layer";
        if (c.storedLayer == parcels) {
            EXPECT_EQ(UndoSerial(), serial) << "nothing recorded";
        } else {
            EXPECT_GT(UndoSerial(), serial);
            std::int32_t tag = UNDO_MODULE::TagRecodeFeature;
            EXPECT_NE(UndoCaption().find(UNDO_MODULE::UndoTagToText(tag)), std::string::npos) << UndoCaption();
            W().mnuEditUndo().click();
            EXPECT_EQ(StoredLayer(id), parcels) << "one step undoes the move";
        }
        CloseForms();
    }
}

// Apply & Close applies, then the window goes in every case, also after the lock message; it
// reads the shared "Enquiry" placement and stores none.
TEST_F(CompoundEnquiry, ApplyAndCloseClosesAlsoAfterARefusalAndStoresNoPlacement) {
    const bool keptLayout = m::SaveLayout;
    m::SaveLayout = true;
    INIFILE_MODULE::SetINIFileString("Dialogs", "Enquiry", "900,600");
    const std::int32_t parcels = Layer("Parcels"), roads = Layer("Roads");
    const std::int32_t id = Compound(parcels);
    frmCompoundFeatureEnquiry& form = Open(id);
    EXPECT_EQ(form.Top(), 900);
    EXPECT_EQ(form.Left(), 600);
    form.Move(1200, 1500);
    PickLayer(form, roads);
    form.cmdApplyClose().setValue(true);
    EXPECT_FALSE(form.loaded());
    EXPECT_EQ(StoredLayer(id), roads);
    EXPECT_EQ(INIFILE_MODULE::GetINIFileString("Dialogs", "Enquiry", ""), "900,600");

    frmCompoundFeatureEnquiry& again = Open(id);
    EXPECT_EQ(again.Left(), 600);
    PickLayer(again, parcels);
    LockLayer(roads, true);
    Prompter().expect(1, kLocked);
    again.cmdApplyClose().setValue(true);
    EXPECT_EQ(Prompter().pending(), 0u);
    EXPECT_FALSE(again.loaded());
    EXPECT_EQ(StoredLayer(id), roads);
    LockLayer(roads, false);
    m::SaveLayout = keptLayout;
}

// In read-only mode both buttons are off while the layer list stays usable; READONLY sets
// them again.
TEST_F(CompoundEnquiry, ReadOnlyModeDisablesBothButtonsOnly) {
    const std::int32_t id = Compound(Layer("Parcels"));
    m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, 1);
    frmCompoundFeatureEnquiry& form = Open(id);
    EXPECT_EQ(Enabled(form), (std::vector<bool>{false, false, true}));
    m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, 0);
    form.Signal().setText("readonly");
    EXPECT_EQ(Enabled(form), std::vector<bool>(3, true));
}

// A form named for a feature that is no compound object: the window shows nothing and goes at
// the next word, whichever it is.
TEST_F(CompoundEnquiry, AFeatureThatIsNoCompoundShowsNothingAndClosesAtTheNextWord) {
    const std::int32_t parcels = Layer("Parcels");
    for (const char* word : {"Refresh", "Wobble"}) {
        SCOPED_TRACE(word);
        const Late text = AreaText("plain", parcels);
        forms_testing::FeatureForm(area, Id(text), "CompoundFeatureEnquiry");
        frmCompoundFeatureEnquiry& form = Open(Id(text));
        EXPECT_TRUE(form.NotCompound);
        EXPECT_EQ(form.lblID().Caption(), "");
        EXPECT_EQ(form.lblTimestamp().Caption(), "00:00:00 1/1/70");
        EXPECT_EQ(ShownLayer(form), 0);
        ASSERT_TRUE(form.loaded());
        form.Signal().setText(word);
        EXPECT_FALSE(form.loaded());
        EXPECT_EQ(StoredLayer(Id(text)), parcels);
    }
}

// The Signal words, each emptied after it is taken: what each shows again or fills again, and
// that other words change nothing.
TEST_F(CompoundEnquiry, SignalWords) {
    const std::int32_t parcels = Layer("Parcels"), roads = Layer("Roads");
    const std::int32_t id = Compound(parcels);
    frmCompoundFeatureEnquiry& form = Open(id);
    struct Case {
        const char* word;
        bool showsAgain;   // a layer picked is dropped, the time of change read again
        bool fillsLayers;  // the list is filled again
        bool enables;      // the buttons follow the read-only mode
    };
    const Case cases[] = {
        {"Refresh", true, false, false},     {"refreshlayers", true, true, false}, {"REBUILD", true, true, false},
        {"ReadOnly", false, false, true},    {"Units", false, false, false},       {"Wobble", false, false, false},
    };
    // An entry no fill of the list gives.
    constexpr std::int32_t kStray = 987654;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        PickLayer(form, roads);
        form.cmbLayer().AddItem("Stray");
        form.cmbLayer().setItemData(form.cmbLayer().NewIndex(), kStray);
        COMPOUND_MODULE::FeatureSetTimeStamp(area, id, 0.0);
        const std::string shownStamp = form.lblTimestamp().Caption();
        m::DocumentReadOnly = true;  // behind the window's back: only a word that enables sees it
        form.Signal().setText(c.word);
        m::DocumentReadOnly = false;
        EXPECT_EQ(form.Signal().Text(), "");
        ASSERT_TRUE(form.loaded());
        EXPECT_EQ(ShownLayer(form), c.showsAgain ? parcels : roads);
        EXPECT_EQ(form.LayerChanged, !c.showsAgain);
        EXPECT_EQ(form.lblTimestamp().Caption(), c.showsAgain ? "Not set" : shownStamp);
        EXPECT_EQ(Lists(form, kStray), !c.fillsLayers);
        EXPECT_EQ(form.cmdApply().Enabled(), !(c.showsAgain || c.enables));
        form.Signal().setText("ReadOnly");
        form.Signal().setText("RefreshLayers");
        COMPOUND_MODULE::FeatureSetTimeStamp(area, id, kMarch2020);
        form.Signal().setText("Refresh");
    }
    EXPECT_EQ(StoredLayer(id), parcels);
}

// A deleted object's list holds "Deletions" and the layer it had, and shows it on the first.
TEST_F(CompoundEnquiry, ADeletedObjectsListIsTheDeletionAwareOne) {
    const std::int32_t parcels = Layer("Parcels");
    const std::int32_t id = Compound(parcels);
    RECODE_MODULE::RecodeToDeleted(Late(), id, area, parcels);
    frmCompoundFeatureEnquiry& form = Open(id);
    std::vector<std::int32_t> listed;
    for (std::int16_t i = 0; i < form.cmbLayer().ListCount(); ++i) listed.push_back(form.cmbLayer().ItemData(i));
    EXPECT_EQ(listed, (std::vector<std::int32_t>{LAYERS_MODULE::DeletionsLayerID, parcels}));
    EXPECT_EQ(ShownLayer(form), LAYERS_MODULE::DeletionsLayerID);
}

// The window as the user sees it.
TEST_F(CompoundEnquiry, TheWindowLooksAsItsGolden) {
    const std::int32_t id = Compound(Layer("Parcels"));
    COMPOUND_MODULE::FeatureSetTimeStamp(area, id, kMarch2020);
    frmCompoundFeatureEnquiry& form = Open(id);
    form.Move(0, 0);
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(form.widget()), "compound_enquiry"));
}

}  // namespace
