// The verify picker on the real main window, engine, view and document with compound objects
// in its TREVAST.MDB: which picks decide without the window, the tree's row texts, the red
// flash of a tried row on the manual clock, the mode boxes, OK and Cancel; the verify
// selection's range; the active dimension's marking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QTimer>

#include "platform/com/loader.h"
#include "platform/dao/dao.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/sys/clock.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/window/messages.h"
#include "platform/window/stdcontrols.h"
#include "platform/window/window.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/editing/VERIFY_MODULE.h"
#include "vanilla/editing/frmVerify.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace win = platform::win;
namespace m = TREVAST_MODULE;
namespace v = VERIFY_MODULE;
using com::Late;
using com::Variant;

// The range runs from the smaller bound to the larger whichever comes first; entries outside
// it fail as a subscript does, and a new range loses the old entries.
TEST(VerifySelection, RangeFromTheSmallerBoundAndSubscriptErrorOutsideIt) {
    v::ReDimVerifyID(3, 1);
    for (std::int16_t i = 1; i <= 3; ++i) {
        v::SetVerifyAreaID(i, 10 + i);
        v::SetVerifyID(i, 20 + i);
    }
    EXPECT_EQ(v::VerifyAreaID(1), 11);
    EXPECT_EQ(v::VerifyID(3), 23);
    for (const std::int16_t outside : {std::int16_t{0}, std::int16_t{4}}) {
        try {
            v::VerifyID(outside);
            ADD_FAILURE() << "index " << outside << " read";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number(), vb::err::Subscript);
        }
        EXPECT_THROW(v::SetVerifyAreaID(outside, 1), vb::VbError);
    }
    v::ReDimVerifyID(0, 0);
    EXPECT_EQ(v::VerifyAreaID(0), 0);
    EXPECT_THROW(v::VerifyID(1), vb::VbError);
    v::SetVerifyNum(1);
    EXPECT_EQ(v::VerifyNum(), 1);
}

constexpr std::int32_t kVerifySymbolClass = 0xB0000, kVerifyPolylineClass = 0xA0000, kVerifyTextClass = 0x3E0000;

class VerifyPicker : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(mainwin_testing::RegisterServerModule(FORMWIDGETS_MODULE_FILE));
        OpenWindowDocument();
        document = Late(m::MapDocument);
        document.call("ClearUpdateRegion");
        document.call("AddToUpdateRegion", {Variant(-1E11), Variant(-1E11), Variant(2E11), Variant(2E11)});
        // An area of their own, its records made by the window's area report.
        const Late made(document.call("NewAreaIn", {Variant::from_utf8("North"), Variant(std::int32_t{0}),
                                                    Variant(std::int32_t{65535})}));
        ASSERT_TRUE(made);
        area = vb::CLng(made.get("AreaID"));
        FormsDatabase();
        view = window_->View();
    }
    void TearDown() override {
        forms::setModalShowHook(std::move(previousHook));
        frmVerify& picker = forms::ThisModule().instance<frmVerify>();
        if (picker.loaded()) picker.Unload();
        platform::sys::useManualClock(false);
        FORMMGR_MODULE::FormsDB.reset();
        document = {};
        view = {};
        MainWindowTest::TearDown();
    }
    // A forms database whose PerFeature rows name the features' forms, open as the document's.
    void FormsDatabase() {
        const auto db = dao::Engine::instance().create(DBMGR_MODULE::DocDBPath + "FORMS.MDB");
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
    void NameForm(std::int32_t id, const std::string& form) {
        FORMMGR_MODULE::FormsDB->execute("INSERT INTO PerFeature (AreaID, FeatureID, FormName) VALUES (" +
                                         std::to_string(area) + ", " + std::to_string(id) + ", '" + form + "')");
    }
    // A feature of the class through two points (a symbol and a text at the first), added as
    // the user adds one, its form named when one is given.
    Late Feature(std::int32_t classID, double x, double y, const std::string& form = {}) {
        const Variant made = document.call("NewFeature", {Variant(classID)});
        const Late feature = ENGINECALL::ObjectOf(made);
        if (classID == kVerifyTextClass) {
            feature.call("MoveTo", {Variant(x), Variant(y)});
            feature.put("Text", Variant::from_utf8("A"));
        } else {
            feature.call("AppendPoint", {Variant(x), Variant(y), Variant(0.0)});
            if (classID == kVerifyPolylineClass) feature.call("AppendPoint", {Variant(x + 400), Variant(y), Variant(0.0)});
        }
        feature.put("AreaID", Variant(area));
        document.call("AddFeature", {made});
        if (!form.empty()) NameForm(Id(feature), form);
        return feature;
    }
    std::int32_t Object(const std::string& form) {
        const std::int32_t id = COMPOUND_MODULE::CompoundCreate(area, DBMGR_MODULE::NoID);
        if (!form.empty()) NameForm(id, form);
        return id;
    }
    void Member(std::int32_t object, std::int32_t id) { COMPOUND_MODULE::CompoundAddFeature(area, object, area, id); }
    static std::int32_t Id(const Late& f) { return vb::CLng(f.get("ID")); }
    // The features as a candidate list of the engine's.
    Late Candidates(const std::vector<Late>& features) {
        const Late list = ENGINECALL::ObjectOf(document.call("NewFeatureList"));
        for (const Late& f : features) list.call("Add", {f.get("AreaID"), f.get("ID")});
        return list;
    }
    // A pick over the window's view; the window, when it shows, is handed to `answer`.
    bool Pick(const std::vector<Late>& features, std::int16_t mode, bool enquiry,
              const std::function<void(frmVerify&)>& answer = {}) {
        shown = 0;
        Late candidates = Candidates(features);
        forms::setModalShowHook([&](forms::Form& form) {
            auto& picker = dynamic_cast<frmVerify&>(form);
            ++shown;
            if (answer) answer(picker);
            if (picker.Visible()) picker.cmdCancel_Click();
        });
        Late pickView = view;
        const bool chosen = v::VerifyPick(pickView, candidates, mode, enquiry);
        forms::setModalShowHook({});
        return chosen;
    }
    static std::vector<std::string> Rows(frmVerify& picker) {
        std::vector<std::string> rows;
        const std::int32_t n = vb::CLng(picker.List().get("ListCount"));
        for (std::int32_t i = 0; i < n; ++i) rows.push_back(vb::CStr(picker.List().get("List", {Variant(i)})));
        return rows;
    }
    static void Select(frmVerify& picker, std::int16_t row) { picker.List().put("ListIndex", Variant(row)); }
    // A mouse click on the row, as the user clicks it.
    static void ClickRow(frmVerify& picker, std::int16_t row) {
        const auto control = static_cast<win::HWND>(vb::CLng(picker.List().get("hWnd")));
        // The list box inside the control's window, which is what the control names.
        const win::HWND child = win::GetWindow(control, win::GW_CHILD);
        const win::HWND box = child ? child : control;
        const int height = static_cast<int>(win::SendMessage(box, win::LB_GETITEMHEIGHT, 0, 0));
        ASSERT_GT(height, 0);
        const std::intptr_t at = win::MAKELPARAM(10, row * height + 2);
        win::SendMessage(box, win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
        win::SendMessage(box, win::WM_LBUTTONUP, 0, at);
    }
    std::pair<std::int32_t, std::int32_t> Chosen() { return {v::VerifyAreaID(0), v::VerifyID(0)}; }
    std::string Layer(const Late& f) { return FEATURES_MODULE::GetFeatureLayerName(f, Id(f), area); }

    Late document, view;
    std::int32_t area = 0;
    int shown = 0;
    forms::ModalShowHook previousHook;
};

// Which picks decide at once and which show the window: no candidate ends without a choice,
// a single row is chosen unseen, a component in both modes brings its object's tree, in the
// objects' mode its object alone; OK without a row does nothing and Cancel leaves the last
// choice as it stood.
TEST_F(VerifyPicker, PicksThatDecideAtOnceAndPicksThatAsk) {
    const Late plain = Feature(kVerifySymbolClass, 100, 100);
    const Late member = Feature(kVerifySymbolClass, 200, 200);
    const Late other = Feature(kVerifyPolylineClass, 300, 300);
    const std::int32_t object = Object("");
    Member(object, Id(member));
    Member(object, Id(other));
    using Pair = std::pair<std::int32_t, std::int32_t>;
    enum Answer { kNone, kOkOnRow1, kOkWithoutRow };
    const struct Case {
        const char* what;
        std::vector<Late> candidates;
        std::int16_t mode;
        bool enquiry;
        Answer answer;
        int shown;
        bool chosen;
        Pair choice;
        std::size_t rows;
    } cases[] = {
        {"no candidate", {}, 3, true, kNone, 0, false, {0, 0}, 0},
        {"one plain feature", {plain}, 1, false, kNone, 0, true, {area, Id(plain)}, 1},
        {"a component, both modes", {member}, 3, true, kOkOnRow1, 1, true, {area, Id(member)}, 3},
        {"a component, objects only", {member}, 2, true, kNone, 0, true, {area, object}, 1},
        {"two components of one object", {member, other}, 1, false, kOkOnRow1, 1, true, {area, Id(member)}, 3},
        {"OK without a row, then Cancel", {plain, other}, 3, true, kOkWithoutRow, 1, false, {area, Id(member)}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t rows = 99;
        bool hiddenByOk = false;
        const bool chosen = Pick(c.candidates, c.mode, c.enquiry, [&](frmVerify& picker) {
            rows = Rows(picker).size();
            if (c.answer == kOkOnRow1) Select(picker, 1);
            picker.cmdOK_Click();
            hiddenByOk = !picker.Visible();
        });
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(chosen, c.chosen);
        if (c.shown) {
            EXPECT_EQ(rows, c.rows);
            EXPECT_EQ(hiddenByOk, c.answer == kOkOnRow1);
        }
        if (c.chosen || c.answer == kOkWithoutRow) {
            EXPECT_EQ(v::VerifyNum(), 1);
            EXPECT_EQ(Chosen(), c.choice);
        }
        EXPECT_FALSE(v::VerifyCandidates) << "held only during the pick";
        EXPECT_FALSE(v::VerifyView);
    }
}

// A two-level object: the object before its components, each level two blanks deeper, each
// row its kind's code and its form's name (the layer's for none or "ARCVIEW", "[feature]" for
// a class without a code); the entries' flags mark the objects and their depths, and the
// array is closed by an entry with flags 0. Its golden picture shows the tree.
TEST_F(VerifyPicker, TheTreeOfATwoLevelObjectByteForByte) {
    const Late bench = Feature(kVerifySymbolClass, 100, 100, "Bench");
    const Late kerb = Feature(kVerifyPolylineClass, 200, 200, "Kerb");
    const Late note = Feature(kVerifyTextClass, 300, 300, "ArcView");
    const std::int32_t outer = Object("Site"), inner = Object("Corner");
    Member(outer, Id(bench));
    Member(outer, inner);
    Member(inner, Id(kerb));
    Member(inner, Id(note));
    const std::string layer = Layer(note);
    ASSERT_FALSE(layer.empty());
    std::vector<std::string> rows;
    std::vector<std::int16_t> flags;
    std::string caption;
    std::int16_t features = -1, objects = -1;
    bool enabled = false;
    EXPECT_FALSE(Pick({kerb}, 3, true, [&](frmVerify& picker) {
        rows = Rows(picker);
        for (std::int16_t i = 0; i <= picker.EntryCount(); ++i) flags.push_back(picker.Entries()[i].Flags);
        caption = picker.Caption();
        features = picker.rbFeatures().Value();
        objects = picker.rbObjects().Value();
        enabled = picker.rbFeatures().Enabled() && picker.rbObjects().Enabled();
        picker.Move(0, 0, picker.MinWidth(), picker.MinHeight());
        Select(picker, 2);
        forms::doEvents();
        EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(picker.widget()),
                                                     "verify_two_level_object"));
    }));
    const std::vector<std::string> want{" Site", "  \x03 Bench", "   Corner", "    \x02 Kerb", "    \x07 " + layer};
    EXPECT_EQ(rows, want);
    const std::int16_t object = static_cast<std::int16_t>(frmVerify::kCompoundFlag);
    EXPECT_EQ(flags, (std::vector<std::int16_t>{object, 1, static_cast<std::int16_t>(object | 1), 2, 2, 0}));
    EXPECT_EQ(caption, "Verify");
    EXPECT_EQ(features, 1);
    EXPECT_EQ(objects, 1);
    EXPECT_TRUE(enabled) << "an enquiry's pick";

}

// The mode boxes: disabled when the pick serves no enquiry; clearing the last checked box
// checks it again; a new mode lists the same entries again by it, caption and marks with it.
TEST_F(VerifyPicker, TheModeBoxes) {
    const Late a = Feature(kVerifySymbolClass, 100, 100, "A");
    const Late b = Feature(kVerifySymbolClass, 200, 200, "B");
    const std::int32_t object = Object("Pair");
    Member(object, Id(a));
    Member(object, Id(b));
    bool enabledOutsideEnquiry = true;
    EXPECT_FALSE(Pick({a, Feature(kVerifySymbolClass, 900, 900, "C")}, 1, false, [&](frmVerify& picker) {
        enabledOutsideEnquiry = picker.rbFeatures().Enabled() || picker.rbObjects().Enabled();
        EXPECT_EQ(picker.Caption(), "Verify (Features Only)");
    }));
    EXPECT_FALSE(enabledOutsideEnquiry);

    EXPECT_FALSE(Pick({a, Feature(kVerifySymbolClass, 950, 950, "D")}, 3, true, [&](frmVerify& picker) {
        ASSERT_EQ(Rows(picker), (std::vector<std::string>{" Pair", "  \x03 A", "  \x03 B", "\x03 D"}));
        const struct Step {
            const char* what;
            forms::CheckBox& box;
            std::int16_t value;
            std::int16_t mode;
            const char* caption;
            std::int16_t features, objects;
            std::size_t rows;
        } steps[] = {
            {"features off", picker.rbFeatures(), 0, 2, "Verify (Objects Only)", 0, 1, 4},
            {"the last box off", picker.rbObjects(), 0, 2, "Verify (Objects Only)", 0, 1, 4},
            {"features on", picker.rbFeatures(), 1, 3, "Verify", 1, 1, 4},
            {"objects off", picker.rbObjects(), 0, 1, "Verify (Features Only)", 1, 0, 4},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            s.box.setValue(s.value);
            EXPECT_EQ(picker.Mode(), s.mode);
            EXPECT_EQ(picker.Caption(), s.caption);
            EXPECT_EQ(picker.rbFeatures().Value(), s.features);
            EXPECT_EQ(picker.rbObjects().Value(), s.objects);
            EXPECT_EQ(Rows(picker).size(), s.rows) << "the entries as they were built";
        }
    }));
}

// Red pixels in the main window's picture.
int VerifyRedPixels(const QImage& picture) {
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) == 0xFFFF0000u) ++n;
    return n;
}

// A click on a row makes its features red on the view at once, and they go after half a
// second on the manual clock; a click on another row meanwhile is ignored. An object's row
// makes every component red.
TEST_F(VerifyPicker, ATriedRowFlashesRedForHalfASecond) {
    m::RegisterColourSchemes();
    view.put("PropertySet", Variant(std::int32_t{100}));
    window_->Move(0, 0, 9000, 7000);
    window_->Show();
    m::ZoomToShow(view, 0, 0, 2000, 2000, false);
    const Late first = Feature(kVerifyPolylineClass, 300, 500, "First");
    const Late second = Feature(kVerifyPolylineClass, 300, 1000, "Second");
    const Late third = Feature(kVerifyPolylineClass, 300, 1500, "Third");
    const std::int32_t object = Object("Both");
    Member(object, Id(second));
    Member(object, Id(third));
    window_->WaitForPaint();
    ASSERT_EQ(VerifyRedPixels(platform::testing::grabFromWidget(window_->widget())), 0);
    platform::sys::useManualClock(true);

    struct Seen {
        std::uint64_t at = 0;
        int red = -1;
        bool firstIn = false, secondIn = false;
    };
    std::vector<Seen> seen, firstFlash;
    Seen atOnce;
    std::uint64_t clicked = 0, returned = 0;
    int redAfter = -1;
    forms::Timer probe(*window_, "tmrFlashProbe", nullptr);
    frmVerify* shownPicker = nullptr;
    std::int16_t otherRow = 0;
    probe.Tick = [&] {
        const Late flash = ENGINECALL::ObjectOf(document.call("GetSelection", {Variant::from_utf8("Verify")}));
        Seen s;
        s.at = platform::sys::tickCount64() - clicked;
        s.red = VerifyRedPixels(platform::testing::grabFromWidget(window_->widget()));
        s.firstIn = vb::CBool(flash.call("IncludesFeature", {Variant(area), Variant(Id(first))}));
        s.secondIn = vb::CBool(flash.call("IncludesFeature", {Variant(area), Variant(Id(second))}));
        seen.push_back(s);
        // The second click while the first row flashes.
        if (seen.size() == 1 && shownPicker) {
            EXPECT_TRUE(shownPicker->Flashing());
            Select(*shownPicker, otherRow);
            ClickRow(*shownPicker, otherRow);
        }
    };
    probe.setInterval(1);
    EXPECT_FALSE(Pick({first, second}, 3, true, [&](frmVerify& picker) {
        const std::vector<std::string> rows = Rows(picker);
        ASSERT_EQ(rows.size(), 4u);
        const auto rowOf = [&](const std::string& text) {
            return static_cast<std::int16_t>(std::find(rows.begin(), rows.end(), text) - rows.begin());
        };
        const std::int16_t firstRow = rowOf("\x02 First"), objectRow = rowOf(" Both");
        ASSERT_LT(firstRow, 4);
        ASSERT_LT(objectRow, 4);
        otherRow = objectRow;
        shownPicker = &picker;
        Select(picker, firstRow);
        clicked = platform::sys::tickCount64();
        // The first turn of the message loop once the click is in: the wait's first.
        QTimer::singleShot(0, [&] {
            atOnce.at = platform::sys::tickCount64() - clicked;
            atOnce.red = VerifyRedPixels(platform::testing::grabFromWidget(window_->widget()));
        });
        probe.setEnabled(true);
        ClickRow(picker, firstRow);
        probe.setEnabled(false);
        returned = platform::sys::tickCount64() - clicked;
        redAfter = VerifyRedPixels(platform::testing::grabFromWidget(window_->widget()));
        EXPECT_FALSE(picker.Flashing());
        firstFlash = std::move(seen);

        // The object's row: both components at once.
        seen.clear();
        shownPicker = nullptr;
        Select(picker, objectRow);
        clicked = platform::sys::tickCount64();
        probe.setEnabled(true);
        ClickRow(picker, objectRow);
        probe.setEnabled(false);
    }));
    ASSERT_FALSE(firstFlash.empty());
    EXPECT_EQ(atOnce.at, 0u);
    EXPECT_GT(atOnce.red, 0) << "red at once";
    EXPECT_GT(firstFlash.front().red, 0);
    for (const Seen& s : firstFlash) {
        EXPECT_LT(s.at, 500u);
        EXPECT_TRUE(s.firstIn);
        EXPECT_FALSE(s.secondIn) << "the second click at " << firstFlash.front().at << " ms was ignored";
    }
    EXPECT_GE(returned, 500u);
    EXPECT_LT(returned, 1000u) << "one flash: the click during it added none";
    EXPECT_EQ(redAfter, 0) << "gone after the half second";
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.front().secondIn) << "the object's components";
    EXPECT_GT(seen.front().red, firstFlash.front().red);
    const Late selection = ENGINECALL::ObjectOf(document.call("GetSelection", {Variant::from_utf8("Verify")}));
    ASSERT_TRUE(selection);
    EXPECT_EQ(vb::CLng(selection.get("Count")), 0) << "emptied after each flash";
}

// The active dimension: the new one takes the configured colour in front in sets 100 and
// 102; the old one loses it; with neither nothing happens.
TEST_F(VerifyPicker, MarkingTheActiveDimension) {
    m::ActiveDimensionColour = Variant(std::int32_t{0x00FF00});
    Late none;
    // A document without its colour schemes gives a dimension no entry to mark: nothing fails.
    document.call("TapAt", {Variant(1000.0), Variant(0.0), Variant(0.0)});
    document.call("TapAt", {Variant(1300.0), Variant(400.0), Variant(0.0)});
    Late bare = ENGINECALL::ObjectOf(document.call("CreateDimension", {Variant(std::int32_t{0})}));
    ASSERT_TRUE(bare);
    EXPECT_NO_THROW(v::MarkActiveDimension(none, bare));
    EXPECT_NO_THROW(v::MarkActiveDimension(bare, none));
    document.call("TapsClear");
    // The colour schemes and the dimension classes' display, as the document gets them at
    // its opening.
    m::DimensionColour = Variant(std::int32_t{0xFF00FF});
    m::RegisterColourSchemes();
    document.call("TapAt", {Variant(0.0), Variant(0.0), Variant(0.0)});
    document.call("TapAt", {Variant(300.0), Variant(400.0), Variant(0.0)});
    Late dimension = ENGINECALL::ObjectOf(document.call("CreateDimension", {Variant(std::int32_t{0})}));
    ASSERT_TRUE(dimension);
    const auto colourOf = [&](std::int32_t set) {
        const Late p = ENGINECALL::ObjectOf(dimension.call("GetProperty", {Variant(set), Variant(std::int16_t{63})}));
        return vb::CLng(p.get("Color"));
    };
    const std::int32_t before = colourOf(100);
    ASSERT_NE(before, 0x00FF00);
    EXPECT_EQ(frmVerify::EntryLabel(vb::CLng(dimension.get("AreaID")), Id(dimension)),
              "\x05 " + FEATURES_MODULE::GetFeatureLayerName(dimension, Id(dimension), vb::CLng(dimension.get("AreaID"))));
    v::MarkActiveDimension(none, none);
    v::MarkActiveDimension(none, dimension);
    EXPECT_EQ(colourOf(100), 0x00FF00);
    EXPECT_EQ(colourOf(102), 0x00FF00);
    v::MarkActiveDimension(dimension, none);
    EXPECT_EQ(colourOf(100), before);
    EXPECT_EQ(colourOf(102), before);
    m::ActiveDimensionColour = m::DimensionColour = Variant();
}

}  // namespace
