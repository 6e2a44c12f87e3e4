// The symbol enquiry on the real main window, engine and document: symbols enquired by a
// double tap (mouse messages to the map control), the window's boxes, list and buttons
// operated as a user operates them, the message boxes answered by the scripted prompter; what
// Apply did read back from the document and from the area's table in the SQLite file.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lib/units/UNITS.h"
#include "phrasebook/TYPECONV.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/sys/clock.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "platform/vb/locale.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/attribforms/tests/forms_testing.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/RECODE_MODULE.h"
#include "vanilla/editing/TVXFORM_MODULE.h"
#include "vanilla/editing/frmSymbolCreateEdit.h"
#include "vanilla/editing/frmSymbolEnquiry.h"
#include "vanilla/editing/tests/enquiry_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

// The class code that `Symbol` passes to NewFeature and that SetUp registers with ClassForm under
// the name "SymbolEnquiry", so both must use the same number.
constexpr std::int32_t kSymbolClass = 0xB0000;
// The value OriginZ holds for a symbol without an elevation, for which the window shows "Unknown".
// It is compared exactly, with no tolerance, and serves as the default of `Symbol`, so that 0
// stays usable as a real elevation.
constexpr double kNoElevation = 1e308;
// The start of the question's text, not the whole of it: the prompter is given it as the text to
// expect, and the closing test searches the shown boxes for it.
constexpr const char* kAskClose = "Closing the Enquiry dialog will also close";

// Fixture for the enquiry tests. A test makes a symbol with `Symbol`, opens its window with
// `Enquire`, works the controls, then reads the result from the feature and, with `RowLayer`, from
// the database file. Units, current layer, databases and mode live outside the fixture, so
// whatever a test changes there has to be put back.
class SymbolEnquiry : public enquiry_testing::EnquiryWindowTest {
protected:
    // In CAPTURE, where a symbol's position may be changed.
    SymbolEnquiry() { mode = 3; }
    // The base class comes first, because the layers created below need the document it opens.
    void SetUp() override {
        EnquiryWindowTest::SetUp();
        forms_testing::ClassForm(kSymbolClass, "SymbolEnquiry");
        units::cUnitsFunctions& u = CONFIG_MODULE::UnitsLibrary();
        // The units library is shared by the program, so the unit found here is kept for TearDown.
        // The tests count on metres: their box texts are metres while the features hold
        // millimetres.
        keptUnits = u.CurrentDistanceUnits();
        u.setCurrentDistanceUnits(units::DISTANCE_METERS);
        trees = LAYERS_MODULE::GetOrCreateLayer("Trees");
        walls = LAYERS_MODULE::GetOrCreateLayer("Walls");
        // A symbol made without a layer of its own lands on the current one, which is why the
        // tests expect "Trees" when they name none.
        LAYERS_MODULE::CurrentLayerID = trees;
    }
    // Also covers a test that a failed ASSERT ended early, before its own resets at the end of the
    // body could run. The symbol dialog is unloaded before the base class takes the main window
    // down.
    void TearDown() override {
        m::SaveLayout = false;
        frmSymbolCreateEdit& dialog = forms::ThisModule().instance<frmSymbolCreateEdit>();
        if (dialog.loaded()) dialog.Unload();
        DBMGR_MODULE::DocDBReadOnly = false;
        CONFIG_MODULE::UnitsLibrary().setCurrentDistanceUnits(keptUnits);
        EnquiryWindowTest::TearDown();
    }
    static double Number(const Late& f, const char* member) { return vb::CDbl(f.get(member)); }
    // The text for a length in millimetres in the current unit, used both to type a position
    // computed from the symbol's own and to compare with what a box shows.
    static std::string Mm(double mm) { return CONFIG_MODULE::UnitsLibrary().FromMillimetersTxt(mm); }
    // A symbol at the point on the layer (the current one when 0), added as the program adds
    // one; an elevation when one is given.
    Late Symbol(double x, double y, std::int32_t layer = 0, double z = kNoElevation) {
        // The layer is chosen through the program's current layer, so it is switched before the
        // feature is made and put back once the feature is added. Later calls without a layer then
        // still use the test's own.
        const std::int32_t current = LAYERS_MODULE::CurrentLayerID;
        if (layer != 0) LAYERS_MODULE::CurrentLayerID = layer;
        const Variant made = document.call("NewFeature", {Variant(kSymbolClass)});
        // `made` and `symbol` refer to the same feature: the properties are set through the one,
        // and the other is what AddFeature is given.
        const Late symbol = ENGINECALL::ObjectOf(made);
        symbol.put("ShapeName", Variant::from_utf8("Default"));
        symbol.call("MoveTo", {Variant(x), Variant(y)});
        document.call("AddFeature", {made});
        LAYERS_MODULE::CurrentLayerID = current;
        // With 2500 the symbol gets an elevation of 2.5 m; with the default the call is skipped
        // and the elevation stays unset.
        if (z != kNoElevation)
            symbol.call("MovePointTo", {Variant(x), Variant(y), Variant(z), Variant(std::int32_t{0})});
        return symbol;
    }
    // The enquiry of the symbol as a double tap on it opens it; null when none opened.
    frmSymbolEnquiry* Enquire(const Late& symbol) {
        // The tap goes to the symbol's origin, so the point must be in view and clear of other
        // symbols, or the enquiry of another one may open.
        DoubleTap(Number(symbol, "OriginX"), Number(symbol, "OriginY"));
        return FormOf(symbol);
    }
    static frmSymbolEnquiry* FormOf(const Late& symbol) {
        // FindEnquiry leaves the window it found in `m::aForm`, so it has to run before the cast
        // reads that variable. The cast gives null when the window found is of another form class.
        return m::FindEnquiry(Area(symbol), Id(symbol)) ? dynamic_cast<frmSymbolEnquiry*>(m::aForm) : nullptr;
    }
    // The LayerID of the symbol's row in its area's table, as the file holds it.
    static std::string RowLayer(const Late& symbol) {
        // Read with the sqlite3 command line tool rather than through the program's own
        // connection, so it shows what has reached the file. The line end the tool prints is cut
        // off below, which lets the result be compared with std::to_string of a layer ID.
        std::string out = docdb_testing::sqlite3_cli(
            DBMGR_MODULE::TrevastPath, "SELECT LayerID FROM \"" + AREAS_MODULE::AreaTableName(Area(symbol)) +
                                           "\" WHERE FeatureID = " + std::to_string(Id(symbol)));
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    }
    // Selects by layer ID, and checks that the list really holds it. A failed ASSERT leaves just
    // this helper, not the calling test, which then goes on with the former selection.
    static void SelectLayer(frmSymbolEnquiry& form, std::int32_t layer) {
        VALUE_MODULE::SelectListItemData(form.cmbLayer(), layer);
        ASSERT_EQ(form.cmbLayer().ItemData(form.cmbLayer().ListIndex()), layer);
    }

    std::int32_t trees = 0, walls = 0;
    // Holds the real work database while the read-only case has another in its place. Being
    // non-null is the sign to the case loop that it has to be put back.
    DBMGR_MODULE::DatabasePtr localDB;
    units::DistanceType keptUnits = units::DISTANCE_METERS;
};

// A symbol moved in CAPTURE and put on another layer: both in one "Change Symbol" step, the
// row's layer in the area table, and one undo taking both back.
TEST_F(SymbolEnquiry, MoveAndRecodeAreOneChangeSymbolStep) {
    const Late symbol = Symbol(5000, 5000, trees, 2500);
    frmSymbolEnquiry* form = Enquire(symbol);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->Visible());
    EXPECT_EQ(form->Caption(), "Symbol (" + AREAS_MODULE::GetAreaName(Area(symbol)) + ")");
    // 5000 mm is 5 m, shown with three decimals and at least two digits before the separator:
    // "05.000".
    EXPECT_EQ(frmSymbolEnquiry::FieldText(form->xField()), "05.000");
    EXPECT_EQ(frmSymbolEnquiry::FieldText(form->yField()), "05.000");
    EXPECT_EQ(frmSymbolEnquiry::FieldText(form->zField()), "02.500");
    EXPECT_EQ(form->lblID().Caption(), std::to_string(Id(symbol)));
    EXPECT_EQ(form->cmbLayer().Text(), "Trees");
    EXPECT_EQ(form->lblUnits(0).Caption(), "metres");
    EXPECT_TRUE(form->xField().Enabled()) << "positions are changed in CAPTURE";
    // Filling the boxes and the list runs through the same controls the user edits, so the flags
    // must be clear afterwards; otherwise an untouched window would have something to apply.
    EXPECT_FALSE(form->PositionChanged || form->LayerChanged) << "loading changes nothing";
    ASSERT_EQ(RowLayer(symbol), std::to_string(trees));

    // Taken before the edits, so that a move and a recode recorded as separate steps would show as
    // a rise of two instead of one.
    const std::int32_t serial = vb::CLng(Undo().get("Serial"));
    frmSymbolEnquiry::setFieldText(form->xField(), "5.25");
    frmSymbolEnquiry::setFieldText(form->yField(), "4.125");
    SelectLayer(*form, walls);
    EXPECT_TRUE(form->PositionChanged && form->LayerChanged);
    form->cmdApply().setValue(true);

    EXPECT_DOUBLE_EQ(Number(symbol, "OriginX"), 5250);
    EXPECT_DOUBLE_EQ(Number(symbol, "OriginY"), 4125);
    // The elevation box was not typed in, and its "02.500" goes back as the same 2500 mm.
    EXPECT_DOUBLE_EQ(Number(symbol, "OriginZ"), 2500);
    EXPECT_EQ(RowLayer(symbol), std::to_string(walls));
    EXPECT_EQ(vb::CLng(Undo().get("Serial")), serial + 1) << "one undo step";
    EXPECT_EQ(vb::CLng(Undo().get("Tag")), -7);
    EXPECT_FALSE(form->PositionChanged || form->LayerChanged || form->ApplyInProgress);
    // The text typed was "5.25"; the leading zero and third decimal show that the box was filled
    // again from the symbol after the Apply.
    EXPECT_EQ(frmSymbolEnquiry::FieldText(form->xField()), "05.250") << "reloaded";

    // The undo runs on the document, behind the window, which still shows the moved position.
    // Hence the Refresh before the next Apply.
    Undo().call("Undo");
    EXPECT_DOUBLE_EQ(Number(symbol, "OriginX"), 5000);
    EXPECT_DOUBLE_EQ(Number(symbol, "OriginY"), 5000);
    EXPECT_EQ(RowLayer(symbol), std::to_string(trees));

    // Nothing edited: Apply leaves the undo list alone.
    form->Signal().setText("Refresh");
    // Read afresh, since the steps above have already moved the serial on from the first reading.
    const std::int32_t after = vb::CLng(Undo().get("Serial"));
    form->cmdApply().setValue(true);
    EXPECT_EQ(vb::CLng(Undo().get("Serial")), after);
}

// Apply && Close applies, then closes; the window's place is kept under its key and taken
// again by the next enquiry.
TEST_F(SymbolEnquiry, ApplyAndCloseAppliesThenClosesKeepingThePlace) {
    const Late symbol = Symbol(5000, 5000);
    frmSymbolEnquiry* form = Enquire(symbol);
    ASSERT_NE(form, nullptr);
    form->Move(1200, 900);
    // Has to be on before the window closes, as that is when the place is stored, and stays on
    // while the second enquiry takes the place up again.
    m::SaveLayout = true;
    SelectLayer(*form, walls);
    form->cmdApplyClose().setValue(true);
    EXPECT_FALSE(form->loaded());
    EXPECT_EQ(RowLayer(symbol), std::to_string(walls));
    // Stored top first: Move(1200, 900) gives left 1200 and top 900, and the entry reads
    // "900,1200".
    EXPECT_EQ(INIFILE_MODULE::GetINIFileString("Dialogs", "SymbolEnqForm", ""), "900,1200");
    form = Enquire(symbol);
    ASSERT_NE(form, nullptr);
    EXPECT_DOUBLE_EQ(form->Left(), 1200);
    EXPECT_DOUBLE_EQ(form->Top(), 900);
    EXPECT_EQ(form->cmbLayer().Text(), "Walls");
    m::SaveLayout = false;
}

// What the user meets, as a table: the symbol, the mode, what the window shows and allows,
// and what an Apply leaves in the document.
TEST_F(SymbolEnquiry, EdgeCasesAsTheUserMeetsThem) {
    // One row of the table: `make` adds the symbol at the place given, `open` brings up its
    // window, and `check` does the editing and the expectations. The loop below sets `mode` before
    // any of them runs.
    struct Case {
        const char* what;
        std::int16_t mode;
        std::function<Late(double x, double y)> make;
        std::function<frmSymbolEnquiry*(const Late&)> open;
        std::function<void(frmSymbolEnquiry&, const Late&)> check;
    };
    const auto byTap = [this](const Late& s) { return Enquire(s); };
    // Opens the window without a tap, by area and ID. The rows with a symbol on the constructions
    // or the deletions layer use it.
    const auto byDispatch = [this](const Late& s) {
        std::int32_t area = Area(s), id = Id(s);
        TVXFORM_MODULE::ShowFeatureEnquiry(area, id, W().View());
        return FormOf(s);
    };
    const std::vector<Case> cases = {
        {"VIEW: positions disabled, the layer list and Apply still recode", 0,
         [&](double x, double y) { return Symbol(x, y); }, byTap,
         [&](frmSymbolEnquiry& form, const Late& s) {
             for (forms::HostedControl* f : {&form.xField(), &form.yField(), &form.zField()}) EXPECT_FALSE(f->Enabled());
             EXPECT_TRUE(form.cmbLayer().Enabled());
             EXPECT_TRUE(form.cmdApply().Enabled());
             // Read from the symbol, because the loop gives each row its own place.
             const double x0 = Number(s, "OriginX");
             SelectLayer(form, walls);
             form.cmdApply().setValue(true);
             EXPECT_EQ(RowLayer(s), std::to_string(walls));
             EXPECT_DOUBLE_EQ(Number(s, "OriginX"), x0) << "the position untouched";
         }},
        {"REDLINE and QUERY disable the positions too", 1, [&](double x, double y) { return Symbol(x, y); }, byTap,
         [&](frmSymbolEnquiry& form, const Late&) { EXPECT_FALSE(form.xField().Enabled()); }},
        {"QUERY", 2, [&](double x, double y) { return Symbol(x, y); }, byTap,
         [&](frmSymbolEnquiry& form, const Late&) { EXPECT_FALSE(form.zField().Enabled()); }},
        {"no elevation: Unknown, and a move keeps it unset", 3, [&](double x, double y) { return Symbol(x, y); }, byTap,
         [&](frmSymbolEnquiry& form, const Late& s) {
             EXPECT_EQ(frmSymbolEnquiry::FieldText(form.zField()), "Unknown");
             const double x0 = Number(s, "OriginX");
             frmSymbolEnquiry::setFieldText(form.xField(), Mm(x0 + 500));
             // Typed in lower case on purpose: the word is accepted in any such spelling as "no
             // elevation", and the reload shows it as "Unknown" again.
             frmSymbolEnquiry::setFieldText(form.zField(), "unknown");
             form.cmdApply().setValue(true);
             EXPECT_DOUBLE_EQ(Number(s, "OriginX"), x0 + 500);
             EXPECT_EQ(Number(s, "OriginZ"), kNoElevation);
             EXPECT_EQ(frmSymbolEnquiry::FieldText(form.zField()), "Unknown");
         }},
        {"on the constructions layer the serial number is Construction", 3,
         [&](double x, double y) { return Symbol(x, y, LAYERS_MODULE::ConstructionsLayerID); }, byDispatch,
         [&](frmSymbolEnquiry& form, const Late&) { EXPECT_EQ(form.lblID().Caption(), "Construction"); }},
        {"a read-only area: Apply, Apply & Close, Edit and the list disabled", 3,
         [&](double x, double y) {
             // The document's database read-only, the area's table not in the local one.
             DBMGR_MODULE::DocDBReadOnly = true;
             // The databases are switched before the symbol is made and enquired, so the window is
             // already under the read-only condition when it loads.
             localDB = DBMGR_MODULE::WorkDB;
             DBMGR_MODULE::WorkDB = platform::dao::Engine::instance().create(
                 (platform::testing::testHome() / "LOCAL.MDB").string());
             return Symbol(x, y);
         },
         byTap,
         [&](frmSymbolEnquiry& form, const Late&) {
             // The casts give the buttons and the list one common pointer type, which a braced
             // list in a range-for needs.
             for (forms::Control* c : {static_cast<forms::Control*>(&form.cmdApply()), static_cast<forms::Control*>(&form.cmdApplyClose()),
                                       static_cast<forms::Control*>(&form.cmdEdit()), static_cast<forms::Control*>(&form.cmbLayer())})
                 EXPECT_FALSE(c->Enabled()) << c->Name();
             // Both conditions are lifted first, then the word makes the window look at them
             // again; the buttons do not follow the databases by themselves. `localDB` stays set,
             // so the loop puts the same database back once more.
             DBMGR_MODULE::DocDBReadOnly = false;
             DBMGR_MODULE::WorkDB = localDB;
             form.Signal().setText("ReadOnly");
             EXPECT_TRUE(form.cmdApply().Enabled()) << "READONLY sets them again";
         }},
        {"a deleted symbol's list offers the deletions layer and the layer it had", 3,
         [&](double x, double y) {
             const Late s = Symbol(x, y, walls);
             // The layer passed last is the one the symbol came from; it is what the list offers
             // beside the deletions layer.
             RECODE_MODULE::RecodeToDeleted(s, Id(s), Area(s), walls);
             return s;
         },
         byDispatch,
         [&](frmSymbolEnquiry& form, const Late&) {
             std::vector<std::int32_t> offered;
             for (std::int16_t i = 0; i < form.cmbLayer().ListCount(); ++i) offered.push_back(form.cmbLayer().ItemData(i));
             // The order counts as well as the content: the deletions layer first, then the former
             // layer, and no other layer of the document.
             EXPECT_EQ(offered, (std::vector<std::int32_t>{LAYERS_MODULE::DeletionsLayerID, walls}));
             EXPECT_EQ(form.cmbLayer().ItemData(form.cmbLayer().ListIndex()), LAYERS_MODULE::DeletionsLayerID);
         }},
        {"a refused number names its field and changes nothing", 3, [&](double x, double y) { return Symbol(x, y, 0, 100); }, byTap,
         [&](frmSymbolEnquiry& form, const Late& s) {
             const std::int32_t serial = vb::CLng(Undo().get("Serial"));
             const double x0 = Number(s, "OriginX");
             // The first pass has a bad north and a good elevation ("abc", "0.1"), the second the
             // reverse ("4.5", "x1"). East is valid and changed in both, so an unmoved symbol
             // shows that the numbers are checked before anything is written.
             for (const char* field : {"North", "Elevation"}) {
                 frmSymbolEnquiry::setFieldText(form.xField(), "4.75");
                 // Comparing with a std::string compares the characters; two plain literals would
                 // be compared by address.
                 frmSymbolEnquiry::setFieldText(form.yField(), field == std::string("North") ? "abc" : "4.5");
                 frmSymbolEnquiry::setFieldText(form.zField(), field == std::string("North") ? "0.1" : "x1");
                 Prompter().expect(1, std::string("'") + field + "' input value is not numeric");
                 form.cmdApply().setValue(true);
                 EXPECT_EQ(Prompter().pending(), 0u) << field;
             }
             EXPECT_DOUBLE_EQ(Number(s, "OriginX"), x0);
             EXPECT_EQ(vb::CLng(Undo().get("Serial")), serial);
         }},
        {"a recode to a locked layer is refused with its reason; neither move nor recode happens", 3,
         [&](double x, double y) { return Symbol(x, y); }, byTap,
         [&](frmSymbolEnquiry& form, const Late& s) {
             const std::int32_t locked = LAYERS_MODULE::GetOrCreateLayer("Fences");
             // The lock is written straight into the table, and the layer itself is newer than the
             // open window. Without the RefreshLayers word that follows, the list would not hold
             // it to be selected.
             DBMGR_MODULE::TrevastDB->execute("UPDATE Layers SET Locked = -1 WHERE LayerID = " + std::to_string(locked));
             form.Signal().setText("RefreshLayers");
             const double x0 = Number(s, "OriginX");
             frmSymbolEnquiry::setFieldText(form.xField(), Mm(x0 + 250));
             SelectLayer(form, locked);
             Prompter().expect(1, "since it is currently locked");
             form.cmdApply().setValue(true);
             EXPECT_EQ(Prompter().pending(), 0u);
             // The new east value was valid in itself, so this shows that the move is not kept
             // when the recode is refused.
             EXPECT_DOUBLE_EQ(Number(s, "OriginX"), x0);
             EXPECT_EQ(RowLayer(s), std::to_string(trees));
             EXPECT_EQ(frmSymbolEnquiry::FieldText(form.xField()), Mm(x0)) << "reloaded";
             EXPECT_EQ(form.cmbLayer().Text(), "Trees");
         }},
    };
    // Each symbol on a place of its own, 40 pixels from the last.
    double x = 5000 - 160 * pixel;
    // Nine rows at steps of 40 pixels run from 160 pixels left of 5000 to 160 right of it. A
    // further row would lie at 200 pixels and must still be in view for its double tap.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m::OpMode = c.mode;
        // Rounded to whole millimetres, so that three decimals of a metre show the position
        // exactly and it can be compared after a round trip through the boxes.
        const Late symbol = c.make(std::round(x), 5000);
        x += 40 * pixel;
        frmSymbolEnquiry* form = c.open(symbol);
        ASSERT_NE(form, nullptr);
        c.check(*form, symbol);
        // Catches a message that a row announced but that never appeared.
        EXPECT_EQ(Prompter().pending(), 0u);
        CloseForms();
        DBMGR_MODULE::DocDBReadOnly = false;
        // Puts the database back and empties `localDB` in one step, so the following rows leave
        // WorkDB alone.
        if (localDB) DBMGR_MODULE::WorkDB = std::exchange(localDB, nullptr);
    }
}

// The user's decimal separator, as a program started in that locale reads it: the run time's
// record and the conversions' own, which each thread reads once.
void PinLocale(const vb::Locale& locale) {
    vb::setUserLocale(locale);
    // The accessor gives a const reference, hence the cast. Clearing the flag makes the settings
    // be read again at the next use, so the new locale must already be in place by then.
    const_cast<phrasebook::LocaleSettings&>(phrasebook::localeSettings()).loaded = false;
}

// The position boxes show and read the user's decimal separator: what they show goes back
// unchanged, what the user types in lands exactly.
TEST_F(SymbolEnquiry, PositionsReadTheSameInEitherLocale) {
    const vb::Locale before = vb::userLocale();
    for (const std::string separator : {".", ","}) {
        SCOPED_TRACE(separator);
        vb::Locale pinned = before;
        pinned.decimalSeparator = separator;
        // The two separators are swapped together; if both were the same character, a typed number
        // could be read in two ways.
        pinned.thousandSeparator = separator == "." ? "," : ".";
        PinLocale(pinned);
        // The two passes lie 120 pixels apart, so that the second double tap does not meet the
        // first pass's symbol.
        const double y = std::round(5000 + (separator == "." ? 60 : -60) * pixel);
        const Late symbol = Symbol(5000, y, 0, 1234.5);
        frmSymbolEnquiry* form = Enquire(symbol);
        ASSERT_NE(form, nullptr);
        // 1234.5 mm is 1.2345 m, which three decimals round up to 1.235.
        EXPECT_EQ(frmSymbolEnquiry::FieldText(form->zField()), "01" + separator + "235");
        // Only the east box typed in: the others go back as they were shown.
        frmSymbolEnquiry::setFieldText(form->xField(), "5" + separator + "125");
        form->cmdApply().setValue(true);
        EXPECT_EQ(Prompter().pending(), 0u);
        EXPECT_DOUBLE_EQ(Number(symbol, "OriginX"), 5125);
        EXPECT_DOUBLE_EQ(Number(symbol, "OriginY"), y);
        // A changed position is written from all three boxes, so the untouched elevation goes back
        // as 1.235 m and the half millimetre is lost. North was a whole millimetre and returns
        // exactly.
        EXPECT_DOUBLE_EQ(Number(symbol, "OriginZ"), 1235) << "the shown millimetre";
        CloseForms();
    }
    PinLocale(before);
}

// Edit hands the symbol to the symbol dialog; closing the enquiry then asks, No keeps both,
// Yes closes both; the program's own closing and the shutdown ask nothing.
TEST_F(SymbolEnquiry, ClosingWithTheSymbolDialogOpenAsksFirst) {
    const Late symbol = Symbol(5000, 5000);
    frmSymbolEnquiry* form = Enquire(symbol);
    ASSERT_NE(form, nullptr);
    frmSymbolCreateEdit& dialog = forms::ThisModule().instance<frmSymbolCreateEdit>();
    form->cmdEdit().setValue(true);
    ASSERT_TRUE(dialog.loaded() && dialog.Visible());
    EXPECT_EQ(frmTrevast::SymbolFormOwner, form);
    EXPECT_TRUE(dialog.EditMode);
    EXPECT_EQ(Id(dialog.EditedSymbol), Id(symbol));
    EXPECT_FALSE(m::TargetFeature) << "handed over, not kept";
    // A second Edit and a REFRESH reach the open dialog as words.
    form->cmdEdit().setValue(true);
    // The dialog is already editing this symbol, so the second click sends it a word instead of
    // opening it anew.
    EXPECT_EQ(dialog.LastSignal, "Refresh");
    form->Signal().setText("refresh");
    EXPECT_EQ(dialog.LastSignal, "refresh") << "the word as it was written";

    // The prompter answers with the message box's button code: 7 is No, 6 is Yes.
    Prompter().expect(7, kAskClose);
    form->closeFromControlMenu();
    EXPECT_TRUE(form->loaded() && dialog.loaded()) << "No keeps both";
    Prompter().expect(6, kAskClose);
    form->closeFromControlMenu();
    EXPECT_FALSE(form->loaded());
    EXPECT_FALSE(dialog.loaded()) << "Yes closes both";
    EXPECT_EQ(Prompter().pending(), 0u);

    const struct {
        const char* what;
        bool closingDown;
        bool byProgram;
    } quiet[] = {{"the program closes it", false, true}, {"the shutdown closes it", true, false}};
    for (const auto& c : quiet) {
        SCOPED_TRACE(c.what);
        form = Enquire(symbol);
        ASSERT_NE(form, nullptr);
        form->cmdEdit().setValue(true);
        ASSERT_EQ(frmTrevast::SymbolFormOwner, form);
        // Set just around the closing and cleared at once, so that the checks and the next pass
        // run as in normal operation.
        m::ClosingDown = c.closingDown;
        if (c.byProgram) form->Unload();
        else form->closeFromControlMenu();
        m::ClosingDown = false;
        EXPECT_FALSE(form->loaded());
        // When the program unloads the enquiry, the dialog goes with it. During shutdown it stays
        // loaded, and the next line unloads it so that the next use starts fresh.
        EXPECT_EQ(dialog.loaded(), c.closingDown) << "the shutdown closes the dialog itself";
        if (dialog.loaded()) dialog.Unload();
    }
    // The prompter's record holds answered boxes too, so the whole test is counted: one closing
    // answered No, one answered Yes, and none from the two quiet ones.
    std::size_t asked = 0;
    for (const auto& box : Prompter().boxes()) asked += box.text.find(kAskClose) != std::string::npos;
    EXPECT_EQ(asked, 2u) << "only the user's two closings asked";
}

// The words: each refreshes what it names; a feature that is no symbol closes the window at
// the next word; a word after the unload is ignored.
TEST_F(SymbolEnquiry, SignalWords) {
    const Late symbol = Symbol(5000, 5000);
    frmSymbolEnquiry* form = Enquire(symbol);
    ASSERT_NE(form, nullptr);
    // Moves the symbol behind the window's back; passing the no-elevation value keeps its
    // elevation unset.
    symbol.call("MovePointTo", {Variant(5100.0), Variant(5000.0), Variant(kNoElevation), Variant(std::int32_t{0})});
    form->Signal().setText("refresh");
    EXPECT_EQ(frmSymbolEnquiry::FieldText(form->xField()), "05.100");
    // The box is emptied once a word is handled, so sending the same word again is again a change
    // of text.
    EXPECT_EQ(form->Signal().Text(), "");

    CONFIG_MODULE::UnitsLibrary().setCurrentDistanceUnits(units::DISTANCE_MILLIMETERS);
    form->Signal().setText("Units");
    EXPECT_EQ(form->lblUnits(2).Caption(), "mm");
    // The same 5100 mm that read "05.100" in metres, now without decimals or a leading zero.
    EXPECT_EQ(frmSymbolEnquiry::FieldText(form->xField()), "5100");
    CONFIG_MODULE::UnitsLibrary().setCurrentDistanceUnits(units::DISTANCE_METERS);

    const std::int32_t hedges = LAYERS_MODULE::GetOrCreateLayer("Hedges");
    form->Signal().setText("RefreshLayers");
    // The layer was made after the window had filled its list. The result is a list index, and a
    // negative one would mean not found.
    EXPECT_GE(VALUE_MODULE::FindListItemData(form->cmbLayer(), hedges), 0);
    form->Signal().setText("Nonsense");
    EXPECT_TRUE(form->loaded()) << "an unknown word does nothing";

    // Set by hand here. The same word did nothing a moment ago, so the closing comes from the flag
    // and not from the word.
    form->CloseOnSignal = true;
    form->Signal().setText("Nonsense");
    EXPECT_FALSE(form->loaded()) << "closed at the next word";
    // The form object outlives its window, so its state can still be read here; the feature has
    // been let go.
    EXPECT_TRUE(form->FormClosed);
    EXPECT_FALSE(form->Feature);
}

// A text handed to the symbol window is no symbol: the window loads, then closes at the next word.
TEST_F(SymbolEnquiry, AFeatureThatIsNoSymbolClosesAtTheNextWord) {
    const Variant made = document.call("NewFeature", {Variant(std::int32_t{0x3E0000})});
    const Late text = ENGINECALL::ObjectOf(made);
    text.call("MoveTo", {Variant(5000.0), Variant(5000.0)});
    text.put("Text", Variant::from_utf8("A"));
    document.call("AddFeature", {made});
    // Names the form for this one feature, since SetUp registered it for the symbol class alone.
    // It must be done before GetFormForFeature looks the form up and leaves it in `m::aForm`.
    forms_testing::FeatureForm(Area(text), Id(text), "SymbolEnquiry");
    std::int32_t area = Area(text), id = Id(text);
    FORMMGR_MODULE::GetFormForFeature(area, id);
    auto* form = dynamic_cast<frmSymbolEnquiry*>(m::aForm);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->CloseOnSignal);
    form->Signal().setText("Refresh");
    EXPECT_FALSE(form->loaded());
}

// The window as the user sees it, and widened for a position whose east text is long.
TEST_F(SymbolEnquiry, TheWindowLooksAsItsGoldens) {
    // The order matters: the first row supplies the design width against which the second is
    // measured.
    const struct {
        const char* golden;
        double x, y;
    } cases[] = {{"symbol_enquiry", 5000, 5000}, {"symbol_enquiry_wide", 123456789.5, 7654321.25}};
    double narrow = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        // Centres the view on the symbol's place, as the second lies far from the first and a
        // double tap can only reach what is in view.
        W().View().call("ZoomTo", {Variant(1000.0), Variant(c.x), Variant(c.y)});
        const Late symbol = Symbol(c.x, c.y, trees, 1500);
        // A fixed date serial, noon by its .5, so that the picture does not change with the day of
        // the run. It is set before the window opens and reads it.
        symbol.put("Timestamp", Variant::from_date(46000.5));
        frmSymbolEnquiry* form = Enquire(symbol);
        ASSERT_NE(form, nullptr);
        // Zero marks the first pass, since no window has been measured yet.
        if (narrow == 0) {
            narrow = form->Width();
            EXPECT_DOUBLE_EQ(form->xField().Width(), 1500) << "eight characters fit the design";
        } else {
            // 123456789.5 mm is 123456.7895 m, rounded to "123456.790": ten characters, two more
            // than the design width takes.
            EXPECT_EQ(frmSymbolEnquiry::FieldText(form->xField()), "123456.790");
            EXPECT_GT(form->Width(), narrow);
            EXPECT_GT(form->xField().Width(), 1500);
            // The elevation text is short, yet its box is widened along with the east box so that
            // the column stays even.
            EXPECT_EQ(form->xField().Width(), form->zField().Width());
            EXPECT_DOUBLE_EQ(form->lblUnits(0).Left() - (form->xField().Left() + form->xField().Width()), 90)
                << "the unit captions keep their gap";
            EXPECT_DOUBLE_EQ(form->ScaleWidth() - (form->Frame3D1().Left() + form->Frame3D1().Width()), 150);
        }
        form->Move(0, 0);
        // Lets the move and pending painting finish before the picture is taken.
        forms::doEvents();
        EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(form->widget()), c.golden));
        CloseForms();
    }
}

}  // namespace
