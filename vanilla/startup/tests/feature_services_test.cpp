/*
 * Runs the feature services of TREVAST_MODULE and checks what they leave behind. The tests on
 * FeatureServices use a document database with fake extensions and stand-alone forms, and compare
 * the calls and words these recorded. The tests on FeatureRoad open a document in the main window,
 * so adding a feature writes its rows, and they read the rows, the map, the message boxes and the
 * undo serial back. Both fixtures share module-level switches, layer ids and loaded extensions,
 * which outlive a test and are therefore put back in TearDown. A message box has to be announced
 * through boxes().expect or answerNextMessage before the call that shows it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/docdb/tests/feature_rows_testing.h"
#include "vanilla/host/STATIONS_MODULE.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/shapefile/ARCVIEW_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/tests/calcarea_testing.h"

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
    // All these forms share one name, so only the tag tells them apart. The form is loaded before
    // its tag is set, and it counts as an open enquiry form from the end of the constructor.
    explicit EnquiryForm(const std::string& tag) : Form("frmEnquiry", forms::ThisModule()) {
        Load();
        setTag(tag);
    }
    // Words in the order they arrived. A word sent twice is kept twice, so a test can see a signal
    // that came once too often.
    Words words;

protected:
    // Emptying the box after noting the word lets the same word arrive again as a change. If
    // emptying raises the change event once more, the empty check ends that second round without
    // an entry.
    void Signal_Change() override {
        const std::string word = Signal().Text();
        if (word.empty()) return;
        words.push_back(word);
        Signal().setText("");
    }
};

class FeatureServices : public docdb_testing::DocDbTest {
protected:
    // The feature is released before the base class takes the document down. The module variables
    // reset here are globals, so a counter left at 104 or GPS left enabled would otherwise carry
    // over into the next test.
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
        // Sets the feature and id members, which are empty and 0 until this has run. Tests that
        // use either must call it first.
        OpenDocumentWithLayers();
        feature = NewSymbol();
        id = vb::CLng(feature.get("ID"));
    }
    // Nothing enters a created symbol into the database in this fixture, so its row is added by
    // hand from the ids and class the symbol itself reports.
    Late NewSymbol() {
        const Late made = host_testing::NewSymbol(map->Document(), 1);
        EXPECT_TRUE(made);
        std::int32_t featureID = vb::CLng(made.get("ID"));
        FEATURES_MODULE::AddFeatureRecord(made, Late(), area, featureID, vb::CLng(made.get("ClassID")));
        return made;
    }
    // Taking the ids by value lets the tests pass literals, negative ones included, and still
    // hands EnquiryTag named variables.
    std::string Tag(std::int32_t areaID, std::int32_t featureID) { return m::EnquiryTag(areaID, featureID); }
    Late feature;
    std::int32_t area = 1, id = 0;
};

// Each id becomes eight hexadecimal digits of its 32-bit pattern. So 255 gives 000000FF, while the
// negative ids -1 and -2 give FFFFFFFF and FFFFFFFE rather than a minus sign.
TEST_F(FeatureServices, TheEnquiryTagIsTheGeometrySinksOrBuiltFromTheIdsInHexadecimal) {
    struct Case {
        std::int32_t area, id;
        const char* tag;
    };
    for (const Case& c : {Case{1, 255, "Enq0x00000001:000000FF"}, Case{-1, 0, "Enq0xFFFFFFFF:00000000"},
                          Case{0x7FFFFFFF, -2, "Enq0x7FFFFFFF:FFFFFFFE"}})
        EXPECT_EQ(Tag(c.area, c.id), c.tag);

    // With a sink loaded the tag takes two calls: the event is fired with both ids, then the text
    // is fetched with GetResult. The fetched text is used as it stands, whatever its form.
    const auto sink = LoadFake("GeomSink");
    sink->result = Variant::from_utf8("Sink:1/255");
    EXPECT_EQ(Tag(1, 255), "Sink:1/255");
    EXPECT_EQ(sink->calls, (Calls{"Fire EnquiryTag 1 255", "GetResult"}));
    // With an answer of -1 the result set above is still there but is not used, and the tag is
    // built from the ids again.
    sink->fireAnswer = -1;
    EXPECT_EQ(Tag(1, 255), "Enq0x00000001:000000FF") << "the sink did not handle it";
}

// The first loaded form with the tag is the feature's; without one the attribute sink may
// supply it.
TEST_F(FeatureServices, FindEnquiryTakesTheFirstFormWithTheTagOrTheSinksForm) {
    // The order of these three decides the test. The form of feature 2 is loaded first and must be
    // passed over, and of the two forms for feature 1 the one loaded earlier must win.
    EnquiryForm other(Tag(1, 2));
    EnquiryForm first(Tag(1, 1));
    EnquiryForm second(Tag(1, 1));
    EXPECT_TRUE(m::FindEnquiry(1, 1));
    EXPECT_EQ(m::aForm, &first);
    // A failed search also clears aForm, so a caller can't go on with the form found by the search
    // before.
    EXPECT_FALSE(m::FindEnquiry(1, 3));
    EXPECT_EQ(m::aForm, nullptr);

    const auto sink = LoadFake("AttribSink");
    struct Case {
        std::int32_t answer;
        bool supplies, found;
    };
    // Two things are needed for a find through the sink: the answer 0 and a form left in aForm.
    // The second case lacks the form and the third answers 1 although it sets one, and both count
    // as not found.
    for (const Case& c : {Case{0, true, true}, Case{0, false, false}, Case{1, true, false}}) {
        // The form supplied here carries the tag of feature 2 while feature 3 is asked for, so the
        // first case also shows that the sink's form is taken without comparing its tag.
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
    // The layer ids are variables that belong to the open document, so this table can only be
    // built after OpenDocumentWithFeature. Stations and lasers have their extension deactivated
    // and terminated; the camera's is only signalled to close its photo and is not terminated.
    const Case cases[] = {
        // An active instrument's window is looked up first, for the tool-window rule.
        {"stations", LAYERS_MODULE::StationsLayerID, false, {}, {}, {"IsActive", "MainForm", "Deactivate", "Terminate"}},
        {"lasers", LAYERS_MODULE::LasersLayerID, false, {}, {"IsActive", "MainForm", "Deactivate", "Terminate"}, {}},
        {"camera", LAYERS_MODULE::CameraImageLayerID, false, {"IsActive", "Signal Photo.Close|"}, {}, {}},
        {"other", LAYERS_MODULE::ConstructionsLayerID, true, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded calls are emptied before each round, so every comparison below covers one
        // deletion only.
        for (const auto& fake : {photo, laser, station}) fake->calls.clear();
        // The rounds for stations and lasers end with Terminate, so all three fakes are attached
        // afresh. That way each round starts with every instrument present, and an empty call list
        // means it was passed over, not absent.
        ShellExtensionManager().Attach("Photo", com::Ptr<com::IDispatch>::retain_raw(photo.get()));
        ShellExtensionManager().Attach("Laser", com::Ptr<com::IDispatch>::retain_raw(laser.get()));
        ShellExtensionManager().Attach("TotalStation", com::Ptr<com::IDispatch>::retain_raw(station.get()));
        // The calls in these tests pass the feature's id before its area here, but the area first
        // to SetFeatureFlags. All of them are plain integers, so the compiler would not notice a
        // swap.
        FEATURES_MODULE::SetFeatureLayer(Late(), id, area, c.layer);
        FEATURES_MODULE::SetFeatureFlags(Late(), area, id, FEATURES_MODULE::FlagDeleted);
        EnquiryForm form(Tag(area, id));
        // The zeros are not the feature's ids. The form tagged with the real area and id still
        // closes in the last round, so the ids come from the feature object when one is given.
        m::NotifyFeatureDeleted(feature, 0, 0);
        EXPECT_EQ(!form.loaded(), c.formCloses);
        EXPECT_EQ(photo->calls, c.photo);
        EXPECT_EQ(laser->calls, c.laser);
        EXPECT_EQ(station->calls, c.station);
    }
    // The feature is still on the constructions layer from the last round. This time the ids alone
    // must lead to the form.
    EnquiryForm form(Tag(area, id));
    m::NotifyFeatureDeleted(Late(), area, id);
    EXPECT_FALSE(form.loaded());

    // A document whose stations layer was not found: a feature on no layer is no station.
    LAYERS_MODULE::StationsLayerID = 0;
    // Feature and stations layer now both have the number 0, so a bare comparison of the two would
    // take this feature for a station and keep its form open. The form must close and the
    // station's extension must hear nothing.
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
    // A changed feature leaves its instrument running: it is asked whether it is active and then
    // signalled, with no Deactivate or Terminate as after a deletion.
    const Calls told{"IsActive", "Signal REFRESHPOSITION|"};
    // The third case has the same layer as the first and differs only in the open form. Its empty
    // call lists show that the form is tried first and that the instrument is then left out.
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
        // The form exists only in the round that asks for it and is destroyed at the end of that
        // round, so the next round can't find it by its tag.
        std::optional<EnquiryForm> form;
        if (c.form) form.emplace(Tag(area, id));
        m::NotifyFeatureChanged(Late(), area, id);
        if (form) {
            // Compared as a whole list, so a second Refresh for the same change would fail here
            // too.
            EXPECT_EQ(form->words, Words{"Refresh"});
        }
        EXPECT_EQ(laser->calls, c.laser);
        EXPECT_EQ(station->calls, c.station);
    }
}

// The form is found by its tag from the ids alone, without a feature object. The neighbour differs
// only in the last digit of its tag, 00000008 against 00000007, and must stay silent.
TEST_F(FeatureServices, RebuildEnquirySignalsTheFeaturesFormOnly) {
    EnquiryForm mine(Tag(1, 7));
    EnquiryForm other(Tag(1, 8));
    m::RebuildEnquiry(Late(), 1, 7);
    EXPECT_EQ(mine.words, Words{"Rebuild"});
    EXPECT_TRUE(other.words.empty());
}

// An import that ignores the file's ids numbers the features it enters from the counter on.
// An enquiry form that refuses to go unless the program is closing down, noting the flag
// as it is unloaded.
class StubbornForm : public EnquiryForm {
public:
    using EnquiryForm::EnquiryForm;
    // One entry for each attempt to unload the form, holding the value of ClosingDown at that
    // moment. The length therefore also tells how often the form was asked.
    std::vector<bool> closingSeen;

protected:
    // As in VB, a non-zero cancel keeps the form loaded. The flag is noted before the decision, so
    // a refused attempt leaves an entry as well.
    void Form_Unload(std::int16_t& cancel) override {
        closingSeen.push_back(m::ClosingDown);
        if (!m::ClosingDown) cancel = 1;
    }
};

// Every enquiry form goes, whatever its feature, while ClosingDown lets refusing ones go;
// others stay, and the flag is false afterwards whatever it was before.
TEST_F(FeatureServices, CloseEnquiryFormsClosesEveryEnquiryFormWhileClosingDown) {
    // The second round starts with the flag already true. It shows that CloseEnquiryForms ends
    // with false rather than with the value it found.
    for (const bool closingBefore : {false, true}) {
        SCOPED_TRACE(closingBefore ? "while the program closes" : "in a session");
        m::ClosingDown = closingBefore;
        EnquiryForm first(Tag(1, 1)), otherArea(Tag(7, 2)), other("frmLayers");
        StubbornForm stubborn(Tag(-1, 3));
        EnquiryForm sinkTag("Sink:4");  // a geometry sink's own tag: no enquiry form by its text
        // Differs from an enquiry tag only in the case of its first letter and must stay loaded,
        // so the tag's beginning is compared with regard to case.
        EnquiryForm lowerCase("enq0x00000001:00000005");
        m::CloseEnquiryForms();
        EXPECT_FALSE(first.loaded() || otherArea.loaded() || stubborn.loaded());
        // A single true means the form was asked once, with the flag already set. An attempt
        // before the flag was set would have put a false in front.
        EXPECT_EQ(stubborn.closingSeen, std::vector<bool>{true});
        EXPECT_TRUE(other.loaded() && sinkTag.loaded() && lowerCase.loaded());
        EXPECT_FALSE(m::ClosingDown);
        for (forms::Form* form : std::initializer_list<forms::Form*>{&other, &sinkTag, &lowerCase}) form->Unload();
    }
}

// The table of a feature's layer: its PerLayer form's FormNames row; empty when either row
// is missing, and when there is no forms database.
TEST_F(FeatureServices, GetLayerAttribTableFollowsTheLayersFormToItsTable) {
    OpenDocumentWithFeature();
    // Asked before FORMS.MDB exists, which covers the case without a forms database. The answer is
    // an empty name, not an error.
    EXPECT_EQ(m::GetLayerAttribTable(feature, 0, 0), "");
    {
        namespace dao = platform::dao;
        // The inner block builds the file and closes it again, so InitFormsDatabase below finds a
        // finished database on disk.
        const auto db = dao::Engine::instance().create(DBMGR_MODULE::DocDBPath + "FORMS.MDB");
        dao::TableDef perLayer("PerLayer");
        perLayer.add_field("LayerName", dao::FieldType::Text, 64).add_field("FormName", dao::FieldType::Text, 64);
        perLayer.add_index(dao::IndexDef::make("LayerNameIDX", "LayerName"));
        db->tables().append(perLayer);
        dao::TableDef formNames("FormNames");
        formNames.add_field("FormName", dao::FieldType::Text, 64).add_field("TableName", dao::FieldType::Text, 64);
        formNames.add_index(dao::IndexDef::make("FormNameIDX", "FormName"));
        db->tables().append(formNames);
        // The lookup goes from layer name to form name to table name. Stations leads to
        // StationForm and on to StationAttribs, Camera Image to PhotoForm and on to Photos. Lasers
        // names a form that gets no row in FormNames, so its chain breaks at the second step.
        for (const char* row : {"'Stations', 'StationForm'", "'Lasers', 'Missing'", "'Camera Image', 'PhotoForm'"})
            db->execute(std::string("INSERT INTO PerLayer (LayerName, FormName) VALUES (") + row + ")");
        for (const char* row : {"'StationForm', 'StationAttribs'", "'PhotoForm', 'Photos'"})
            db->execute(std::string("INSERT INTO FormNames (FormName, TableName) VALUES (") + row + ")");
        db->close();
    }
    FORMMGR_MODULE::InitFormsDatabase();
    struct Case {
        std::int32_t layer;
        const char* table;
    };
    const Case cases[] = {
        {LAYERS_MODULE::StationsLayerID, "StationAttribs"},
        {LAYERS_MODULE::LasersLayerID, ""},            // its form has no FormNames row
        {LAYERS_MODULE::ConstructionsLayerID, ""},     // no PerLayer row
        {LAYERS_MODULE::CameraImageLayerID, "Photos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(LAYERS_MODULE::GetLayerName(c.layer));
        // The same feature is moved from layer to layer, so the result can only follow the layer
        // in its row. The last case has a table again after two without one, which shows that an
        // empty answer does not stick.
        FEATURES_MODULE::SetFeatureLayer(Late(), id, area, c.layer);
        // The feature's own ids count when it is given.
        EXPECT_EQ(m::GetLayerAttribTable(feature, 99, 99), c.table);
        EXPECT_EQ(m::GetLayerAttribTable(Late(), area, id), c.table);
    }
    FORMMGR_MODULE::CloseCustomDatabases();
}

// The area calculator is told while it is loaded, and never loaded for it.
TEST_F(FeatureServices, RefreshCalcAreaSignalsTheLoadedCalculatorOnly) {
    // The count of loaded forms is checked because merely referring to a default form can load it
    // in VB. Refreshing must not bring the calculator up.
    m::RefreshCalcArea();
    EXPECT_EQ(forms::ThisModule().Forms().Count(), 0);
    {
        RecordingCalcArea calculator;
        // Another loaded form with a Signal box of its own, to show that the word goes to the
        // calculator alone and not to every form that could take it.
        EnquiryForm other("");
        m::RefreshCalcArea();
        m::RefreshCalcArea();
        EXPECT_EQ(calculator.words, (Words{"Refresh", "Refresh"}));
        EXPECT_TRUE(other.words.empty());
        calculator.Unload();
        other.Unload();
    }
}

// A non-zero ImportNextFeatureID replaces the id a feature came with, and the counter goes up by
// one for each feature entered. Starting at 101, three features get 101, 102 and 103, and 104 is
// left for the next.
TEST_F(FeatureServices, AddFeatureToDBNumbersFromTheImportCounter) {
    OpenDocumentWithFeature();
    m::ImportNextFeatureID = 101;
    for (std::int32_t expected : {101, 102, 103}) {
        const Variant made = map->Document().call("NewFeature", {Variant(std::int32_t{0xB0000})});
        const Late symbol(com::Ptr<com::IDispatch>::query(made.punkVal, com::IID_IDispatch));
        // The area is set before the symbol is added and entered, because the existence check
        // below looks the feature up under this area together with its new id.
        symbol.put("AreaID", Variant(area));
        map->Document().call("AddFeature", {made});
        // In this fixture adding to the map document writes no row, so the service is called by
        // hand. It must also give the symbol itself the new id, since the next line reads the id
        // from the symbol and not from the database.
        m::AddFeatureToDB(symbol, Late());
        EXPECT_EQ(vb::CLng(symbol.get("ID")), expected);
        EXPECT_TRUE(COMPOUND_MODULE::FeatureExists(area, expected));
    }
    EXPECT_EQ(m::ImportNextFeatureID, 104);
}

TEST_F(FeatureServices, RefreshFeatureMarksACompoundObjectChanged) {
    OpenDocumentWithFeature();
    // The compound object has the id -1, and the ordinary feature is made a member of it. The
    // object is refreshed by its ids alone, with no feature object to ask.
    ASSERT_EQ(COMPOUND_MODULE::CompoundCreate(area, -1), -1);
    COMPOUND_MODULE::CompoundAddFeature(area, -1, area, id);
    // VB times count days, so 1000.0 lies far in the past and the present lies above 40000. The
    // gap makes the check independent of the clock's precision.
    COMPOUND_MODULE::FeatureSetTimeStamp(area, -1, 1000.0);
    m::RefreshFeature(Late(), area, -1, 0);
    EXPECT_GT(COMPOUND_MODULE::FeatureGetTimestamp(area, -1), 40000.0) << "now";
}

// GPS messages go to the Gps extension as its activation text, only while GPS is enabled.
TEST_F(FeatureServices, GPSMessagesReachTheGpsExtensionWhileEnabled) {
    // GPS is disabled in both of the first two calls, once without the extension and once with it
    // loaded. So it is the switch that holds the message back, not a missing receiver.
    m::GPSMessage("INIT");
    const auto gps = LoadFake("Gps");
    m::GPSMessage("INIT");
    EXPECT_TRUE(gps->calls.empty());
    m::GPSEnabled = true;
    m::GPSMessage("UNDOGPSCREATE;1;5");
    EXPECT_EQ(gps->calls, (Calls{"Activate UNDOGPSCREATE;1;5"}));
    // Unloading the fake while GPSEnabled stays true makes the next message look for the extension
    // again, which leads to the announced failure box.
    host_testing::UnloadAll({"Gps"});
    // Loaded with messages allowed: a Gps not configured is told.
    answerNextMessage(1, "Shell module Gps could not be loaded.");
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
    // False comes first and True second, so the second round has to change the record the first
    // one left and not just create a new one.
    for (bool visible : {false, true}) {
        SCOPED_TRACE(visible);
        // The text is the source's name and the visibility joined by a semicolon, so the name read
        // from the document must be passed on unchanged for the record to be found.
        m::UndoDatasourceVisibility(view, -75, source + (visible ? ";True" : ";False"));
        // The record is fetched from the view again in every round, so the check reads what the
        // view now holds for this source.
        const Late property(view.get("DatasourceProperty", {Variant::from_utf8(source)}));
        ASSERT_TRUE(property);
        EXPECT_EQ(vb::CBool(property.get("Visible")), visible);
        EXPECT_EQ(vb::CLng(property.get("OverrideMask")), 512);
    }
}


// A reader's failure is told unless a batch of several files runs, whose summary counts it;
// the shapefile import refuses every file so until its reader comes.
TEST_F(FeatureServices, AnImportErrorIsToldOutsideBatchesOfSeveralFiles) {
    // Totals 0 and 1 show a box, 2 and 5 do not. The edge lies between 1 and 2, so an import of a
    // single file still tells its failure at once.
    for (const std::int16_t total : {std::int16_t{0}, std::int16_t{1}, std::int16_t{2}, std::int16_t{5}}) {
        SCOPED_TRACE(total);
        m::ImportTotal = total;
        const std::size_t before = boxes().boxes().size();
        if (total < 2) boxes().expect(1, "");
        m::ReportImportError(Variant::from_utf8("/maps/a.ntf"), Variant::from_utf8("Bad header."), Variant());
        // Asserted rather than expected, because the lines below read the last box and would look
        // at an older one, or at none, if this one had not come.
        ASSERT_EQ(boxes().boxes().size() - before, total < 2 ? 1u : 0u);
        if (total < 2) {
            EXPECT_EQ(boxes().boxes().back().text, "Error importing '/maps/a.ntf'. Bad header.\n");
            EXPECT_EQ(boxes().boxes().back().style(), 64u);
        }
    }
    // With the total back at 0 the refused shapefile shows its box. The -1 tells the caller that
    // the file was not imported.
    m::ImportTotal = 0;
    boxes().expect(1, "Error importing '/maps/roads.shp'. ");
    EXPECT_EQ(ARCVIEW_MODULE::aiImportFile("/maps/roads.shp", "Default"), -1);
}

// ---- the services on the real road: the main window's map control enters every created
// feature, and undoing in the engine hands the journal's entries back ----

namespace road {

namespace l = LAYERS_MODULE;
using docdb_testing::sqlite3_cli;

constexpr std::int32_t kSymbol = 0xB0000, kText = 0x3E0000;
// The shapes the services tell apart by name.
constexpr const char* kShapes =
    "DEFINE VECTOR Station\nCIRCLE 0,0 8000\nEND\nDEFINE VECTOR Laser\nCIRCLE 0,0 8000\nEND\n";

// The rows tested here are written by the program's own road, from the document's AddFeature or
// Undo through the map control to the database. Tests therefore change features through the
// document and use Sql only to set up states that road would not produce.
class FeatureRoad : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Each change of the taps shows their distance in the user's unit.
        makeUnitsLibraryOnce();
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement. It has to be on disk before the document opens, since the document takes its
        // shapes from it.
        std::ofstream(symtest::SymbolFolder() + "/orbelgis.sym") << kShapes;
        OpenWindowDocument();
        document = Late(m::MapDocument);
        // New features go to an ordinary layer, as the user's do.
        roads = l::CreateLayer();
        l::CurrentLayerID = roads;
        // The geometry sink hears every recode; it handles nothing, so enquiry tags stay ours.
        geomSink = LoadFake("GeomSink");
        // With -1 the sink declines every event but still records it, which is what Recoded reads.
        geomSink->fireAnswer = -1;
    }
    // The document reference is dropped before the window goes. The switches set at the end are
    // module globals changed by single cases, and they have to be restored even when a test stops
    // early.
    void TearDown() override {
        document = Late();
        host_testing::UnloadAll({"GeomSink", "Laser", "TotalStation"});
        ATTRMGR_MODULE::AttribsDB.reset();
        MainWindowTest::TearDown();
        // The other tests' documents read empty symbol files.
        std::ofstream(symtest::SymbolFolder() + "/orbelgis.sym", std::ios::trunc);
        m::ImportRunning = m::AddTextOnImport = false;
        m::AddTextOnUpdate = m::AddPureNumerics = m::MapSymbolsToLayers = true;
        m::ImportTotal = 0;
    }

    // A symbol of the shape (none: no shape) added as the user adds one.
    Late Symbol(const char* shape = nullptr) {
        // The shape name and the point are set before AddFeature, because adding is the moment the
        // rows are written. A shape name set later would come too late for the station's set-up
        // row.
        const Variant made = document.call("NewFeature", {Variant(kSymbol)});
        const Late symbol(com::Ptr<com::IDispatch>::query(made.punkVal, com::IID_IDispatch));
        if (shape) symbol.put("ShapeName", Variant::from_utf8(shape));
        symbol.call("AppendPoint", {Variant(100.0), Variant(100.0), Variant(0.0)});
        document.call("AddFeature", {made});
        return symbol;
    }
    Late Text(const std::string& text) {
        // Position and text are set before the feature is added, since its MapText row is written
        // from them then. The point 5, 6 is what the expected strings show as 5.0:6.0.
        const Variant made = document.call("NewFeature", {Variant(kText)});
        const Late feature(com::Ptr<com::IDispatch>::query(made.punkVal, com::IID_IDispatch));
        feature.call("MoveTo", {Variant(5.0), Variant(6.0)});
        feature.put("Text", Variant::from_utf8(text));
        document.call("AddFeature", {made});
        return feature;
    }
    static std::int32_t Id(const Late& feature) { return vb::CLng(feature.get("ID")); }
    // Reads the database by its path, apart from the handles the module holds open. Sql below goes
    // through the module's own connection.
    static std::string Query(const std::string& statement) { return sqlite3_cli(DBMGR_MODULE::TrevastPath, statement); }
    static void Sql(const std::string& statement) { DBMGR_MODULE::TrevastDB->execute(statement); }
    // The feature's row as "layer:flags".
    static std::string Row(const Late& feature) {
        // The table name holds area 1 in hexadecimal, so this works for features of area 1 only. A
        // new feature reads as 4 in the flags. Deleted, it reads -32762, which is -32768 + 4 + 2:
        // the top bit of a signed 16-bit number joined by 4 and 2.
        return Query("SELECT LayerID || ':' || StateFlags FROM Area0x00000001 WHERE FeatureID = " +
                     std::to_string(Id(feature)));
    }
    // A new feature's row after its deletion: the deleted, modified and new bits.
    static std::string Deleted(std::int32_t layer) { return std::to_string(layer) + ":-32762"; }
    static std::string MapTextOf(const Late& feature) {
        // Gives an empty string when the feature has no row, which is how the cases say that a
        // text was not listed.
        return Query("SELECT Text || ':' || X || ':' || Y || ':' || Annotation FROM MapText WHERE AreaID = 1 AND "
                     "FeatureID = " +
                     std::to_string(Id(feature)));
    }
    static std::string StationOf(const Late& feature) {
        return Query("SELECT StationID FROM Stations WHERE AreaID = 1 AND FeatureID = " + std::to_string(Id(feature)));
    }
    // Every column of every row of the tables a deletion touches, in key order.
    static std::string Tables() {
        // The separators keep the three results apart, so a row missing from one table can't be
        // made up for by a similar one in the next. The fixed order makes two snapshots comparable
        // as plain text.
        return Query("SELECT * FROM Area0x00000001 ORDER BY FeatureID; SELECT '--'; SELECT * FROM Stations ORDER BY "
                     "AreaID, FeatureID; SELECT '--'; SELECT * FROM MapText ORDER BY AreaID, FeatureID");
    }
    // Whether the map document still holds the feature.
    bool InMap(std::int32_t id) const {
        return static_cast<bool>(ENGINECALL::ObjectOf(document.call("TryFindFeature", {Variant(std::int32_t{1}), Variant(id)})));
    }
    void Select(std::initializer_list<Late> features) {
        // The old selection goes first, so the selection is exactly the given list, in the given
        // order. Some cases rely on that order to put a laser or an ordinary feature in front.
        document.call("SelectionClear");
        for (const Late& f : features) document.call("SelectFeature", {f.get("AreaID"), f.get("ID")});
    }
    std::int32_t SelectionSize() const { return vb::CLng(document.get("SelectionSize")); }
    // The feature object supplies the ids, so zeros are passed for them.
    static void OnConstructions(const Late& f) { FEATURES_MODULE::SetFeatureLayer(f, 0, 0, l::ConstructionsLayerID); }
    // The features the geometry sink heard recoded to the deletions layer, in order.
    std::string Recoded() const {
        std::string ids;
        for (const std::string& call : geomSink->calls)
            if (call.rfind("Fire RecodeToDeleted ", 0) == 0) {
                // Skips the 21 characters of the prefix, then one word, and takes the second word
                // as the id. Two such calls for the features 12 and 15 give "12 15", and no call
                // gives an empty string.
                std::istringstream words(call.substr(21));
                std::string object, id;
                words >> object >> id;
                ids += (ids.empty() ? "" : " ") + id;
            }
        return ids;
    }
    // The last box: its text (wrapped lines joined) and style.
    std::string LastBox() {
        if (boxes().boxes().empty()) return "none";
        const auto& box = boxes().boxes().back();
        std::string text = box.text;
        // Every line break character becomes a blank, so the expected texts need not know where a
        // message was wrapped.
        for (char& c : text)
            if (c == '\r' || c == '\n') c = ' ';
        return text + " (" + std::to_string(box.style()) + ")";
    }
    Late Undo() const { return Late(document.get("Undo")); }
    // Takes back the newest group of the history. If a service had split its work into two groups,
    // one call would undo only the later one.
    void UndoOnce() const { Undo().call("Undo"); }

    Late document;
    std::int32_t roads = 0;
    // Keeps the fake itself at hand after it is loaded, so tests can read and empty its list of
    // calls.
    com::Ptr<host_testing::FakeExtension> geomSink;
};

// Every case does its work in the same document and returns what it found as one string. Rows,
// features and attribute files of earlier cases are still there, so a case reads only its own ids
// or clears what it depends on, and some cases must stay in their order.
TEST_F(FeatureRoad, TheFeatureServicesEdgeCases) {
    using Run = std::function<std::string()>;
    struct Case {
        const char* what;
        Run run;
        std::string expected;
    };
    // Four groups of ten characters and five more make 45, of which 30 are kept. In the Straße
    // case, four times seven characters plus two make the same 30, though they take 34 bytes in
    // UTF-8; a cut by bytes would end earlier.
    const std::string text45 = "123456789 123456789 123456789 123456789 12345";
    const Case cases[] = {
        // MapText: which texts are listed, and what of them.
        {"digits only, pure numerics listed", [&] { return MapTextOf(Text("1234")); }, "1234:5.0:6.0:0"},
        {"digits only, pure numerics not listed",
         [&] {
             // The cases set switches without setting them back. The loop at the end gives all
             // five their usual values before the next case runs.
             m::AddPureNumerics = false;
             return MapTextOf(Text("1234"));
         },
         ""},
        {"digits and a letter, pure numerics not listed",
         [&] {
             // One letter among the digits is enough to make it an ordinary text, which is listed
             // even with this switch off.
             m::AddPureNumerics = false;
             return MapTextOf(Text("1234a"));
         },
         "1234a:5.0:6.0:0"},
        {"45 characters keep their first 30", [&] { return MapTextOf(Text(text45)); }, text45.substr(0, 30) + ":5.0:6.0:0"},
        {"30 characters counted as characters, not bytes",
         [&] { return MapTextOf(Text("Straße Straße Straße Straße Straße")); }, "Straße Straße Straße Straße St:5.0:6.0:0"},
        {"an import that does not list its texts",
         [&] {
             m::ImportRunning = true;
             m::AddTextOnImport = false;
             return MapTextOf(Text("Mill Lane"));
         },
         ""},
        {"an import that lists its texts, whatever AddTextOnUpdate",
         [&] {
             m::ImportRunning = m::AddTextOnImport = true;
             m::AddTextOnUpdate = false;
             return MapTextOf(Text("Mill Lane"));
         },
         "Mill Lane:5.0:6.0:0"},
        {"outside imports only AddTextOnUpdate counts",
         [&] {
             // The two switches are set against each other here, as in the case before, so each of
             // the two cases shows which one is ignored.
             m::AddTextOnUpdate = false;
             m::AddTextOnImport = true;
             return MapTextOf(Text("Mill Lane"));
         },
         ""},
        {"a text whose id clashes is listed under the id it keeps",
         [&] {
             // The next feature is expected to get the id after this symbol's. A row put in by
             // hand takes that id in the database only, so the clash comes up when the text is
             // entered.
             const std::int32_t next = Id(Symbol()) + 1;
             Sql("INSERT INTO Area0x00000001 (FeatureID, LayerID, StateFlags) VALUES (" + std::to_string(next) +
                 ", 1, 0)");
             DBMGR_MODULE::MoveIDClashesSetting = 1;
             const Late text = Text("Clash Street");
             // Set back at once, because the loop does not reset this setting and later cases
             // count on ids that stay as given.
             DBMGR_MODULE::MoveIDClashesSetting = 0;
             return std::to_string(Id(text) != next) + " " + MapTextOf(text) + " under the old id:" +
                    Query("SELECT count(*) FROM MapText WHERE FeatureID = " + std::to_string(next));
         },
         "1 Clash Street:5.0:6.0:0 under the old id:0"},
        // Station set-ups.
        {"a Station symbol gets its set-up row", [&] { return StationOf(Symbol("Station")); }, "-1"},
        {"a station symbol (other case) does not",
         [&] {
             // The engine finds shapes whatever their case and names a symbol by the shape found.
             const auto symbol = feature_rows_testing::ScriptedFeature(1, 900);
             // The scripted feature answers with exactly these values, so the lower-case name
             // reaches the service. It isn't part of the map, and so it is handed to
             // AddFeatureToDB directly.
             symbol->values["ClassID"] = Variant(kSymbol);
             symbol->values["IsKindOf"] = Variant(false);
             symbol->values["ShapeName"] = Variant::from_utf8("station");
             m::AddFeatureToDB(symbol->late(), Late());
             // Reads both tables, so an empty station result can't be mistaken for a feature that
             // was not entered at all. The feature gets its row on the current layer and no
             // set-up.
             return "row:" + Row(symbol->late()) + " station:" + StationOf(symbol->late());
         },
         "row:" + std::to_string(roads) + ":0 station:"},
        // Deleting one feature.
        {"a deleted feature is not recoded again, but still told, refreshed and touched",
         [&] {
             const Late f = Symbol();
             m::DeleteFeature(1, Id(f));
             const std::string first = Recoded();
             // Emptied so that the second call of Recoded hears the second deletion only. The
             // first result was saved above and is compared with the feature's id.
             geomSink->calls.clear();
             std::int32_t area = 1, id = Id(f);
             // The form is opened between the two deletions, since the first one would have closed
             // it. That it is closed afterwards is the work of the second.
             EnquiryForm form(m::EnquiryTag(area, id));
             const double touched = COMPOUND_MODULE::FeatureGetTimestamp(1, id);
             m::DeleteFeature(1, Id(f));
             // Equal times are accepted, as both deletions can fall within one step of the clock.
             const bool touchedAgain = COMPOUND_MODULE::FeatureGetTimestamp(1, id) >= touched;
             // Its group holds no recode: undoing it leaves the first deletion standing.
             UndoOnce();
             return std::to_string(first == std::to_string(id)) + " recoded again:" + Recoded() +
                    " form:" + (form.loaded() ? "open" : "closed") + " touched:" + std::to_string(touchedAgain) +
                    " after its undo:" + Row(f);
         },
         "1 recoded again: form:closed touched:1 after its undo:" + Deleted(roads)},
        {"a station symbol loses its back-sight, observations and row",
         [&] {
             const Late station = Symbol("Station");
             // New features go to the ordinary layer whatever their shape, so the symbol is moved
             // to the stations layer by hand before it is deleted.
             FEATURES_MODULE::SetFeatureLayer(station, 0, 0, l::StationsLayerID);
             // The station gets the number 7, and one of the two observations belongs to it. The
             // other belongs to station 1 and must stay, which leaves sequence 2 as the whole
             // result.
             Sql("UPDATE Stations SET StationID = 7 WHERE FeatureID = " + std::to_string(Id(station)));
             Sql("INSERT INTO Observations (Sequence, Type, StationID) VALUES (1, 9, 7)");
             Sql("INSERT INTO Observations (Sequence, Type, StationID) VALUES (2, 9, 1)");
             m::DeleteFeature(1, Id(station));
             return "row:" + StationOf(station) + " observations:" +
                    Query("SELECT group_concat(Sequence) FROM Observations");
         },
         "row: observations:2"},
        {"another class on the stations layer keeps its station row and observations",
         [&] {
             const Late text = Text("S1");
             FEATURES_MODULE::SetFeatureLayer(text, 0, 0, l::StationsLayerID);
             // A text gets no set-up row when it is created, so one is added here. Together with
             // the case before, this shows that the class decides as well as the layer.
             STATIONS_MODULE::AddToStations(1, Id(text));
             const std::string station = StationOf(text);
             // Removes the observation left over from the case before, which would otherwise show
             // up in the result.
             Sql("DELETE FROM Observations");
             Sql("INSERT INTO Observations (Sequence, Type, StationID) VALUES (3, 9, " + station + ")");
             m::DeleteFeature(1, Id(text));
             return std::to_string(StationOf(text) == station) +
                    " observations:" + Query("SELECT group_concat(Sequence) FROM Observations");
         },
         "1 observations:3"},
        // The delete command.
        {"only constructions: no question, gone from the map",
         [&] {
             const Late a = Symbol(), b = Symbol();
             // The ids are read while the features are in the map. Constructions are taken out of
             // it by the deletion, not just marked as deleted in their rows.
             const std::int32_t idA = Id(a), idB = Id(b);
             OnConstructions(a);
             OnConstructions(b);
             Select({a, b});
             const std::size_t boxesBefore = boxes().boxes().size();
             m::DeleteSelection();
             return std::to_string(boxes().boxes().size() - boxesBefore) + " asked, in the map:" +
                    std::to_string(InMap(idA)) + std::to_string(InMap(idB)) + " selected:" + std::to_string(SelectionSize());
         },
         "0 asked, in the map:00 selected:0"},
        {"two ordinary features: the plural question",
         [&] {
             const Late a = Symbol(), b = Symbol();
             Select({a, b});
             // Queues the answer for the next box: in these cases 6 stands for Yes and 7 for No.
             // The queue has to be empty again after the case, so a question that isn't asked
             // fails too.
             boxes().expect(6, "Delete selected");
             m::DeleteSelection();
             return LastBox() + " " + Row(a) + " " + Row(b);
         },
         "Delete selected features? (4132) " + Deleted(roads) + " " + Deleted(roads)},
        {"one ordinary feature: the singular question, No keeps it",
         [&] {
             const Late a = Symbol();
             Select({a});
             // After No the row still reads 4 in its flags, but the selection is emptied all the
             // same. The user has to select again to try once more.
             boxes().expect(7, "Delete selected");
             m::DeleteSelection();
             return LastBox() + " " + Row(a) + " selected:" + std::to_string(SelectionSize());
         },
         "Delete selected feature? (4132) " + std::to_string(roads) + ":4 selected:0"},
        {"constructions with others, Yes: only the constructions go",
         [&] {
             const Late c = Symbol(), o = Symbol();
             const std::int32_t construction = Id(c);
             OnConstructions(c);
             // The ordinary feature comes first here and the construction first in the next case,
             // so the mixture is noticed whatever the order of the selection.
             Select({o, c});
             boxes().expect(6, "Do you want to delete only");
             m::DeleteSelection();
             // Only the first 40 characters are compared, which end right after the word "and".
             // The style and the fate of both features are checked apart from the text.
             return LastBox().substr(0, 40) + " (" + std::to_string(boxes().boxes().back().style()) +
                    ") construction in the map:" + std::to_string(InMap(construction)) + " other:" + Row(o) +
                    " selected:" + std::to_string(SelectionSize());
         },
         "Selection contains both construction and (4148) construction in the map:0 other:" + std::to_string(roads) +
             ":4 selected:0"},
        {"constructions with others, No: nothing goes",
         [&] {
             const Late c = Symbol(), o = Symbol();
             OnConstructions(c);
             Select({c, o});
             boxes().expect(7, "CONSTRUCTION");
             m::DeleteSelection();
             return "construction:" + Row(c) + " other:" + Row(o) + " selected:" + std::to_string(SelectionSize());
         },
         "construction:" + std::to_string(l::ConstructionsLayerID) + ":4 other:" + std::to_string(roads) +
             ":4 selected:0"},
        {"a locked feature: nothing deleted, told once",
         [&] {
             const Late text = Text("locked"), other = Symbol();
             const Late property =
                 ENGINECALL::ObjectOf(document.call("GetClassProperty", {Variant(std::int32_t{2}), Variant(kText)}));
             // The third argument is the one that changes between here and the call below, and it
             // is what locks the class. It applies to texts as a class, not to this text alone.
             property.call("SetFlags", {Variant(true), Variant(true), Variant(true), Variant(false)});
             Select({other, text});
             const std::size_t boxesBefore = boxes().boxes().size();
             // The only box is the refusal: the lock is noticed before any question is asked. The
             // symbol that could have been deleted stays as well, so the selection is handled as a
             // whole or not at all.
             boxes().expect(1, "locked or too close to the edge");
             m::DeleteSelection();
             // Unlocks the class again, since later cases delete texts in the same document.
             property.call("SetFlags", {Variant(true), Variant(true), Variant(false), Variant(false)});
             return std::to_string(boxes().boxes().size() - boxesBefore) + " box (" +
                    std::to_string(boxes().boxes().back().style()) + ") " + Row(text) + " " + Row(other) +
                    " selected:" + std::to_string(SelectionSize());
         },
         "1 box (4144) " + std::to_string(roads) + ":4 " + std::to_string(roads) + ":4 selected:0"},
        {"a laser symbol goes after every other feature",
         [&] {
             // A text has no shape name to ask for.
             const Late a = Symbol(), laser = Symbol("Laser"), b = Text("Beside the laser");
             // The laser is selected first, so it can only come last in the recoded ids if the
             // service itself puts it back.
             Select({laser, a, b});
             geomSink->calls.clear();
             boxes().expect(6, "Delete selected features?");
             m::DeleteSelection();
             return Recoded() == std::to_string(Id(a)) + " " + std::to_string(Id(b)) + " " + std::to_string(Id(laser))
                        ? std::string("laser last")
                        : Recoded();
         },
         "laser last"},
        // The layer of a new symbol.
        {"the layers of the symbol kinds",
         [&] {
             const std::string named = l::GetLayerName(roads);
             // Makes the fallback layer a different one from the layer looked up by name. The
             // unknown kinds "station" and "Nowhere" then give this layer, while the ordinary
             // layer's name still gives its own.
             l::CurrentLayerID = l::ConstructionsLayerID;
             std::string out;
             for (const std::string kind : {"Station", "Photo", "Sketch", named.c_str(), "station", "Nowhere"})
                 out += std::to_string(m::LayerForSymbolKind(kind)) + " ";
             // With the mapping off even the name of an existing layer gives the current layer.
             // The loop resets this switch, but the current layer has to be put back by the case
             // itself.
             m::MapSymbolsToLayers = false;
             out += std::to_string(m::LayerForSymbolKind(named));
             l::CurrentLayerID = roads;
             return out;
         },
         std::to_string(l::StationsLayerID) + " " + std::to_string(l::CameraImageLayerID) + " " +
             std::to_string(l::ConstructionsLayerID) + " " + std::to_string(roads) + " " +
             std::to_string(l::ConstructionsLayerID) + " " + std::to_string(l::ConstructionsLayerID) + " " +
             std::to_string(l::ConstructionsLayerID)},
        // A duplicated attribute row.
        {"a duplicated attribute row keeps every field but the ids, whatever their case",
         [&] {
             const std::string path = m::HomeDir + "ATTRIBS.MDB";
             // A file left by an earlier run would stand in the way of creating the database, so
             // it is removed first. Removing a missing file is no error.
             std::filesystem::remove(path);
             ATTRMGR_MODULE::AttribsDB = platform::dao::Engine::instance().create(path);
             platform::dao::TableDef hydrants("Hydrants");
             // The two id fields are spelt with an unusual case on purpose, so the service can
             // only recognise them if it ignores case.
             hydrants.add_field("areaid", platform::dao::FieldType::Long);
             hydrants.add_field("FeatureId", platform::dao::FieldType::Long);
             hydrants.add_field("Colour", platform::dao::FieldType::Text, 20);
             hydrants.add_field("Flow", platform::dao::FieldType::Double);
             hydrants.add_field("Checked", platform::dao::FieldType::Boolean);
             ATTRMGR_MODULE::AttribsDB->tables().append(hydrants);
             ATTRMGR_MODULE::AttribsDB->execute(
                 "INSERT INTO Hydrants (areaid, FeatureId, Colour, Flow, Checked) VALUES (1, 5, 'red', 2.5, -1)");
             auto source = ATTRMGR_MODULE::AttribsDB->open_recordset("Hydrants");
             source->move_first();
             const bool stored = m::DuplicateAttribRecord("Hydrants", *source);
             source->close();
             // The rows come in the order they were stored. The copy has 0 in both ids and the
             // values of the original everywhere else, so the caller still has to give it the ids
             // of its new owner.
             return std::to_string(stored) + " " +
                    sqlite3_cli(path, "SELECT group_concat(areaid || ':' || FeatureId || ':' || Colour || ':' || Flow "
                                      "|| ':' || Checked, ' ') FROM (SELECT * FROM Hydrants ORDER BY rowid)");
         },
         "1 1:5:red:2.5:-1 0:0:red:2.5:-1"},
        {"a duplicate into a table the attribute database lacks is refused and told",
         [&] {
             // Uses the attribute database and the Hydrants table made by the case before, so the
             // two have to stay in this order.
             auto source = ATTRMGR_MODULE::AttribsDB->open_recordset("Hydrants");
             source->move_first();
             boxes().expect(1, "An error has occurred in DuplicateAttribRecord: ");
             const bool stored = m::DuplicateAttribRecord("Pumps", *source);
             return std::to_string(stored) + " (" + std::to_string(boxes().boxes().back().style()) + ")";
         },
         "0 (48)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m::ImportRunning = m::AddTextOnImport = false;
        m::AddTextOnUpdate = m::AddPureNumerics = m::MapSymbolsToLayers = true;
        // An exception is recorded against its case and does not end the test, so the checks below
        // and the remaining cases still run.
        try {
            EXPECT_EQ(c.run(), c.expected);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        // Every announced box must have been used up, or its answer would go to a box of a later
        // case. Likewise no transaction may stay open, in the engine or in the module, as later
        // changes would fall into it.
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_FALSE(vb::CBool(Undo().get("TransactionIsOpen")));
        EXPECT_EQ(m::TransactionLevel(), 0);
    }
}

// Each deletion is one step of the engine's undo history: undoing it puts every row of the
// tables it touched back as it was, every column.
TEST_F(FeatureRoad, EveryDeletionUndoneRestoresTheTables) {
    // The steps of prepare happen before the first snapshot and are not part of what is undone.
    // Only act is measured, and it has to be a single step of the history.
    struct Case {
        const char* what;
        std::function<void()> prepare, act;
        bool changesRows = true;
    };
    // Declared outside the table because the lambdas hold references to them: prepare fills what
    // act uses. The deleted feature of one case is selected again in the last one, and the station
    // and back-sight are looked at after the loop.
    Late a, b, laser, station, text, done;
    std::int32_t backSight = 0;
    const Case cases[] = {
        {"one ordinary feature", [&] { a = Symbol(); }, [&] { m::DeleteFeature(1, Id(a)); }},
        {"a text", [&] { text = Text("Mill Lane"); }, [&] { m::DeleteFeature(1, Id(text)); }},
        {"a station with its back-sight",
         [&] {
             station = Symbol("Station");
             FEATURES_MODULE::SetFeatureLayer(station, 0, 0, l::StationsLayerID);
             // The two taps are the end points for the dimension created next, which then serves
             // as the station's back-sight.
             for (double x : {200.0, 260.0}) document.call("TapAt", {Variant(x), Variant(200.0), Variant(1e308)});
             backSight = Id(ENGINECALL::ObjectOf(document.call("CreateDimension", {Variant(std::int16_t{0})})));
             // Fills the fields with values that differ from an empty set-up, so a row that came
             // back with its defaults would not match the first snapshot.
             Sql("UPDATE Stations SET BackSightAreaID = 1, BackSightFtrID = " + std::to_string(backSight) +
                 ", BackSightBearing = 45.5, PrismHeight = 1.25 WHERE FeatureID = " + std::to_string(Id(station)));
         },
         [&] { m::DeleteFeature(1, Id(station)); }},
        {"a feature deleted already",
         [&] {
             // Deleted already in prepare, so the first snapshot holds it as deleted. The second
             // deletion changes no row and yet makes a step of its own, and undoing that step must
             // not bring the feature back.
             done = Symbol();
             m::DeleteFeature(1, Id(done));
         },
         [&] { m::DeleteFeature(1, Id(done)); },
         false},
        {"a selection with a laser symbol",
         [&] {
             a = Symbol();
             b = Symbol();
             laser = Symbol("Laser");
             Select({laser, a, b});
         },
         [&] {
             boxes().expect(6, "Delete selected features?");
             m::DeleteSelection();
         }},
        {"a selection of ordinary and deleted features",
         [&] {
             a = Symbol();
             b = Symbol();
             Select({a, b, done});
         },
         [&] {
             boxes().expect(6, "Delete selected features?");
             m::DeleteSelection();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        const std::string before = Tables();
        const std::int32_t serial = vb::CLng(Undo().get("Serial"));
        c.act();
        EXPECT_EQ(boxes().pending(), 0u);
        // Guards the comparison after the undo: without it, a deletion that did nothing would pass
        // as perfectly restored.
        EXPECT_EQ(Tables() != before, c.changesRows);
        EXPECT_GT(vb::CLng(Undo().get("Serial")), serial) << "one step of the history";
        UndoOnce();
        // A single undo brings the serial back to its old value, which proves that the whole
        // deletion, even of several features, was one step.
        EXPECT_EQ(vb::CLng(Undo().get("Serial")), serial);
        EXPECT_EQ(Tables(), before);
    }
    EXPECT_TRUE(InMap(backSight)) << "the back-sight is back too";
    // The set-up has its first number again, the same -1 a new Station symbol starts with.
    EXPECT_EQ(StationOf(station), "-1");
}

TEST_F(FeatureRoad, MixedSelectionsAskWheneverAnOrdinaryFeatureIsSelected) {
    // The numbers say how many features of each kind are made and selected. A question of nullptr
    // means that no box may appear, and the loop takes Yes as the answer to any other.
    struct Case {
        const char* what;
        int ordinary, deleted, constructions;
        const char* question;  // nullptr: none
        bool ordinaryDeleted;
    };
    // Deleted features don't count towards the singular or plural: one ordinary and two deleted
    // ask for one feature. Beside a construction, however, a deleted one is enough for the
    // question about a mixed selection.
    const Case cases[] = {
        {"two ordinary and two deleted", 2, 2, 0, "Delete selected features? (4132)", true},
        {"one ordinary and two deleted", 1, 2, 0, "Delete selected feature? (4132)", true},
        {"deleted ones only", 0, 2, 0, nullptr, false},
        {"a construction and a deleted one", 0, 1, 1, "Selection contains both construction and", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Late> ordinary, deleted;
        std::vector<std::int32_t> constructions;
        for (int i = 0; i < c.ordinary; ++i) ordinary.push_back(Symbol());
        for (int i = 0; i < c.deleted; ++i) {
            deleted.push_back(Symbol());
            m::DeleteFeature(1, Id(deleted.back()));
        }
        document.call("SelectionClear");
        for (int i = 0; i < c.constructions; ++i) {
            const Late construction = Symbol();
            OnConstructions(construction);
            constructions.push_back(Id(construction));
            // Selected by its id at once. The ids are kept instead of the objects, because the
            // constructions will be gone from the map when they are looked up at the end.
            document.call("SelectFeature", {Variant(std::int32_t{1}), Variant(constructions.back())});
        }
        for (const auto* list : {&ordinary, &deleted})
            for (const Late& f : *list) document.call("SelectFeature", {f.get("AreaID"), f.get("ID")});
        // Making the deleted features has already sent recodes to the sink. They are cleared here
        // so that only those of DeleteSelection are counted.
        geomSink->calls.clear();
        const std::size_t boxesBefore = boxes().boxes().size();
        if (c.question) boxes().expect(6, "");
        m::DeleteSelection();
        ASSERT_EQ(boxes().boxes().size() - boxesBefore, c.question ? 1u : 0u);
        if (c.question) {
            // The expected text is compared as a beginning only, since the table gives just the
            // first words of the question about a mixed selection.
            EXPECT_EQ(LastBox().substr(0, std::string(c.question).size()), c.question);
        }
        for (const Late& f : ordinary) EXPECT_EQ(Row(f), c.ordinaryDeleted ? Deleted(roads) : std::to_string(roads) + ":4");
        for (const Late& f : deleted) EXPECT_EQ(Row(f), Deleted(roads));
        // Deleted ones are not recoded again; the ordinary ones are, once each.
        const std::string recoded = Recoded();
        // The ids are separated by single blanks, so there is one more id than blanks: "12 15" has
        // one blank and counts as two. An empty string has to be handled apart, or it would count
        // as one.
        const auto count = recoded.empty() ? 0 : std::count(recoded.begin(), recoded.end(), ' ') + 1;
        EXPECT_EQ(count, c.ordinaryDeleted ? c.ordinary : 0);
        for (std::int32_t id : constructions) EXPECT_FALSE(InMap(id)) << "the constructions went, Yes given";
        EXPECT_EQ(SelectionSize(), 0);
    }
    // Nothing selected: told so, and that is all.
    boxes().expect(1, "There is nothing selected to delete.");
    // An unchanged serial at the end shows that an empty selection does not leave an empty step in
    // the undo history.
    const std::int32_t serial = vb::CLng(Undo().get("Serial"));
    m::DeleteSelection();
    EXPECT_EQ(boxes().boxes().back().style(), 48u);
    EXPECT_EQ(vb::CLng(Undo().get("Serial")), serial);
}

// A step that fails is shown; what it wrote before stays, and the group is closed.
TEST_F(FeatureRoad, AFailingDeletionIsToldAndClosesItsGroup) {
    const Late station = Symbol("Station");
    FEATURES_MODULE::SetFeatureLayer(station, 0, 0, l::StationsLayerID);
    // Takes away the stations table while the document stays open. The deletion gets as far as the
    // feature's own row and fails when it needs the station's, which makes the failing step
    // predictable.
    DBMGR_MODULE::CloseTable(DBMGR_MODULE::StationsTable);
    DBMGR_MODULE::StationsTable.reset();
    boxes().expect(1, "An error has occurred in DeleteFeature: ");
    m::DeleteFeature(1, Id(station));
    EXPECT_EQ(LastBox(), "An error has occurred in DeleteFeature: Object variable or With block variable not set. (48)");
    // A group left open would swallow every later change into the failed deletion, so it has to be
    // closed on the way out of the error as well.
    EXPECT_FALSE(vb::CBool(Undo().get("TransactionIsOpen")));
    EXPECT_EQ(Row(station), std::to_string(l::StationsLayerID) + ":-32762") << "recoded before the failure";
    EXPECT_EQ(Recoded(), std::to_string(Id(station)));
    // The next deletion runs as usual.
    DBMGR_MODULE::OpenDocumentTables();
    // With the tables opened again a second deletion must work in the same session, which shows
    // that the failure left no state behind that blocks it.
    const Late other = Symbol();
    m::DeleteFeature(1, Id(other));
    EXPECT_EQ(Row(other), Deleted(roads));
}

TEST_F(FeatureRoad, TheDocumentKnowsItsShapesWhateverTheirCase) {
    for (const char* known : {"Station", "LASER"}) EXPECT_TRUE(m::DocumentIncludesShape(known)) << known;
    for (const char* unknown : {"Tree", ""}) EXPECT_FALSE(m::DocumentIncludesShape(unknown)) << unknown;
    // The copy holds its own reference, so the document lives on while the module's variable is
    // empty. It is put back at the end because the main window's teardown still works with it.
    const platform::com::Ptr<platform::com::IDispatch> open = m::MapDocument;
    m::MapDocument = {};
    EXPECT_FALSE(m::DocumentIncludesShape("Station")) << "no document";
    m::MapDocument = open;
}

// A created text's MapText row and a station's set-up row are journalled with the feature:
// undoing the creation takes them away again.
// Clearing a station's back-sight, as the total station asks through the application
// object, is one step of the history: its undo brings back the dimension and the fields.
TEST_F(FeatureRoad, OneUndoBringsBackAStationsBacksight) {
    const Late station = Symbol("Station");
    FEATURES_MODULE::SetFeatureLayer(station, 0, 0, l::StationsLayerID);
    // Builds a real dimension from two tapped points, so that the test can follow the object in
    // the map as well as the fields that refer to it.
    for (double x : {200.0, 260.0}) document.call("TapAt", {Variant(x), Variant(200.0), Variant(1e308)});
    const std::int32_t backSight = Id(ENGINECALL::ObjectOf(document.call("CreateDimension", {Variant(std::int16_t{0})})));
    // Every field that describes the back-sight gets a value other than its default, and so does
    // the adjustment. The comparison of whole tables after the undo then covers each of them.
    Sql("UPDATE Stations SET StationID = 4, BackSightAreaID = 1, BackSightFtrID = " + std::to_string(backSight) +
        ", BackSightBearing = 45.5, BackSightGotReading = -1, PrismHeight = 1.25, Adjustment = 0.5, "
        "AdjustmentDirection = 2 WHERE FeatureID = " +
        std::to_string(Id(station)));
    const std::string before = Tables();
    const std::int32_t serial = vb::CLng(Undo().get("Serial"));
    STATIONS_MODULE::DeleteBacksight(1, Id(station));
    // The back-sight is an object in the map and a set of fields in the station's row. Both have
    // to change here, or the checks after the undo would prove nothing.
    EXPECT_FALSE(InMap(backSight));
    EXPECT_NE(Tables(), before);
    EXPECT_GT(vb::CLng(Undo().get("Serial")), serial);
    UndoOnce();
    EXPECT_EQ(vb::CLng(Undo().get("Serial")), serial) << "one step of the history";
    EXPECT_EQ(Tables(), before);
    EXPECT_TRUE(InMap(backSight));
}

// The fake instrument is loaded before either round. The text goes first and the station second,
// so the check at the end looks at the state after the station's creation was undone.
TEST_F(FeatureRoad, UndoingACreationTakesItsTextAndStationRows) {
    const auto station = LoadFake("TotalStation");
    for (const bool isText : {true, false}) {
        SCOPED_TRACE(isText ? "text" : "station");
        const std::string before = Tables();
        const Late feature = isText ? Text("Mill Lane") : Symbol("Station");
        // Makes sure that the row was there at all. Otherwise equal tables before and after would
        // also be the result of a creation that wrote nothing.
        EXPECT_NE(isText ? MapTextOf(feature) : StationOf(feature), "");
        UndoOnce();
        EXPECT_EQ(Tables(), before);
    }
    EXPECT_FALSE(ShellExtensionManager().isLoaded("TotalStation")) << "a station's undo lets the instrument go";
}

}  // namespace road

}  // namespace
