// The feature enquiry on the real main window, engine and document: taps and double taps as
// mouse messages to the map control, the picker and the message boxes answered as a user
// answers them, the sinks and the laser as registered extension modules, the forms chosen
// from a real forms database.
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/app.h"
#include "platform/sys/clock.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "platform/vb/locale.h"
#include "platform/forms/hosted.h"
#include "platform/win/keystate.h"
#include "platform/win/loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/tests/forms_testing.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/editing/TVXFORM_MODULE.h"
#include "vanilla/editing/frmDimension.h"
#include "vanilla/editing/frmEnquiry.h"
#include "vanilla/editing/frmVerify.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/startup/GRIDREF_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace win = platform::win;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

constexpr std::int32_t kTextClass = 0x3E0000;
constexpr std::int32_t kDimensionClass = 0x290000;
constexpr const char* kTapFirst = "You must specify a feature with a tap before selecting the Enquiry function.";
constexpr const char* kLaserPositioning =
    "The specified dimension cannot be altered as it is part of the laser positioning process";
constexpr const char* kCaptureOnly = "The Laser interface is only available in OrbelGIS Capture.";

class Enquiry : public mainwin_testing::ToolbarWindowTest {
protected:
    void SetUp() override {
        ToolbarWindowTest::SetUp();
        Open(0);
        document = Late(m::MapDocument);
        view = W().View();
        pixel = ZoomedTapView();
        // Taps where the user taps, snapped to nothing.
        document.put("TapSnappingModes", Variant(std::int32_t{1}));
        forms_testing::MakeFormsDatabase();
        forms_testing::ClassForm(kTextClass, "TextEnquiry");
        forms_testing::ClassForm(kDimensionClass, "Dimension");
        host_testing::RegisterScriptedSinks({"GeomSink", "DocSink", "AttribSink"});
        forms::setModalShowHook([this](forms::Form& shown) {
            if (auto* box = dynamic_cast<frmMsgBox*>(&shown)) return vanilla_testing::answerMessageBoxByPrompter(*box);
            auto& picker = dynamic_cast<frmVerify&>(shown);
            std::vector<std::string> rows;
            const std::int32_t n = vb::CLng(picker.List().get("ListCount"));
            // A row is its icon's slot, a blank and its name.
            for (std::int32_t i = 0; i < n; ++i) {
                const std::string row = vb::CStr(picker.List().get("List", {Variant(i)}));
                rows.push_back(row.substr(row.find(' ') + 1));
            }
            picks.push_back(rows);
            picker.List().put("ListIndex", Variant(std::int16_t{0}));
            picker.cmdOK_Click();
        });
    }
    void TearDown() override {
        platform::sys::useManualClock(false);
        forms::setModalShowHook({});
        host_testing::SetSinkHook({});
        CloseForms();
        frmVerify& picker = forms::ThisModule().instance<frmVerify>();
        if (picker.loaded()) picker.Unload();
        host_testing::UnloadAll({"GeomSink", "DocSink", "AttribSink", "Laser", "TotalStation"});
        FORMMGR_MODULE::FormsDB.reset();
        FORMMGR_MODULE::CurrentFeature = {};
        ATTRMGR_MODULE::AttribsDB.reset();
        m::TargetDimension = {};
        document = {};
        view = {};
        ToolbarWindowTest::TearDown();
    }
    // The enquiry forms and the dimension form unloaded, as at the program's end.
    static void CloseForms() {
        forms::FormsCollection& loaded = forms::ThisModule().Forms();
        m::ClosingDown = true;
        for (std::int16_t i = loaded.Count() - 1; i >= 0; --i) {
            forms::Form& form = loaded.Item(i);
            if (form.Name() == "frmDimension" || (form.Name().starts_with("frm") && form.Name().ends_with("Enquiry")))
                form.Unload();
        }
        m::ClosingDown = false;
    }
    static platform::ui::ScriptedPrompter& Prompter() { return platform::testing::scriptedPrompter(); }
    static std::int32_t Id(const Late& feature) { return vb::CLng(feature.get("ID")); }
    static std::int32_t Area(const Late& feature) { return vb::CLng(feature.get("AreaID")); }
    // A layer of that name whose Enquirable flag is as given.
    static std::int32_t Layer(const std::string& name, const Variant& enquirable) {
        const std::int32_t id = LAYERS_MODULE::GetOrCreateLayer(name);
        dao::Recordset& layers = DBMGR_MODULE::Opened(DBMGR_MODULE::LayersTable);
        layers.set_index("LayerIDIDX");
        EXPECT_TRUE(layers.seek("=", Variant(id)));
        layers.edit();
        layers["Enquirable"].set_value(enquirable);
        layers.update();
        EXPECT_TRUE(layers.seek("=", Variant(id)));
        EXPECT_EQ(layers["Enquirable"].value().vt, enquirable.vt) << name;
        return id;
    }
    // A text at the point on the layer (the current one when 0), added as the user adds one.
    Late Text(double x, double y, std::int32_t layer = 0) {
        const std::int32_t current = LAYERS_MODULE::CurrentLayerID;
        if (layer != 0) LAYERS_MODULE::CurrentLayerID = layer;
        const Variant made = document.call("NewFeature", {Variant(kTextClass)});
        const Late feature = ENGINECALL::ObjectOf(made);
        feature.call("MoveTo", {Variant(x), Variant(y)});
        feature.put("Text", Variant::from_utf8("A"));
        document.call("AddFeature", {made});
        LAYERS_MODULE::CurrentLayerID = current;
        return feature;
    }
    // A dimension between the two points, made from taps as the user makes one.
    Late Dimension(double x1, double y1, double x2, double y2) {
        document.call("TapsClear");
        document.call("TapAt", {Variant(x1), Variant(y1), Variant(0.0)});
        document.call("TapAt", {Variant(x2), Variant(y2), Variant(0.0)});
        Late made = ENGINECALL::ObjectOf(document.call("CreateDimension", {Variant(std::int32_t{0})}));
        document.call("TapsClear");
        return made;
    }
    // Clicks (1) or a double click (2) at the map point, a little up and right of it, where a
    // text is hit; the control decides once the double-click time is past.
    void Click(double x, double y, int clicks) {
        platform::sys::useManualClock(true);
        mainwin_testing::ClickMapAt(W(), x + 2 * pixel, y + 2 * pixel, clicks);
        platform::sys::useManualClock(false);
    }
    void Run(const std::string& tag) {
        std::string given = tag;
        std::int16_t down = 0;
        W().RunToolbarCommand(given, down);
    }
    // The enquiry form open for the feature; null when none.
    static forms::Form* FormOf(const Late& feature) {
        return m::FindEnquiry(Area(feature), Id(feature)) ? m::aForm : nullptr;
    }
    static int OpenEnquiries() {
        int count = 0;
        forms::FormsCollection& loaded = forms::ThisModule().Forms();
        for (std::int16_t i = 0; i < loaded.Count(); ++i) count += loaded.Item(i).Tag().starts_with("Enq0x");
        return count;
    }
    // The sinks' Fire calls of the event since the last look.
    static std::vector<std::string> Fired(const std::string& event) {
        std::vector<std::string> lines;
        const std::string log = host_testing::SinkLog();
        for (std::size_t at = 0, end; at < log.size(); at = end + 1) {
            end = log.find('\n', at);
            if (end == std::string::npos) end = log.size();
            const std::string line = log.substr(at, end - at);
            if (line.find("Fire " + event) != std::string::npos) lines.push_back(line);
        }
        return lines;
    }
    // The laser's bilateration row naming the dimension, in an attribute database of its own.
    static void LaserBilat(const Late& dimension) {
        const auto db = dao::Engine::instance().create(DBMGR_MODULE::DocDBPath + "ATTRIBS.MDB");
        dao::TableDef bilat("LaserBilat");
        for (const char* field : {"Dim1AID", "Dim1FID", "Dim2AID", "Dim2FID"}) bilat.add_field(field, dao::FieldType::Long);
        db->tables().append(bilat);
        db->execute("INSERT INTO LaserBilat (Dim1AID, Dim1FID, Dim2AID, Dim2FID) VALUES (0, 0, " +
                    std::to_string(Area(dimension)) + ", " + std::to_string(Id(dimension)) + ")");
        ATTRMGR_MODULE::AttribsDB = db;
    }

    Late document, view;
    double pixel = 0;
    std::vector<std::vector<std::string>> picks;
};

// What a user sees of the enquiry, as a table of situations: the messages shown, the pickers
// offered (their rows), the enquiry forms open afterwards and what the case checks of them.
TEST_F(Enquiry, TapsAndDoubleTapsEnquireAsTheUserExpects) {
    // Places on the view in pixels from its middle.
    const auto X = [&](int dx) { return 5000 + dx * pixel; };
    const auto Y = [&](int dy) { return 5000 + dy * pixel; };
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> messages;
        std::vector<std::vector<std::string>> picks;
        int forms;
        std::function<void()> check;
    };
    Late first, second;
    const std::vector<Case> cases = {
        {"no taps: the message, and the tap status still refreshed",
         [&] {
             W().TapCountPanel().setCaption("");
             Run("TAPSENQUIRY");
         },
         {kTapFirst},
         {},
         0,
         [&] { EXPECT_EQ(W().TapCountPanel().Caption(), "Taps: 0"); }},
        {"three taps: oldest first, a picker each, the taps kept",
         [&] {
             for (int i = 1; i <= 3; ++i) {
                 const std::int32_t layer = Layer("T" + std::to_string(i), Variant(true));
                 Text(X(40 * i - 80), Y(-120), layer);
                 Text(X(40 * i - 80), Y(-120), layer);
             }
             for (int i : {1, 2, 3}) Click(X(40 * i - 80), Y(-120), 1);
             ASSERT_EQ(vb::CLng(document.get("TapCount")), 3);
             Run("TAPSENQUIRY");
         },
         {},
         {{"T1", "T1"}, {"T2", "T2"}, {"T3", "T3"}},
         3,
         [&] { EXPECT_EQ(vb::CLng(document.get("TapCount")), 3); }},
        {"only non-enquirable layers there: nothing at all, not even a picker",
         [&] {
             const std::int32_t hidden = Layer("Hidden", Variant(false));
             Text(X(-120), Y(40), hidden);
             Text(X(-120), Y(40), hidden);
             Click(X(-120), Y(40), 2);
         },
         {},
         {},
         0,
         {}},
        {"a non-enquirable feature is never offered; one whose layer has no row is",
         [&] {
             Text(X(-120), Y(80), Layer("Hidden", Variant(false)));
             first = Text(X(-120), Y(80), 99999);
             Click(X(-120), Y(80), 2);
         },
         {},
         {},
         1,
         [&] { EXPECT_NE(FormOf(first), nullptr); }},
        {"the geometry sink drops a feature from the list it is handed",
         [&] {
             const std::int32_t layer = Layer("Sunk", Variant(true));
             first = Text(X(120), Y(40), layer);
             second = Text(X(120), Y(40), layer);
             host_testing::SetSinkHook([&](std::string_view sink, std::string_view event, com::VARIANT* values[5]) {
                 if (sink != "GeomSink" || event != "VerifyEnquiryAt") return;
                 ENGINECALL::ObjectOf(*values[0]).call("Remove", {Variant(Area(first)), Variant(Id(first))});
             });
             Click(X(120), Y(40), 2);
             host_testing::SetSinkHook({});
         },
         {},
         {},
         1,
         [&] {
             EXPECT_EQ(FormOf(first), nullptr);
             EXPECT_NE(FormOf(second), nullptr);
         }},
        {"an open form is found again: told Refresh, shown, the document sink told of it alone",
         [&] {
             first = Text(X(120), Y(100));
             Click(X(120), Y(100), 2);
             EXPECT_TRUE(Fired("ShowFeatureEnquiry").empty()) << "a new form is no reuse";
             forms::Form* form = FormOf(first);
             ASSERT_NE(form, nullptr);
             form->Hide();
             Click(X(120), Y(100), 2);
             const std::vector<std::string> fired = Fired("ShowFeatureEnquiry");
             ASSERT_EQ(fired.size(), 1u);
             EXPECT_EQ(fired[0], "DocSink Fire ShowFeatureEnquiry " + std::to_string(Area(first)) + " " +
                                     std::to_string(Id(first)));
         },
         {},
         {},
         1,
         [&] {
             auto* form = dynamic_cast<frmEnquiry*>(FormOf(first));
             ASSERT_NE(form, nullptr);
             EXPECT_EQ(form->Kind, "TextEnquiry");
             EXPECT_EQ(form->LastSignal, "REFRESH");
             EXPECT_TRUE(form->Visible());
             EXPECT_EQ(form->owner(), &W()) << "above the main window";
             EXPECT_EQ(forms::Screen().ActiveForm(), form) << "with the focus";
         }},
        {"a dimension gets the dimension form with Target, and again Target when it is open",
         [&] {
             first = Dimension(X(-150), Y(-70), X(-50), Y(-70));
             Click(X(-100), Y(-72), 2);
             frmDimension& form = forms::ThisModule().instance<frmDimension>();
             ASSERT_TRUE(form.Visible());
             ASSERT_TRUE(form.Dimension);
             EXPECT_EQ(Id(form.Dimension), Id(first));
             form.Dimension = {};
             Click(X(-100), Y(-72), 2);
         },
         {},
         {},
         1,
         [&] {
             frmDimension& form = forms::ThisModule().instance<frmDimension>();
             EXPECT_EQ(FormOf(first), &form);
             ASSERT_TRUE(form.Dimension) << "Target again";
             EXPECT_EQ(Id(form.Dimension), Id(first));
             EXPECT_FALSE(m::TargetDimension) << "the form's once it has read it";
             EXPECT_FALSE(FORMMGR_MODULE::CurrentFeature);
         }},
        {"a dimension of the laser positioning is refused before any form",
         [&] {
             first = Dimension(X(-150), Y(-30), X(-50), Y(-30));
             LaserBilat(first);
             Click(X(-100), Y(-32), 2);
         },
         {kLaserPositioning},
         {},
         0,
         [&] { EXPECT_FALSE(forms::ThisModule().instance<frmDimension>().loaded()); }},
        {"the laser's layer outside CAPTURE: the message, however enquirable",
         [&] {
             Text(X(0), Y(0), Layer("Lasers", Variant(true)));
             Click(X(0), Y(0), 2);
         },
         {kCaptureOnly},
         {},
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        picks.clear();
        for (const std::string& message : c.messages) Prompter().expect(1, message);
        const std::size_t boxes = Prompter().boxes().size();
        host_testing::SinkLog();
        c.act();
        EXPECT_EQ(Prompter().pending(), 0u);
        EXPECT_EQ(Prompter().boxes().size(), boxes + c.messages.size());
        EXPECT_EQ(picks, c.picks);
        EXPECT_EQ(OpenEnquiries(), c.forms);
        if (c.check) c.check();
        // Each case starts without forms, taps or laser positioning.
        CloseForms();
        document.call("TapsClear");
        ATTRMGR_MODULE::AttribsDB.reset();
    }
}

// A double tap on a text opens the window of its kind as the user sees it, sized to its text.
TEST_F(Enquiry, TheTextEnquiryWindowLooksAsItsGolden) {
    const Late text = Text(5000, 5000, Layer("Streets", Variant(true)));
    text.put("Timestamp", Variant::from_date(43894.5451041667));
    Click(5000, 5000, 2);
    forms::Form* form = FormOf(text);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->Visible());
    EXPECT_EQ(form->Name(), "frmTextEnquiry");
    form->Move(0, 0);
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(form->widget()), "text_enquiry"));
}

// In CAPTURE a feature on "Lasers" asked for by its ids (as the application object asks) goes
// to the laser extension, even on a layer that is not enquirable; the extension is refused while the total station runs or without an interface
// type, each with its message.
TEST_F(Enquiry, TheLasersLayerOpensTheLaserInterfaceInCapture) {
    forms::Form laserWindow("frmLaserWindow", forms::ThisModule());
    laserWindow.Load();
    ASSERT_NO_FATAL_FAILURE(host_testing::RegisterTestExtension({"Laser"}, laserWindow.hWnd()));
    m::OpMode = 3;
    const Late laser = Text(5000, 5000, Layer("Lasers", Variant(false)));
    const std::string ids = std::to_string(Area(laser)) + "|" + std::to_string(Id(laser));
    const struct Case {
        const char* what;
        const char* interfaceType;  // null: none configured
        bool stationRunning;
        const char* message;  // null: none
        std::string calls;    // the laser's, as far as they concern the feature
    } cases[] = {
        {"the total station is running", "2", true,
         "You cannot use the laser form while the Total Station interface is being used.", ""},
        {"no interface type", nullptr, false, "No Interface type defined for Laser", ""},
        {"aimed at the feature with its type", "2", false, nullptr, "SetTargetFeature " + ids + ";LaserType 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        INIFILE_MODULE::SetINIFileString("Laser", "InterfaceType", c.interfaceType ? c.interfaceType : "-1");
        if (c.stationRunning) host_testing::LoadFake("TotalStation");
        if (c.message) Prompter().expect(1, c.message);
        std::int32_t area = Area(laser), id = Id(laser);
        TVXFORM_MODULE::ShowFeatureEnquiry(area, id, view);
        EXPECT_EQ(Prompter().pending(), 0u);
        std::string calls;
        if (ShellExtensionManager().isLoaded("Laser"))
            for (const std::string& call : {std::string("SetTargetFeature"), std::string("LaserType")}) {
                const std::string all = host_testing::TestExtensionCalls("Laser");
                const std::size_t at = all.find(call);
                if (at == std::string::npos) continue;
                calls += (calls.empty() ? "" : ";") + all.substr(at, all.find(';', at) - at);
            }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(OpenEnquiries(), 0);
        host_testing::UnloadAll({"TotalStation"});
    }
    // Its window is given back as the tool window it became.
    ShellExtensionManager().Unload("Laser");
    host_testing::UnloadAll({"Laser"});
    laserWindow.Unload();
}

// The read-out of a position 123 km 456.78 m east and 987 km 654.32 m north in both styles,
// byte for byte, with the user's decimal separator a comma.
TEST_F(Enquiry, TheCoordinateReadOutIsTheSameWhateverTheDecimalSeparator) {
    const vb::Locale before = vb::userLocale();
    vb::Locale comma = before;
    comma.decimalSeparator = ",";
    comma.thousandSeparator = ".";
    vb::setUserLocale(comma);
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.utf8");
    const std::int16_t grid = GRIDREF_MODULE::UseGridReferences;
    const struct Case {
        std::int16_t useGrid;
        bool longForm;
        const char* text;
    } cases[] = {
        {1, true, "(E: 123456.8   N: 987654.3)   "},
        {1, false, "123456.8:987654.3"},
        {0, false, "123456.8:987654.3"},
        {2, true, "(QB2387 E: 456.8  N: 654.3)   "},
        {2, false, "456.8:654.3"},
        {3, false, "456.8:654.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.useGrid) + (c.longForm ? " long" : " short"));
        GRIDREF_MODULE::UseGridReferences = c.useGrid;
        double x = 123456780, y = 987654320;
        bool longForm = c.longForm;
        EXPECT_EQ(TVXFORM_MODULE::FormatCoordinates(x, y, longForm), c.text);
    }
    // Whole metres keep their decimal; a position west of the origin counts from its square's
    // western edge.
    GRIDREF_MODULE::UseGridReferences = 2;
    double x = -250000, y = 3000000;
    bool shortForm = false;
    EXPECT_EQ(TVXFORM_MODULE::FormatCoordinates(x, y, shortForm), "750.0:0.0");
    GRIDREF_MODULE::UseGridReferences = grid;
    std::setlocale(LC_NUMERIC, numeric.c_str());
    vb::setUserLocale(before);
}

}  // namespace
