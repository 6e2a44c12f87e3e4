// The choice of a feature's form over the main window's document: the name recorded for the
// feature, a form the attribute sink supplies and the class's form, in that order; the
// built-in kinds' windows, the one dimension window, and the feature, ids and tag the chosen
// form is left with.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/attribforms/frmRTFGEN.h"
#include "vanilla/attribforms/tests/forms_testing.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/editing/frmDimension.h"
#include "vanilla/editing/frmEnquiry.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

// Features made by Text() carry this class ID, and the PerClass rows written through ClassForm use
// the same value. A row for it therefore applies to every text the tests make, which is why the
// tests delete PerClass between two class names.
constexpr std::int32_t kTextClass = 0x3E0000;
constexpr std::int32_t kDimensionClass = 0x290000;

// A form an attribute sink supplies: the feature handed to new forms, as it was at its load.
class SinkForm : public forms::Form {
public:
    // The sink's form is built by the test itself and not loaded here. Loading is left to
    // GetFormForFeature, so Form_Load can show what was set at that moment.
    SinkForm() : Form("frmSinkForm", forms::ThisModule()) {}
    // Written at the load alone. The first test puts it back to 0 before each case, so a form that
    // was not loaded again cannot pass with the ID of the case before.
    std::int32_t loadedWith = 0;

protected:
    void Form_Load() override {
        // The feature has to be read during the load: GetFormForFeature empties CurrentFeature
        // before it returns, so a read made later would find nothing. An empty feature gives 0
        // instead of a late-bound call on no object.
        const Late& feature = FORMMGR_MODULE::CurrentFeature;
        loadedWith = feature ? vb::CLng(feature.get("ID")) : 0;
    }
};

// Fixture with an open window document, a forms database and a scripted attribute sink. A test
// makes features, writes the rows that name their forms, calls into FORMMGR_MODULE, and reads the
// outcome from globals such as aForm, anAreaID and anID. Those globals outlive the fixture, so
// TearDown has to put back what a test may have changed.
class FormChoice : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
        // Taken after OpenWindowDocument, since MapDocument has to refer to the document just
        // opened. Text() and Dimension() make their features through this handle.
        document = Late(m::MapDocument);
        forms_testing::MakeFormsDatabase();
        host_testing::RegisterScriptedSinks({"AttribSink"});
    }
    void TearDown() override {
        // The hook goes first because it holds a bare pointer to a form that is a local of the
        // test body, and that form is already destroyed when TearDown runs.
        host_testing::SetSinkHook({});
        forms::FormsCollection& loaded = forms::ThisModule().Forms();
        m::ClosingDown = true;
        // Counting down keeps the indexes still to be visited valid when an Unload takes a form
        // out of the collection. The index is signed, so an empty collection starts at -1 and the
        // loop does not run.
        for (std::int16_t i = loaded.Count() - 1; i >= 0; --i)
            if (loaded.Item(i).Tag().starts_with("Enq0x") || loaded.Item(i).Name() == "frmAttribView")
                loaded.Item(i).Unload();
        m::ClosingDown = false;
        host_testing::UnloadAll({"AttribSink"});
        DBMGR_MODULE::DocDBReadOnly = false;
        FORMMGR_MODULE::CloseFormsDatabase();
        FORMMGR_MODULE::CurrentFeature = {};
        m::ToolFormRefused = false;
        // aForm may still point at a form that was a local of the finished test; clearing it keeps
        // the next test from following it.
        m::aForm = nullptr;
        document = {};
        MainWindowTest::TearDown();
    }
    static std::int32_t Id(const Late& feature) { return vb::CLng(feature.get("ID")); }
    static std::int32_t Area(const Late& feature) { return vb::CLng(feature.get("AreaID")); }
    // Adds a text feature at (x, 5000). Position and text are set before AddFeature, through a
    // late-bound handle to the same object the variant holds. The returned handle is then used to
    // read the feature's ID and AreaID.
    Late Text(double x) {
        const Variant made = document.call("NewFeature", {Variant(kTextClass)});
        const Late feature = ENGINECALL::ObjectOf(made);
        feature.call("MoveTo", {Variant(x), Variant(5000.0)});
        feature.put("Text", Variant::from_utf8("A"));
        document.call("AddFeature", {made});
        return feature;
    }
    // Makes a dimension from two taps 500 apart: Dimension(2000) taps (2000, 7000) and (2500,
    // 7000). The taps are cleared before, so that earlier ones do not count as its points, and
    // again after, so that none is left for the next command.
    Late Dimension(double x) {
        document.call("TapsClear");
        document.call("TapAt", {Variant(x), Variant(7000.0), Variant(0.0)});
        document.call("TapAt", {Variant(x + 500), Variant(7000.0), Variant(0.0)});
        Late made = ENGINECALL::ObjectOf(document.call("CreateDimension", {Variant(std::int32_t{0})}));
        document.call("TapsClear");
        return made;
    }
    // The attribute sink answers GetFormForFeature with the form (none: it declines).
    void SinkSupplies(forms::Form* form) {
        // The script decides whether the sink answers the event, and the hook below hands over the
        // form. Both are set on each call, so nothing stays from an earlier call.
        host_testing::SetSinkScript(form ? "AttribSink.GetFormForFeature answer=0" : "");
        // The sink passes its form by writing the global aForm while the event is fired, not
        // through the event's arguments. The pointer is captured by value and not owned: the form
        // must live until the hook is replaced or cleared.
        host_testing::SetSinkHook([form](std::string_view sink, std::string_view event, com::VARIANT**) {
            if (sink == "AttribSink" && event == "GetFormForFeature") m::aForm = form;
        });
    }
    static std::string NameOf(const forms::Form* form) { return form ? form->Name() : "none"; }

    // Released in TearDown before the base class closes down, so the fixture holds no reference to
    // the document by then.
    Late document;
};

// Which form a feature gets, and what the chosen form is left with.
TEST_F(FormChoice, TheRecordedNameTheSinkAndTheClassChooseTheForm) {
    SinkForm sinkForm;
    struct Case {
        const char* what;
        bool dimension;
        const char* classForm;  // null: no PerClass row
        const char* recorded;   // null: no PerFeature row
        bool sink;
        const char* form;
    };
    // The first three cases give the order of preference. With all three sources set, the recorded
    // SymbolEnquiry wins; without the recorded name the sink's form wins; without the sink the
    // class's TextEnquiry is left. The later cases cover names that choose no window by
    // themselves, and dimensions, where a recorded name does not pick the built-in window.
    const Case cases[] = {
        {"the class's built-in kind", false, "TextEnquiry", nullptr, false, "frmTextEnquiry"},
        {"the recorded kind wins over the sink's form and the class's", false, "TextEnquiry", "SymbolEnquiry", true,
         "frmSymbolEnquiry"},
        {"the sink's form wins over the class's", false, "TextEnquiry", nullptr, true, "frmSinkForm"},
        {"a recorded name of no built-in kind takes the sink's form", false, "TextEnquiry", "Trees", true,
         "frmSinkForm"},
        {"a class name of no built-in kind without a sink: none", false, "Trees", nullptr, false, "none"},
        {"no name at all: none", false, nullptr, nullptr, false, "none"},
        {"a sketch has none, whatever the sink supplies", false, "TextEnquiry", "Sketch", true, "none"},
        {"a compound object's enquiry has none", false, nullptr, "CompoundObjectEnquiry", false, "none"},
        {"a dimension goes by its class, not its recorded name", true, "Dimension", "TextEnquiry", false,
         "frmDimension"},
        {"a curve dimension's name takes the dimension window", true, "CurveDimension", nullptr, false,
         "frmDimension"},
        {"a network dimension's name likewise", true, "NetDimension", nullptr, false, "frmDimension"},
        {"a dimension with a recorded name falls to the sink", true, nullptr, "Dimension", true, "frmSinkForm"},
    };
    // Raised by 1000 once in each case, because the conditional evaluates one of its two branches.
    // The first feature lies at 2000, the next at 3000, so no two share a place.
    double x = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Class rows would carry over to the next case, whose feature is mostly of the same class.
        // PerFeature needs no such clearing here, as its rows are keyed by the ids of the feature
        // they were written for.
        FORMMGR_MODULE::FormsDB->execute("DELETE FROM PerClass");
        const Late feature = c.dimension ? Dimension(x += 1000) : Text(x += 1000);
        ASSERT_TRUE(feature);
        const std::int32_t classID = c.dimension ? kDimensionClass : kTextClass;
        if (c.classForm) forms_testing::ClassForm(classID, c.classForm);
        if (c.recorded) forms_testing::FeatureForm(Area(feature), Id(feature), c.recorded);
        SinkSupplies(c.sink ? &sinkForm : nullptr);
        sinkForm.loadedWith = 0;
        // Reading the log empties it. The result is dropped so that the comparison below sees the
        // events of this one look-up, not those of making the feature.
        host_testing::SinkLog();
        std::int32_t area = Area(feature), id = Id(feature);
        // Zeroed so that the ids checked after the call can have come from that call alone.
        m::anAreaID = m::anID = 0;
        FORMMGR_MODULE::CurrentFeature = {};
        FORMMGR_MODULE::GetFormForFeature(area, id);
        // The sink is asked exactly once in every case, even where a recorded kind wins or a
        // sketch ends with no form. Preference is therefore not the order of asking: a form the
        // sink wrote to aForm can still be replaced or dropped afterwards.
        EXPECT_EQ(host_testing::SinkLog(),
                  "AttribSink Fire GetFormForFeature " + std::to_string(area) + " " + std::to_string(id) + "\n");
        EXPECT_EQ(NameOf(m::aForm), c.form);
        EXPECT_EQ(m::anAreaID, area);
        EXPECT_EQ(m::anID, id);
        EXPECT_FALSE(FORMMGR_MODULE::CurrentFeature) << "let go once the form has loaded";
        // The cases that expect "none" end here; what follows dereferences the form.
        if (!m::aForm) continue;
        EXPECT_TRUE(m::aForm->loaded());
        EXPECT_EQ(m::aForm->Tag(), m::EnquiryTag(area, id));
        if (m::aForm == &sinkForm) {
            EXPECT_EQ(sinkForm.loadedWith, id) << "the feature handed at the load";
        }
        // The enquiry windows keep the feature themselves, which they need because CurrentFeature
        // is already empty. The cast gives null for other forms, such as the sink's, and the check
        // is passed over for them.
        if (auto* enquiry = dynamic_cast<frmEnquiry*>(m::aForm)) {
            ASSERT_TRUE(enquiry->Feature);
            EXPECT_EQ(Id(enquiry->Feature), id);
        }
        m::ClosingDown = true;
        // Unloaded after each case so the next one loads its form anew. The single sinkForm serves
        // several cases, and its Form_Load has to run again to set loadedWith.
        m::aForm->Unload();
        m::ClosingDown = false;
    }
    // sinkForm is destroyed when this body ends, before TearDown runs, so the hook that points at
    // it is cleared here.
    host_testing::SetSinkHook({});
}

// A name of no built-in kind that the run-time forms hold takes a generated form for the
// feature; one they do not hold shows the attribute record view instead, no form taken.
TEST_F(FormChoice, ARunTimeFormOrElseTheRecordViewShowsTheFeature) {
    namespace f = FORMMGR_MODULE;
    {
        // The run-time forms file is written and closed before OpenFormSchema is called, and the
        // handle ends with this block. Its one row, form 7 named Trees, is what separates the two
        // halves of the test: Trees is found there and Walls is not.
        const auto rt = platform::dao::Engine::instance().create(DBMGR_MODULE::DocDBPath + "RTFORMS.LFS");
        platform::dao::TableDef forms("Forms");
        forms.add_field("FormID", platform::dao::FieldType::Long).add_field("Name", platform::dao::FieldType::Text, 64);
        forms.add_field("Title", platform::dao::FieldType::Text, 64).add_field("Type", platform::dao::FieldType::Long);
        rt->tables().append(forms);
        rt->execute("INSERT INTO Forms (FormID, Name, Title, Type) VALUES (7, 'Trees', 'Tree Survey', 0)");
        rt->close();
    }
    f::OpenFormSchema();
    ASSERT_TRUE(f::SchemaOpen);
    // With the sink declining, a form can come from the recorded and class names alone.
    SinkSupplies(nullptr);
    // Collects the record views that are visible, since a loaded but hidden one shows the user
    // nothing. The pointers are good until the view is unloaded, so the list is gathered afresh at
    // each use.
    const auto views = [] {
        std::vector<forms::Form*> shown;
        forms::FormsCollection& loaded = forms::ThisModule().Forms();
        for (std::int16_t i = 0; i < loaded.Count(); ++i)
            if (loaded.Item(i).Name() == "frmAttribView" && loaded.Item(i).Visible()) shown.push_back(&loaded.Item(i));
        return shown;
    };

    const Late tree = Text(1000);
    std::int32_t area = Area(tree), id = Id(tree);
    forms_testing::ClassForm(kTextClass, "Trees");
    f::GetFormForFeature(area, id);
    // The cast yields null both for no form and for a form of another type, and the assertion then
    // stops the test before any member is read.
    auto* generated = dynamic_cast<frmRTFGEN*>(m::aForm);
    ASSERT_NE(generated, nullptr);
    EXPECT_TRUE(generated->loaded());
    EXPECT_FALSE(generated->Visible()) << "the caller shows it";
    EXPECT_EQ(generated->FormMode(), 0);
    EXPECT_EQ(generated->FormID(), 7);
    EXPECT_EQ(generated->Tag(), m::EnquiryTag(area, id));
    EXPECT_FALSE(f::RTForm) << "taken out of the run-time form slot";
    EXPECT_TRUE(views().empty());
    generated->Unload();

    // Both features are of the text class, so the Trees row has to go before Walls can be the name
    // found for the second one.
    FORMMGR_MODULE::FormsDB->execute("DELETE FROM PerClass");
    const Late wall = Text(2000);
    forms_testing::ClassForm(kTextClass, "Walls");
    f::GetFormForFeature(Area(wall), Id(wall));
    EXPECT_EQ(m::aForm, nullptr);
    ASSERT_EQ(views().size(), 1u);
    EXPECT_EQ(f::RTFormName, "Walls") << "the view shows the table named like the form";
    views().front()->Unload();
    f::CloseFormSchema();
}

// Every built-in enquiry kind makes a window of its own for each feature; the dimension kinds
// share the one dimension window; a refused tool window takes the chosen form away once.
TEST_F(FormChoice, BuiltInKindsMakeNewWindowsAndDimensionsShareOne) {
    // The recorded name, not the feature's geometry, picks the window: all six kinds are tried on
    // text features. The expected form name is the kind with "frm" before it, so "PolygonEnquiry"
    // gives "frmPolygonEnquiry".
    for (const char* kind :
         {"TextEnquiry", "SymbolEnquiry", "PolygonEnquiry", "CircleArcEnquiry", "PolylineEnquiry", "CompoundFeatureEnquiry"}) {
        SCOPED_TRACE(kind);
        FORMMGR_MODULE::FormsDB->execute("DELETE FROM PerClass");
        forms_testing::ClassForm(kTextClass, kind);
        // Both windows stay loaded while they are compared, so different pointers do mean two live
        // windows and not an address used again. TearDown unloads them by their tag.
        std::vector<forms::Form*> made;
        for (int i = 0; i < 2; ++i) {
            const Late text = Text(1000 + i * 1000);
            FORMMGR_MODULE::GetFormForFeature(Area(text), Id(text));
            ASSERT_NE(m::aForm, nullptr);
            EXPECT_EQ(m::aForm->Name(), std::string("frm") + kind);
            // A cast to a reference throws std::bad_cast when the form is no frmEnquiry, which
            // fails the test instead of reading a null pointer.
            EXPECT_EQ(dynamic_cast<frmEnquiry&>(*m::aForm).Kind, kind);
            made.push_back(m::aForm);
        }
        EXPECT_NE(made[0], made[1]) << "a new window for the second feature";
    }
    forms_testing::ClassForm(kDimensionClass, "Dimension");
    const Late first = Dimension(1000), second = Dimension(3000);
    FORMMGR_MODULE::GetFormForFeature(Area(first), Id(first));
    forms::Form* shared = m::aForm;
    FORMMGR_MODULE::GetFormForFeature(Area(second), Id(second));
    EXPECT_EQ(m::aForm, shared);
    // The shared window is the module's own instance of frmDimension, so code that reaches it
    // through instance() sees the same object.
    EXPECT_EQ(shared, &forms::ThisModule().instance<frmDimension>());

    // The text class still has the row of the last kind in the loop, CompoundFeatureEnquiry, so a
    // window would be chosen here if the flag were down. The call takes the form away and lowers
    // the flag again, so one refusal does not affect the next look-up.
    m::ToolFormRefused = true;
    const Late text = Text(9000);
    FORMMGR_MODULE::GetFormForFeature(Area(text), Id(text));
    EXPECT_EQ(m::aForm, nullptr);
    EXPECT_FALSE(m::ToolFormRefused);
    std::int32_t area = Area(text), id = Id(text);
    EXPECT_FALSE(m::FindEnquiry(area, id)) << "no form left tagged";
}

}  // namespace

namespace {

// Runs a statement with its values bound as p1, p2 and so on, in the order given. They are passed
// as parameters and not joined into the SQL, so names with quotes need no escaping. The order must
// follow the statement's column list: some PerLayer inserts below name FormName first, others
// LayerName.
void Row(const char* sql, std::initializer_list<const char*> values) {
    auto query = FORMMGR_MODULE::FormsDB->query(sql);
    int i = 0;
    for (const char* v : values) query->set_param("p" + std::to_string(++i), Variant::from_utf8(v));
    query->execute();
}

// The attribute table of a feature: its own form's, else its layer's; the area's name for the
// ArcView form; none for a form without a FormNames row or no form at all.
TEST_F(FormChoice, TheAttributeTableGoesByTheFeaturesFormOrItsLayers) {
    const Late onLayer = Text(1000), own = Text(2000), arcView = Text(3000), orphan = Text(4000), bare = Text(5000);
    // The layer's name is read back from the feature, so the PerLayer row written below is certain
    // to match it. With an empty feature object the look-up goes by the two ids.
    const std::string layer = FEATURES_MODULE::GetFeatureLayerName(Late(), Id(onLayer), Area(onLayer));
    Row("PARAMETERS [p1] Text, [p2] Text; INSERT INTO FormNames (FormName, TableName) VALUES ([p1], [p2])",
        {"Walls", "WallTable"});
    Row("PARAMETERS [p1] Text, [p2] Text; INSERT INTO FormNames (FormName, TableName) VALUES ([p1], [p2])",
        {"Trees", "TreeTable"});
    forms_testing::FeatureForm(Area(own), Id(own), "Trees");
    forms_testing::FeatureForm(Area(arcView), Id(arcView), "ArcView");
    forms_testing::FeatureForm(Area(orphan), Id(orphan), "Orphan");
    // The orphan case shows that the feature's own form is final. Its name has no FormNames row,
    // and the answer is "" although the layer's form, Walls, would lead to WallTable. The feature
    // members are references to the locals above, which outlive the array.
    const struct {
        const char* what;
        const Late& feature;
        bool layerForm;
        std::string table;
    } cases[] = {
        {"no form anywhere", bare, false, ""},
        {"its own form", own, true, "TreeTable"},
        {"its layer's form", onLayer, true, "WallTable"},
        {"the ArcView form", arcView, true, AREAS_MODULE::GetAreaName(Area(arcView))},
        {"a form without a row", orphan, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FORMMGR_MODULE::FormsDB->execute("DELETE FROM PerLayer");
        if (c.layerForm)
            Row("PARAMETERS [p1] Text, [p2] Text; INSERT INTO PerLayer (FormName, LayerName) VALUES ([p1], [p2])",
                {"Walls", layer.c_str()});
        EXPECT_EQ(FORMMGR_MODULE::GetAttribTableForFeature(Area(c.feature), Id(c.feature)), c.table);
    }
}

}  // namespace

namespace {

namespace dao = platform::dao;

// The value of OpMode in which the station and the camera are available; the cases with modes 0
// and 2 are refused.
constexpr std::int16_t kCapture = 3;

platform::ui::ScriptedPrompter& Prompter() { return platform::testing::scriptedPrompter(); }

// The number of rows of a table of the forms database, read by the sqlite3 program.
std::string Rows(const char* table) {
    // The count comes back as text, so it is compared with "1" and not 1. A separate program does
    // the reading, so it sees what has reached the database and not what this process holds.
    return docdb_testing::sqlite3_cli(FORMMGR_MODULE::FormsDB->name(), std::string("SELECT count(*) FROM ") + table);
}

// The names that take the interfaces and the record editors: a shapefile editor for "ArcView",
// the total station and the camera aimed at the feature in CAPTURE alone (the station not
// while the laser runs), each refusal told with its icon; no form for the interfaces, whatever
// the sink supplies.
TEST_F(FormChoice, TheInterfacesAndTheRecordEditorsGoByTheirNames) {
    forms::Form stationWindow("frmStationWindow", forms::ThisModule());
    // Loaded before its handle is taken, as the test extensions are registered with that handle.
    // The form stays alive through all cases and is unloaded at the end of the test.
    stationWindow.Load();
    // A failed assertion inside a helper leaves just the helper; this wrapper ends the test as
    // well, so the cases do not run without the extensions.
    ASSERT_NO_FATAL_FAILURE(host_testing::RegisterTestExtension({"TotalStation", "Photo"}, stationWindow.hWnd()));
    SinkForm sinkForm;
    struct Case {
        const char* what;
        const char* recorded;
        std::int16_t mode;
        bool laser;
        const char* message;  // null: none
        int icon;
        const char* aimed;  // the extension aimed at the feature; null: none
        const char* form;
    };
    const Case cases[] = {
        {"a shapefile feature's editor", "ArcView", 0, false, nullptr, 0, nullptr, "frmArcView2"},
        {"the station outside CAPTURE", "StationEnquiry", 0, false,
         "The Total Station Interface is only available in OrbelGIS Capture.", 16, nullptr, "none"},
        {"the station while the laser runs", "StationEnquiry", kCapture, true,
         "You cannot use the Station interface while the Laser interface is running.", 64, nullptr, "none"},
        {"the station in CAPTURE", "StationEnquiry", kCapture, false, nullptr, 0, "TotalStation", "none"},
        {"the camera outside CAPTURE", "Camera Image", 2, false,
         "The Camera interface is only available in OrbelGIS Capture.", 16, nullptr, "none"},
        {"the camera in CAPTURE", "Camera Image", kCapture, false, nullptr, 0, "Photo", "none"},
    };
    double x = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Late feature = Text(x += 1000);
        std::int32_t area = Area(feature), id = Id(feature);
        forms_testing::FeatureForm(area, id, c.recorded);
        SinkSupplies(&sinkForm);
        m::OpMode = c.mode;
        if (c.laser) host_testing::LoadFake("Laser");
        // The prompter keeps its boxes from case to case, so the number shown is measured from
        // here. This also proves that a case without a message showed no box.
        const std::size_t shown = Prompter().boxes().size();
        if (c.message) Prompter().expect(1, c.message);
        FORMMGR_MODULE::GetFormForFeature(area, id);
        EXPECT_EQ(Prompter().pending(), 0u);
        ASSERT_EQ(Prompter().boxes().size(), shown + (c.message ? 1 : 0));
        if (c.message) {
            // The mask keeps the icon part of the box's style, so the buttons in the lowest four
            // bits do not disturb the comparison.
            EXPECT_EQ(Prompter().boxes().back().style() & 0xF0u, static_cast<unsigned>(c.icon));
        }
        EXPECT_EQ(NameOf(m::aForm), c.form);
        for (const char* extension : {"TotalStation", "Photo"}) {
            // The null test comes first, because building a std::string from a null pointer is
            // undefined. Both extensions are checked in each case, so aiming one must leave the
            // other alone.
            const bool aimed = c.aimed && std::string(c.aimed) == extension;
            const std::string calls = host_testing::TestExtensionCalls(extension);
            EXPECT_EQ(calls.find("SetTargetFeature " + std::to_string(area) + "|" + std::to_string(id)) !=
                          std::string::npos,
                      aimed)
                << extension << ": " << calls;
            // Unloaded only if the case loaded it, so the next case again starts without a running
            // extension.
            if (ShellExtensionManager().isLoaded(extension)) ShellExtensionManager().Unload(extension);
        }
        host_testing::UnloadAll({"Laser"});
        if (m::aForm) {
            EXPECT_TRUE(m::aForm->loaded());
            EXPECT_EQ(m::aForm->Tag(), m::EnquiryTag(area, id));
            m::ClosingDown = true;
            m::aForm->Unload();
            m::ClosingDown = false;
        }
    }
    // FormChoice's TearDown does not touch OpMode, so it is put back here, before the layer's form
    // is tried outside CAPTURE.
    m::OpMode = 0;
    host_testing::SetSinkHook({});
    host_testing::UnloadAll({"TotalStation", "Photo"});

    // A layer's form is the PerLayer row with blanks where its name has underscores, and a
    // built-in kind it names wins over the sink's form.
    Row("PARAMETERS [p1] Text, [p2] Text; INSERT INTO PerLayer (LayerName, FormName) VALUES ([p1], [p2])",
        {"Road Names", "PolygonEnquiry"});
    // A new text goes on the current layer, so the layer is switched just around making it and
    // then restored. The layer Road_Names has to find the row "Road Names", whose PolygonEnquiry
    // then beats the sink's form.
    const std::int32_t current = LAYERS_MODULE::CurrentLayerID;
    LAYERS_MODULE::CurrentLayerID = LAYERS_MODULE::GetOrCreateLayer("Road_Names");
    const Late road = Text(x += 1000);
    LAYERS_MODULE::CurrentLayerID = current;
    SinkSupplies(&sinkForm);
    FORMMGR_MODULE::GetFormForFeature(Area(road), Id(road));
    EXPECT_EQ(NameOf(m::aForm), "frmPolygonEnquiry");
    host_testing::SetSinkHook({});
    stationWindow.Unload();
}

// A new feature's recorded form is one row and one entry of its own, which the undo manager
// takes back; an existing row changes its form alone.
TEST_F(FormChoice, ARecordedFormIsOneRowThatUndoTakesBack) {
    // Closed and opened again the way a document opens it, so that the look-up tables are open
    // along with the database.
    FORMMGR_MODULE::CloseFormsDatabase();
    FORMMGR_MODULE::InitFormsDatabase();
    const Late undo(document.get("Undo"));
    const Late first = Text(1000), second = Text(2000);
    const std::int32_t area = Area(first), id = Id(first);
    // An empty entry with the tag -6 serves as a landmark. The recording must put an entry of its
    // own, tagged -28, on top of it; if it joined the landmark, the undo below would not bring -6
    // back to the top.
    undo.call("Begin", {Variant(std::int32_t{-6})});
    undo.call("End");
    FORMMGR_MODULE::SetFormNameForFeature({}, area, id, "Trees");
    EXPECT_EQ(Rows("PerFeature"), "1");
    EXPECT_EQ(vb::CLng(undo.get("Tag")), -28);
    EXPECT_EQ(FORMMGR_MODULE::GetFormNameForFeature(area, id), "Trees");
    undo.call("Undo");
    EXPECT_EQ(Rows("PerFeature"), "0");
    EXPECT_EQ(vb::CLng(undo.get("Tag")), -6) << "one entry taken back, the one before left";

    // Through the feature object: its ids stand for the arguments.
    FORMMGR_MODULE::SetFormNameForFeature(second, 0, 0, "Trees");
    // The second recording for the same feature must change the row of the first. An added row
    // would make the query below return two lines instead of the single one ending in ":Walls".
    FORMMGR_MODULE::SetFormNameForFeature(second, 0, 0, "Walls");
    EXPECT_EQ(docdb_testing::sqlite3_cli(FORMMGR_MODULE::FormsDB->name(),
                                         "SELECT AreaID || ':' || FeatureID || ':' || FormName FROM PerFeature"),
              std::to_string(Area(second)) + ":" + std::to_string(Id(second)) + ":Walls");
}

// The document's databases open the look-up tables with the forms database, exclusive and
// read-only when they are read-only: the look-ups read, a recorded form is refused and
// nothing is written; closing forgets them all.
TEST_F(FormChoice, TheLookUpTablesOpenWithTheDocumentsDatabasesAndTheirReadOnlyState) {
    Row("PARAMETERS [p1] Text, [p2] Text; INSERT INTO FormNames (FormName, TableName) VALUES ([p1], [p2])",
        {"Trees", "TreeTable"});
    const Late feature = Text(1000);
    // The writable round comes first and deletes the row it recorded, so the read-only round,
    // which cannot delete, can expect a count of 0.
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        FORMMGR_MODULE::CloseFormsDatabase();
        EXPECT_FALSE(FORMMGR_MODULE::FormsDB);
        // Set between closing and opening, because the state is taken over when the database is
        // opened; changing it on an open database would not test that.
        DBMGR_MODULE::DocDBReadOnly = readOnly;
        FORMMGR_MODULE::InitFormsDatabase();
        EXPECT_EQ(FORMMGR_MODULE::FormsDBPath, DBMGR_MODULE::DocDBPath + "FORMS.MDB");
        ASSERT_TRUE(FORMMGR_MODULE::FormsDB);
        EXPECT_EQ(FORMMGR_MODULE::FormsDB->read_only(), readOnly);
        for (const auto* table : {&FORMMGR_MODULE::PerClassTable, &FORMMGR_MODULE::PerLayerTable,
                                  &FORMMGR_MODULE::PerFeatureTable, &FORMMGR_MODULE::FormNamesTable})
            EXPECT_TRUE(*table);
        EXPECT_EQ(FORMMGR_MODULE::GetTableForForm("Trees"), "TreeTable");
        EXPECT_EQ(FORMMGR_MODULE::GetFormForTable("TreeTable"), "Trees");
        // A second open is the probe for exclusive use. raisedError gives 0 when the body raises
        // nothing, so the writable round expects 0 and the read-only round any error number.
        const int held = vanilla_testing::raisedError(
            [] { dao::Engine::instance().open(FORMMGR_MODULE::FormsDBPath, {.read_only = true}); });
        EXPECT_EQ(held != 0, readOnly) << "held for this program alone while read-only";
        const int refused = vanilla_testing::raisedError(
            [&] { FORMMGR_MODULE::SetFormNameForFeature(feature, 0, 0, "Trees"); });
        EXPECT_EQ(refused, readOnly ? dao::err::ReadOnly : 0);
        EXPECT_EQ(Rows("PerFeature"), readOnly ? "0" : "1");
        if (!readOnly) FORMMGR_MODULE::FormsDB->execute("DELETE FROM PerFeature");
    }
    FORMMGR_MODULE::CloseFormsDatabase();
    for (const auto* table : {&FORMMGR_MODULE::PerClassTable, &FORMMGR_MODULE::PerLayerTable,
                              &FORMMGR_MODULE::PerFeatureTable, &FORMMGR_MODULE::FormNamesTable})
        EXPECT_FALSE(*table);
    EXPECT_FALSE(FORMMGR_MODULE::FormsDB);
}

// Names holding quotes, wildcards and a statement's end are found exactly, as the value they
// are, and change nothing; a layer's underscores read as blanks.
TEST_F(FormChoice, NamesHoldingQuotesAndWildcardsAreFoundExactly) {
    // Each odd name would go wrong in its own way if it were joined into a statement or taken as a
    // pattern: a quote would end the text early, and "50%" or "A*" could match other names.
    // "plain" is the ordinary one that a pattern such as "p%" would reach.
    const char* names[] = {"O'Brien", "Say \"hi\"", "50%", "A*", "x;-- DROP TABLE FormNames", "plain"};
    for (const char* name : names) {
        // The table's name differs from the form's by its "T " prefix, so a look-up that returned
        // the wrong column would be noticed.
        const std::string table = std::string("T ") + name;
        Row("PARAMETERS [p1] Text, [p2] Text; INSERT INTO FormNames (FormName, TableName) VALUES ([p1], [p2])",
            {name, table.c_str()});
        Row("PARAMETERS [p1] Text, [p2] Text; INSERT INTO PerLayer (LayerName, FormName) VALUES ([p1], [p2])",
            {name, name});
    }
    Row("PARAMETERS [p1] Text, [p2] Text; INSERT INTO PerLayer (LayerName, FormName) VALUES ([p1], [p2])",
        {"Road Names", "Roads"});
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FORMMGR_MODULE::GetTableForForm(name), std::string("T ") + name);
        EXPECT_EQ(FORMMGR_MODULE::GetFormForTable(std::string("T ") + name), name);
        EXPECT_EQ(FORMMGR_MODULE::GetFormNameForLayer(name), name);
    }
    // An empty form means that no row was found. "%" and "*" would match every row as patterns and
    // "p%" would match "plain", so "" shows that they are compared as they are. The name already
    // written with a blank finds the same row as the one with an underscore.
    const struct {
        const char* layer;
        const char* form;
    } layers[] = {{"Road_Names", "Roads"}, {"Road Names", "Roads"}, {"%", ""}, {"*", ""}, {"p%", ""}, {"'", ""}};
    for (const auto& l : layers) EXPECT_EQ(FORMMGR_MODULE::GetFormNameForLayer(l.layer), l.form) << l.layer;
    // Six names were written, and PerLayer has one more row for "Road Names". The unchanged counts
    // also show that the name holding a DROP TABLE text was never run as a statement.
    EXPECT_EQ(Rows("FormNames"), "6");
    EXPECT_EQ(Rows("PerLayer"), "7");
}

// The table of a feature's existing record: its own form's, else its layer's; none when the
// mapping names a table without the feature's record, or there is no mapping.
TEST_F(FormChoice, TheRecordTableIsOnlyATableThatHoldsTheRecord) {
    const std::shared_ptr<dao::Database> attribs = forms_testing::MakeAttribsDatabase();
    // A destructor does the clearing so that it also happens when a failed assertion returns
    // early. The tables and the current record are let go before the database they belong to.
    // Being declared after attribs, it runs while that pointer still holds the database.
    struct Closing {
        ~Closing() {
            ATTRMGR_MODULE::ForgetAttribTables();
            ATTRMGR_MODULE::amAttrTbl.reset();
            ATTRMGR_MODULE::AttribsDB.reset();
        }
    } closing;
    const Late own = Text(1000), onLayer = Text(2000), noRecord = Text(3000), bare = Text(4000);
    const std::string layer = FEATURES_MODULE::GetFeatureLayerName(Late(), Id(onLayer), Area(onLayer));
    Row("PARAMETERS [p1] Text, [p2] Text; INSERT INTO FormNames (FormName, TableName) VALUES ([p1], [p2])",
        {"Tree Form", "Trees"});
    Row("PARAMETERS [p1] Text, [p2] Text; INSERT INTO FormNames (FormName, TableName) VALUES ([p1], [p2])",
        {"Wall Form", "Walls"});
    forms_testing::FeatureForm(Area(own), Id(own), "Tree Form");
    forms_testing::FeatureForm(Area(noRecord), Id(noRecord), "Tree Form");
    // The first two features get a row in Trees; noRecord has a form but no row, and bare has
    // neither. Walls stays empty until the last part of the test.
    for (const Late* f : {&own, &onLayer}) {
        auto query = attribs->query(
            "PARAMETERS [pA] Long, [pF] Long; INSERT INTO Trees (AreaID, FeatureID) VALUES ([pA], [pF])");
        query->set_param("pA", Variant(Area(*f)));
        query->set_param("pF", Variant(Id(*f)));
        query->execute();
    }
    // In the third case the feature does have a record, but in Trees, while its layer's form leads
    // to Walls. The answer is "", so the look-up checks the mapped table alone and does not search
    // the others.
    const struct {
        const char* what;
        const Late& feature;
        const char* layerForm;  // null: no PerLayer row
        const char* table;
    } cases[] = {
        {"its own form's table", own, "Wall Form", "Trees"},
        {"its layer's form's table", onLayer, "Tree Form", "Trees"},
        {"a layer's table without its record", onLayer, "Wall Form", ""},
        {"its form's table without its record", noRecord, nullptr, ""},
        {"no mapping", bare, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FORMMGR_MODULE::FormsDB->execute("DELETE FROM PerLayer");
        if (c.layerForm)
            Row("PARAMETERS [p1] Text, [p2] Text; INSERT INTO PerLayer (FormName, LayerName) VALUES ([p1], [p2])",
                {c.layerForm, layer.c_str()});
        EXPECT_EQ(FORMMGR_MODULE::GetFeatureRecordTable({}, Area(c.feature), Id(c.feature)), c.table);
        EXPECT_EQ(FORMMGR_MODULE::GetFeatureRecordTable(c.feature, 0, 0), c.table) << "by the feature object";
    }
    // Two rows were inserted and ten look-ups made since. Unlike a seek that may create a record,
    // this look-up must leave the table as it was.
    EXPECT_EQ(attribs->open_recordset("Trees")->record_count(), 2) << "no record made";

    // A layer name holding quotes, a wildcard and a statement's end is matched as the value it
    // is: the pattern-like row beside it is not taken for it.
    const std::string odd = "Bob's \"50%\" *;--";
    const std::int32_t current = LAYERS_MODULE::CurrentLayerID;
    LAYERS_MODULE::CurrentLayerID = LAYERS_MODULE::GetOrCreateLayer(odd);
    const Late quoted = Text(5000);
    LAYERS_MODULE::CurrentLayerID = current;
    // Makes sure the layer kept its odd name unaltered, since otherwise the empty answer below
    // could come from a changed name.
    ASSERT_EQ(FEATURES_MODULE::GetFeatureLayerName(quoted, 0, 0), odd);
    auto query = attribs->query("PARAMETERS [pA] Long, [pF] Long; INSERT INTO Walls (AreaID, FeatureID) VALUES ([pA], [pF])");
    query->set_param("pA", Variant(Area(quoted)));
    query->set_param("pF", Variant(Id(quoted)));
    query->execute();
    FORMMGR_MODULE::FormsDB->execute("DELETE FROM PerLayer");
    Row("PARAMETERS [p1] Text, [p2] Text; INSERT INTO PerLayer (FormName, LayerName) VALUES ([p1], [p2])",
        {"Tree Form", "Bob%"});
    EXPECT_EQ(FORMMGR_MODULE::GetFeatureRecordTable(quoted, 0, 0), "");
    Row("PARAMETERS [p1] Text, [p2] Text; INSERT INTO PerLayer (FormName, LayerName) VALUES ([p1], [p2])",
        {"Wall Form", odd.c_str()});
    // The exact row leads to Walls, which holds the feature's record. The "Bob%" row is still
    // there and leads to Trees, which does not hold it, so this answer can have come by the exact
    // row alone.
    EXPECT_EQ(FORMMGR_MODULE::GetFeatureRecordTable(quoted, 0, 0), "Walls");
    EXPECT_EQ(Rows("PerLayer"), "2");
    EXPECT_EQ(Rows("FormNames"), "2");
}

// The forms' names, distinct and in order, into a list cleared first when asked; none told
// when asked.
TEST_F(FormChoice, TheFormNamesFillAListInOrder) {
    forms::Form window("frmNames", forms::ThisModule());
    auto& list = window.add<forms::ListBox>("lstForms");
    const auto Entries = [&] {
        std::string all;
        for (std::int16_t i = 0; i < list.ListCount(); ++i) all += (i ? "," : "") + list.List(i);
        return all;
    };
    // The flag decides whether an empty table is told: the call with true uses up this one
    // expected message, and the call with false leaves the list empty with no message scripted for
    // it.
    Prompter().expect(1, "No Attribute Forms Defined");
    FORMMGR_MODULE::LoadFormNameList(list, true);
    EXPECT_EQ(Prompter().pending(), 0u);
    FORMMGR_MODULE::LoadFormNameList(list, false);
    EXPECT_EQ(Entries(), "");
    // Four rows with Walls twice, so the list must show three names. FormNames may hold a form
    // more than once, and the list is made distinct when it is filled.
    for (const char* name : {"Walls", "Trees", "Walls", "Benches"})
        Row("PARAMETERS [p1] Text, [p2] Text; INSERT INTO FormNames (FormName, TableName) VALUES ([p1], [p2])",
            {name, "T"});
    list.AddItem("old");
    // This call keeps what the list holds: the names are sorted among themselves and added after
    // "old", not merged with it. The LoadFormNameList call that follows clears the list, so the
    // four entries become three and no name appears twice.
    FORMMGR_MODULE::LoadFormNames(list, false, true);
    EXPECT_EQ(Entries(), "old,Benches,Trees,Walls");
    FORMMGR_MODULE::LoadFormNameList(list, true);
    EXPECT_EQ(Entries(), "Benches,Trees,Walls");
}

}  // namespace
