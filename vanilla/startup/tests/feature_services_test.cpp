#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;
using host_testing::LoadFake;
using Calls = std::vector<std::string>;
using Words = std::vector<std::string>;

// An enquiry form as the feature services see one: loaded, with a tag, keeping the words its
// Signal box took.
class EnquiryForm : public forms::Form {
public:
    explicit EnquiryForm(const std::string& tag) : Form("frmEnquiry", forms::ThisModule()) {
        Load();
        setTag(tag);
    }
    Words words;

protected:
    void Signal_Change() override {
        const std::string word = Signal().Text();
        if (word.empty()) return;
        words.push_back(word);
        Signal().setText("");
    }
};

class FeatureServices : public docdb_testing::DocDbTest {
protected:
    void TearDown() override {
        feature = Late();
        host_testing::UnloadAll({"GeomSink", "AttribSink", "PHOTO", "Laser", "TotalStation", "Gps"});
        m::aForm = nullptr;
        m::ImportNextFeatureID = 0;
        m::GPSEnabled = false;
        DocDbTest::TearDown();
    }
    // A new document with its layers, and one symbol in area 1 with its row.
    void OpenDocumentWithFeature() {
        OpenDocumentWithLayers();
        feature = NewSymbol();
        id = vb::CLng(feature.get("ID"));
    }
    Late NewSymbol() {
        const Late made = host_testing::NewSymbol(map->Document(), 1);
        EXPECT_TRUE(made);
        std::int32_t featureID = vb::CLng(made.get("ID"));
        FEATURES_MODULE::AddFeatureRecord(made, Late(), area, featureID, vb::CLng(made.get("ClassID")));
        return made;
    }
    std::string Tag(std::int32_t areaID, std::int32_t featureID) { return m::EnquiryTag(areaID, featureID); }
    Late feature;
    std::int32_t area = 1, id = 0;
};

TEST_F(FeatureServices, TheEnquiryTagIsTheGeometrySinksOrBuiltFromTheIdsInHexadecimal) {
    struct Case {
        std::int32_t area, id;
        const char* tag;
    };
    for (const Case& c : {Case{1, 255, "Enq0x00000001:000000FF"}, Case{-1, 0, "Enq0xFFFFFFFF:00000000"},
                          Case{0x7FFFFFFF, -2, "Enq0x7FFFFFFF:FFFFFFFE"}})
        EXPECT_EQ(Tag(c.area, c.id), c.tag);

    const auto sink = LoadFake("GeomSink");
    sink->result = Variant::from_utf8("Sink:1/255");
    EXPECT_EQ(Tag(1, 255), "Sink:1/255");
    EXPECT_EQ(sink->calls, (Calls{"Fire EnquiryTag 1 255", "GetResult"}));
    sink->fireAnswer = -1;
    EXPECT_EQ(Tag(1, 255), "Enq0x00000001:000000FF") << "the sink did not handle it";
}

// The first loaded form with the tag is the feature's; without one the attribute sink may
// supply it.
TEST_F(FeatureServices, FindEnquiryTakesTheFirstFormWithTheTagOrTheSinksForm) {
    EnquiryForm other(Tag(1, 2));
    EnquiryForm first(Tag(1, 1));
    EnquiryForm second(Tag(1, 1));
    EXPECT_TRUE(m::FindEnquiry(1, 1));
    EXPECT_EQ(m::aForm, &first);
    EXPECT_FALSE(m::FindEnquiry(1, 3));
    EXPECT_EQ(m::aForm, nullptr);

    const auto sink = LoadFake("AttribSink");
    struct Case {
        std::int32_t answer;
        bool supplies, found;
    };
    for (const Case& c : {Case{0, true, true}, Case{0, false, false}, Case{1, true, false}}) {
        sink->onFire = [&](const std::string&, com::VARIANT*[5]) {
            if (c.supplies) m::aForm = &other;
            return c.answer;
        };
        EXPECT_EQ(m::FindEnquiry(1, 3), c.found);
        EXPECT_EQ(sink->calls.back(), "Fire FindEnquiry " + Tag(1, 3));
    }
}

// A deleted feature of an instrument's layer is let go by its extension, its enquiry form
// stays; any other feature's enquiry form closes. Without the feature object only the form
// counts.
TEST_F(FeatureServices, ADeletedFeatureClosesItsFormOrTellsItsInstrument) {
    OpenDocumentWithFeature();
    const auto photo = LoadFake("Photo");
    const auto laser = LoadFake("Laser");
    const auto station = LoadFake("TotalStation");
    struct Case {
        const char* name;
        std::int32_t layer;
        bool formCloses;
        Calls photo, laser, station;
    };
    const Case cases[] = {
        // An active instrument's window is looked up first, for the tool-window rule.
        {"stations", LAYERS_MODULE::StationsLayerID, false, {}, {}, {"IsActive", "MainForm", "Deactivate", "Terminate"}},
        {"lasers", LAYERS_MODULE::LasersLayerID, false, {}, {"IsActive", "MainForm", "Deactivate", "Terminate"}, {}},
        {"camera", LAYERS_MODULE::CameraImageLayerID, false, {"IsActive", "Signal Photo.Close|"}, {}, {}},
        {"other", LAYERS_MODULE::ConstructionsLayerID, true, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& fake : {photo, laser, station}) fake->calls.clear();
        ShellExtensionManager().Attach("Photo", com::Ptr<com::IDispatch>::retain_raw(photo.get()));
        ShellExtensionManager().Attach("Laser", com::Ptr<com::IDispatch>::retain_raw(laser.get()));
        ShellExtensionManager().Attach("TotalStation", com::Ptr<com::IDispatch>::retain_raw(station.get()));
        FEATURES_MODULE::SetFeatureLayer(Late(), id, area, c.layer);
        FEATURES_MODULE::SetFeatureFlags(Late(), area, id, FEATURES_MODULE::FlagDeleted);
        EnquiryForm form(Tag(area, id));
        m::NotifyFeatureDeleted(feature, 0, 0);
        EXPECT_EQ(!form.loaded(), c.formCloses);
        EXPECT_EQ(photo->calls, c.photo);
        EXPECT_EQ(laser->calls, c.laser);
        EXPECT_EQ(station->calls, c.station);
    }
    EnquiryForm form(Tag(area, id));
    m::NotifyFeatureDeleted(Late(), area, id);
    EXPECT_FALSE(form.loaded());

    // A document whose stations layer was not found: a feature on no layer is no station.
    LAYERS_MODULE::StationsLayerID = 0;
    FEATURES_MODULE::SetFeatureLayer(Late(), id, area, 0);
    station->calls.clear();
    EnquiryForm onNoLayer(Tag(area, id));
    m::NotifyFeatureDeleted(feature, 0, 0);
    EXPECT_FALSE(onNoLayer.loaded());
    EXPECT_TRUE(station->calls.empty());
}

// A changed feature's open enquiry form is refreshed; without one, a feature of an
// instrument's layer has its extension told.
TEST_F(FeatureServices, AChangedFeatureRefreshesItsFormOrTellsItsInstrument) {
    OpenDocumentWithFeature();
    const auto laser = LoadFake("Laser");
    const auto station = LoadFake("TotalStation");
    struct Case {
        const char* name;
        std::int32_t layer;
        bool form;
        Calls laser, station;
    };
    const Calls told{"IsActive", "Signal REFRESHPOSITION|"};
    const Case cases[] = {
        {"lasers", LAYERS_MODULE::LasersLayerID, false, told, {}},
        {"stations", LAYERS_MODULE::StationsLayerID, false, {}, told},
        {"lasers, form open", LAYERS_MODULE::LasersLayerID, true, {}, {}},
        {"other", LAYERS_MODULE::ConstructionsLayerID, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        laser->calls.clear();
        station->calls.clear();
        FEATURES_MODULE::SetFeatureLayer(Late(), id, area, c.layer);
        std::optional<EnquiryForm> form;
        if (c.form) form.emplace(Tag(area, id));
        m::NotifyFeatureChanged(Late(), area, id);
        if (form) {
            EXPECT_EQ(form->words, Words{"Refresh"});
        }
        EXPECT_EQ(laser->calls, c.laser);
        EXPECT_EQ(station->calls, c.station);
    }
}

TEST_F(FeatureServices, RebuildEnquirySignalsTheFeaturesFormOnly) {
    EnquiryForm mine(Tag(1, 7));
    EnquiryForm other(Tag(1, 8));
    m::RebuildEnquiry(Late(), 1, 7);
    EXPECT_EQ(mine.words, Words{"Rebuild"});
    EXPECT_TRUE(other.words.empty());
}

// An import that ignores the file's ids numbers the features it enters from the counter on.
TEST_F(FeatureServices, AddFeatureToDBNumbersFromTheImportCounter) {
    OpenDocumentWithFeature();
    m::ImportNextFeatureID = 101;
    for (std::int32_t expected : {101, 102, 103}) {
        const Variant made = map->Document().call("NewFeature", {Variant(std::int32_t{0xB0000})});
        const Late symbol(com::Ptr<com::IDispatch>::query(made.punkVal, com::IID_IDispatch));
        symbol.put("AreaID", Variant(area));
        map->Document().call("AddFeature", {made});
        m::AddFeatureToDB(symbol, Late());
        EXPECT_EQ(vb::CLng(symbol.get("ID")), expected);
        EXPECT_TRUE(COMPOUND_MODULE::FeatureExists(area, expected));
    }
    EXPECT_EQ(m::ImportNextFeatureID, 104);
}

TEST_F(FeatureServices, RefreshFeatureMarksACompoundObjectChanged) {
    OpenDocumentWithFeature();
    ASSERT_EQ(COMPOUND_MODULE::CompoundCreate(area, -1), -1);
    COMPOUND_MODULE::CompoundAddFeature(area, -1, area, id);
    COMPOUND_MODULE::FeatureSetTimeStamp(area, -1, 1000.0);
    m::RefreshFeature(Late(), area, -1, 0);
    EXPECT_GT(COMPOUND_MODULE::FeatureGetTimestamp(area, -1), 40000.0) << "now";
}

// GPS messages go to the Gps extension as its activation text, only while GPS is enabled.
TEST_F(FeatureServices, GPSMessagesReachTheGpsExtensionWhileEnabled) {
    m::GPSMessage("INIT");
    const auto gps = LoadFake("Gps");
    m::GPSMessage("INIT");
    EXPECT_TRUE(gps->calls.empty());
    m::GPSEnabled = true;
    m::GPSMessage("UNDOGPSCREATE;1;5");
    EXPECT_EQ(gps->calls, (Calls{"Activate UNDOGPSCREATE;1;5"}));
    host_testing::UnloadAll({"Gps"});
    m::GPSMessage("INIT");
}

// The customer edition's undo of a data source's visibility: the view's record of that source
// takes the visibility back, overriding the source's own.
TEST_F(FeatureServices, UndoDatasourceVisibilitySetsTheSourcesRecordInTheView) {
    WithMapDocument();
    docdb_testing::CreateMapDocument(map->Document());
    const Late control(com::Ptr<com::IDispatch>::query(map->Control(), com::IID_IDispatch));
    const Late view(control.get("View"));
    const Late defaultSource(map->Document().call("DatasourceFor", {Variant(std::int32_t{1})}));
    const std::string source = vb::CStr(defaultSource.get("SourceName"));
    for (bool visible : {false, true}) {
        SCOPED_TRACE(visible);
        m::UndoDatasourceVisibility(view, -75, source + (visible ? ";True" : ";False"));
        const Late property(view.get("DatasourceProperty", {Variant::from_utf8(source)}));
        ASSERT_TRUE(property);
        EXPECT_EQ(vb::CBool(property.get("Visible")), visible);
        EXPECT_EQ(vb::CLng(property.get("OverrideMask")), 512);
    }
}

}  // namespace
