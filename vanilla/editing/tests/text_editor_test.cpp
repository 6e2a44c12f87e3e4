// The text editor over the real main window and document: texts created at taps from the
// Taps menu, the one-shot request, edits written back into texts, the commit prompt and the
// categories and standard texts of a real configuration database.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/units/UNITS.h"
#include "platform/forms/app.h"
#include "platform/testing/golden.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "vanilla/editing/frmDescText.h"
#include "vanilla/editing/frmTextCreateEdit.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

constexpr std::int32_t kTextClass = 0x3E0000;

class TextEditor : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The configuration's categories and standard texts, in the template the document's
        // configuration database is copied from.
        docdb_testing::sqlite3_cli(
            m::TrevastDir + "CONFIG.MDB",
            "CREATE TABLE TextCategories (Name TEXT, Category INTEGER, FontName TEXT, FontSize DOUBLE, "
            "UseCaps INTEGER);"
            "INSERT INTO TextCategories VALUES ('Miscellaneous', 0, 'Roman', 250, 0);"
            "INSERT INTO TextCategories VALUES ('Streets', 3, 'Roman', 500, 1);"
            "INSERT INTO TextCategories VALUES ('Owners', 5, 'Roman', 300, 0);"
            "CREATE TABLE StandardText (Text TEXT, Category INTEGER, Abbreviation TEXT, Prefix INTEGER);"
            "INSERT INTO StandardText VALUES ('O''Brien Lane', 5, 'OBL', 20290);"
            // "MA" is 77 * 256 + 65: the key reads the prefix in capitals.
            "INSERT INTO StandardText VALUES ('Market Street', 3, 'MKT', 19777);");
        OpenWindowDocument();
        CONFIG_MODULE::UnitsLibrary().SetDistanceUnits(units::DISTANCE_MILLIMETERS);
    }
    void TearDown() override {
        Editor().Unload();
        m::TargetFeature = {};
        frmTextCreateEdit::PickStandardText = {};
        MainWindowTest::TearDown();
    }
    static frmTextCreateEdit& Editor() { return forms::ThisModule().instance<frmTextCreateEdit>(); }
    static Late Doc() { return Late(m::MapDocument); }
    static void TapAt(double x, double y) { Doc().call("TapAt", {Variant(x), Variant(y), Variant(0.0)}); }
    static std::int32_t TapCount() { return vb::CLng(Doc().get("TapCount")); }
    void Click(const char* item) { window_->MenuEntry(item).Click.raise(-1); }
    static std::vector<Late> Texts() {
        return mainwin_testing::DocumentFeatures(Doc(), kTextClass);
    }
    // A committed text as the user would have made it.
    static Late NewText(const std::string& text, const std::string& font, double size, double angle, int h, int v) {
        TapAt(4000, 4000);
        const Late feature = ENGINECALL::ObjectOf(Doc().call("NewFeature", {Variant(kTextClass)}));
        feature.call("MoveToTap");
        feature.put("Text", Variant::from_utf8(text));
        feature.put("FontName", Variant::from_utf8(font));
        feature.put("FontSize", Variant(size));
        feature.put("Angle", Variant(angle));
        feature.put("VAlign", Variant(std::int32_t{v}));
        feature.put("HAlign", Variant(std::int32_t{h}));
        feature.call("EndChange");
        Doc().call("TapsClear");
        return feature;
    }
    void Edit(const Late& feature) {
        m::TargetFeature = feature;
        window_->ShowTextEdit(*window_);
    }
    std::vector<std::string> MessagesSince(std::size_t from) {
        std::vector<std::string> texts;
        for (std::size_t i = from; i < boxes().boxes().size(); ++i) texts.push_back(boxes().boxes()[i].text);
        return texts;
    }
    static std::string Str(const Late& f, const char* name) { return vb::CStr(f.get(name)); }
    static double Dbl(const Late& f, const char* name) { return vb::CDbl(f.get(name)); }
};

// Apply in create mode, as the user fills the form and taps; what was stored read back.
TEST_F(TextEditor, ApplyInCreateModeStoresTheTextAtTheTap) {
    struct Case {
        const char* name;
        const char* text;
        const char* abbreviation;
        bool ignoreAbbreviation;
        bool upperCase;
        const char* height;
        int taps;
        const char* stored;  // null: nothing created
        const char* message;
    };
    const Case cases[] = {
        {"a plain text", "Gate", "", false, false, "250", 1, "Gate", nullptr},
        {"the abbreviation shown is stored", "Main Street", "MS", false, false, "250", 1, "MS", nullptr},
        {"an ignored abbreviation is not", "Main Street", "MS", true, false, "250", 1, "Main Street", nullptr},
        {"upper case", "Gate", "", false, true, "250", 1, "GATE", nullptr},
        {"the least height", "Gate", "", false, false, "100", 1, "Gate", nullptr},
        {"the greatest height", "Gate", "", false, false, "1000000", 1, "Gate", nullptr},
        {"below the least height", "Gate", "", false, false, "99.99", 1, nullptr, "Height"},
        {"a height that is no number", "Gate", "", false, false, "tall", 1, nullptr,
         "Please ensure that you have entered a numeric value for the text height, you have entered: tall"},
        {"no text", "  ", "", false, false, "250", 1, nullptr, "Please enter a text string before pressing 'Apply'"},
        {"no tap", "Gate", "", false, false, "250", 0, nullptr, "Please drop a tap to indicate text alignment position"},
    };
    double x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc().call("TapsClear");
        std::int32_t lastID = 0;
        for (const Late& t : Texts()) lastID = std::max(lastID, vb::CLng(t.get("ID")));
        x += 1000;
        Click("mnuTapsAddText");
        frmTextCreateEdit& e = Editor();
        ASSERT_TRUE(e.Visible());
        EXPECT_EQ(e.Caption(), "Create Text Feature(s)");
        for (int i = 0; i < c.taps; ++i) TapAt(x, 2000);
        e.lblText().setCaption(c.text);
        e.lblAbbr().setCaption(c.abbreviation);
        e.chkNoAbbr().setValue(c.ignoreAbbreviation ? 1 : 0);
        e.chkUCase().setValue(c.upperCase ? 1 : 0);
        e.txtHeight().setText(c.height);
        e.Angle = 30;
        e.AlignIndex = 5;
        const std::size_t from = boxes().boxes().size();
        if (c.message) answerNextMessage(1, c.message);
        e.cmdApply().setValue(true);
        std::vector<Late> texts;
        for (const Late& t : Texts())
            if (vb::CLng(t.get("ID")) > lastID) texts.push_back(t);
        if (!c.stored) {
            EXPECT_TRUE(texts.empty());
            EXPECT_EQ(TapCount(), c.taps) << "the tap stays";
            EXPECT_EQ(e.AlignIndex, 5);
            continue;
        }
        EXPECT_TRUE(MessagesSince(from).empty());
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(Str(texts[0], "Text"), c.stored);
        EXPECT_DOUBLE_EQ(Dbl(texts[0], "FontSize"), vb::CDbl(Variant::from_utf8(c.height)));
        EXPECT_NEAR(Dbl(texts[0], "Angle"), 30, 1e-6);
        EXPECT_EQ(vb::CLng(texts[0].get("HAlign")), 1);
        EXPECT_EQ(vb::CLng(texts[0].get("VAlign")), 3);
        EXPECT_EQ(TapCount(), c.taps - 1) << "the tap used goes";
        // Ready for the next text: angle and alignment reset, the rest kept.
        EXPECT_EQ(e.Angle, 0);
        EXPECT_EQ(e.AlignIndex, 0);
        EXPECT_EQ(e.lblText().Caption(), c.text);
        EXPECT_EQ(e.txtHeight().Text(), c.height);
        EXPECT_FALSE(e.Dirty);
    }
}

// The one-shot request: Apply closes the editor whatever happened; with no tap it places the
// text at the position the request carried and leaves the tap stack as it was.
TEST_F(TextEditor, OneShotCreatesOnceAndCloses) {
    window_->ShowTextCreateAt(*window_, 3000, 3500);
    frmTextCreateEdit& e = Editor();
    EXPECT_EQ(e.Caption(), "Create Text");
    EXPECT_EQ(m::TextEditorOpener, window_.get());
    e.lblText().setCaption("Well");
    e.txtHeight().setText("250");
    e.cmdApply().setValue(true);
    std::vector<Late> texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(Str(texts[0], "Text"), "Well");
    EXPECT_DOUBLE_EQ(Dbl(texts[0], "OriginX"), 3000);
    EXPECT_DOUBLE_EQ(Dbl(texts[0], "OriginY"), 3500);
    EXPECT_EQ(TapCount(), 0);
    EXPECT_FALSE(e.loaded());
    EXPECT_EQ(m::TextEditorOpener, nullptr);

    // With a tap, the tap is used and kept; the position is not.
    TapAt(1500, 1600);
    window_->ShowTextCreateAt(*window_, 3000, 3500);
    Editor().lblText().setCaption("Pump");
    Editor().txtHeight().setText("250");
    Editor().cmdApply().setValue(true);
    texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    bool atTap = false;
    for (const Late& t : texts) atTap |= Str(t, "Text") == "Pump" && Dbl(t, "OriginX") == 1500;
    EXPECT_TRUE(atTap);
    EXPECT_EQ(TapCount(), 1);

    // Neither a tap nor a position: told, nothing created, closed.
    Doc().call("TapsClear");
    window_->ShowTextCreate(*window_, true);
    Editor().lblText().setCaption("Valve");
    Editor().txtHeight().setText("250");
    answerNextMessage(1, "Please drop a tap to indicate text alignment position");
    Editor().cmdApply().setValue(true);
    EXPECT_EQ(Texts().size(), 2u);
    EXPECT_FALSE(Editor().loaded());

    // An empty text is refused, and the editor closes all the same.
    window_->ShowTextCreateAt(*window_, 3000, 3500);
    answerNextMessage(1, "Please enter a text string before pressing 'Apply'");
    Editor().lblText().setCaption("");
    Editor().cmdApply().setValue(true);
    EXPECT_EQ(Texts().size(), 2u);
    EXPECT_FALSE(Editor().loaded());
}

// Edits written back: upper case turned off lowers the text, ticked again writes none;
// "Retain Style" writes the text only; a baseline text shows the middle row and is stored
// as mid-ascender.
TEST_F(TextEditor, UpdateWritesTheSettingsIntoTheText) {
    const Late caps = NewText("MAIN ST", "Roman", 500, 400, 2, 1);
    Edit(caps);
    frmTextCreateEdit& e = Editor();
    EXPECT_EQ(e.Caption(), "Edit Text");
    EXPECT_TRUE(e.optTextType()(1).Value());
    EXPECT_EQ(e.lblText().Caption(), "MAIN ST");
    EXPECT_EQ(e.chkUCase().Value(), 1);
    EXPECT_NEAR(e.Angle, 40, 1e-6);
    EXPECT_EQ(e.AlignIndex, 7) << "right column, middle row for baseline";
    EXPECT_EQ(e.cboCategory().Text(), "Streets") << "the category of its font and size";
    EXPECT_FALSE(e.chkRetainStyle().Enabled());
    EXPECT_FALSE(e.Dirty);

    e.cmdApply().setValue(true);
    EXPECT_EQ(vb::CLng(caps.get("VAlign")), 1) << "nothing written without a change";
    e.chkUCase().setValue(0);
    EXPECT_TRUE(e.Dirty);
    e.cmdApply().setValue(true);
    EXPECT_EQ(Str(caps, "Text"), "main st");
    EXPECT_EQ(vb::CLng(caps.get("VAlign")), 2);
    EXPECT_EQ(vb::CLng(caps.get("HAlign")), 2);
    EXPECT_NEAR(Dbl(caps, "Angle"), 40, 1e-6);
    e.chkUCase().setValue(1);
    e.cmdApply().setValue(true);
    EXPECT_EQ(Str(caps, "Text"), "main st") << "the state equals the one at load: no text written";

    // Retain Style: the text alone.
    const Late styled = NewText("Pond", "Roman", 250, 10, 0, 0);
    Click("mnuTapsAddText");
    Editor().chkRetainStyle().setValue(1);
    EXPECT_FALSE(Editor().picAlign().Enabled()) << "create mode only disables the style";
    Edit(styled);
    Editor().lblText().setCaption("Lake");
    Editor().txtHeight().setText("900");
    Editor().AlignIndex = 8;
    Editor().Dirty = true;
    Editor().cmdApply().setValue(true);
    EXPECT_EQ(Str(styled, "Text"), "Lake");
    EXPECT_DOUBLE_EQ(Dbl(styled, "FontSize"), 250);
    EXPECT_EQ(vb::CLng(styled.get("VAlign")), 0);
    EXPECT_NEAR(Dbl(styled, "Angle"), 10, 1e-6);
}

// Refused heights in edit mode put the text's own height back; an empty text changes nothing.
TEST_F(TextEditor, UpdateRefusalsChangeNothing) {
    const Late text = NewText("Gate", "Roman", 250, 0, 0, 0);
    Edit(text);
    frmTextCreateEdit& e = Editor();
    e.txtHeight().setText("5");
    e.Dirty = true;
    answerNextMessage(1, "Height");
    e.cmdApply().setValue(true);
    EXPECT_DOUBLE_EQ(Dbl(text, "FontSize"), 250);
    EXPECT_EQ(e.txtHeight().Text(), CONFIG_MODULE::UnitsLibrary().FromMillimetersTxt(250));
    const std::size_t from = boxes().boxes().size();
    e.lblText().setCaption(" ");
    e.txtHeight().setText("300");
    e.Dirty = true;
    e.cmdApply().setValue(true);
    EXPECT_EQ(Str(text, "Text"), "Gate");
    EXPECT_DOUBLE_EQ(Dbl(text, "FontSize"), 250);
    EXPECT_TRUE(MessagesSince(from).empty());
}

// A new word with unapplied edits asks first; Yes applies them. REFRESH reloads in edit mode
// and does nothing in create mode.
TEST_F(TextEditor, TheCommitPromptAndRefresh) {
    const Late text = NewText("Gate", "Roman", 250, 0, 0, 0);
    for (const int answer : {7, 6}) {
        SCOPED_TRACE(answer);
        Edit(text);
        Editor().txtHeight().setText("400");
        Editor().Dirty = true;
        answerNextMessage(answer, "Commit changes to current feature?");
        Click("mnuTapsAddText");
        EXPECT_DOUBLE_EQ(Dbl(text, "FontSize"), answer == 6 ? 400 : 250);
        EXPECT_FALSE(Editor().Feature);
    }
    Edit(text);
    Editor().txtHeight().setText("700");
    Editor().Dirty = true;
    Editor().Signal().setText("Refresh");
    EXPECT_EQ(Editor().txtHeight().Text(), CONFIG_MODULE::UnitsLibrary().FromMillimetersTxt(400));
    EXPECT_FALSE(Editor().Dirty);
    Click("mnuTapsAddText");
    Editor().txtHeight().setText("700");
    Editor().Signal().setText("REFRESH");
    EXPECT_EQ(Editor().txtHeight().Text(), "700");
    // A word the editor does not take is passed over and the box emptied.
    Editor().Signal().setText("Nonsense");
    EXPECT_EQ(Editor().Signal().Text(), "");
}

// Categories fill font, height and upper case; a standard text found by its exact text (a
// quote in it bound, not spliced) selects its category.
TEST_F(TextEditor, CategoriesAndStandardTexts) {
    Click("mnuTapsAddText");
    frmTextCreateEdit& e = Editor();
    ASSERT_EQ(e.cboCategory().ListCount(), 3);
    EXPECT_EQ(e.cboCategory().Text(), "Miscellaneous");
    VALUE_MODULE::SelectListItemData(e.cboCategory(), 3);
    EXPECT_EQ(e.txtHeight().Text(), CONFIG_MODULE::UnitsLibrary().FromMillimetersTxt(500));
    EXPECT_EQ(e.chkUCase().Value(), 1);
    EXPECT_TRUE(e.UCaseAtLoad);

    const Late owner = NewText("O'Brien Lane", "Roman", 250, 0, 0, 0);
    Edit(owner);
    EXPECT_EQ(e.cboCategory().Text(), "Owners");
    const Late other = NewText("Shed", "Roman", 123, 0, 0, 0);
    Edit(other);
    EXPECT_EQ(e.cboCategory().Text(), "Miscellaneous");

    // A picked entry: the text before the TAB, the abbreviation between the brackets.
    struct Case {
        const char* entry;
        std::int32_t category;
        const char* text;
        const char* abbreviation;
    };
    const Case cases[] = {
        {"Main Street\t[MS] Streets", 3, "Main Street", "MS"},
        {"Main Road\tStreets", 3, "Main Road", ""},
        {"Main Way\t[MW", 3, "Main Way", ""},
        {"<No Matches>", -999, "Main Way", ""},
        {"", -1, "Main Way", ""},
    };
    Click("mnuTapsAddText");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        frmTextCreateEdit::PickStandardText = [&](frmTextCreateEdit&, std::string& entry, std::int32_t& category) {
            entry = c.entry;
            category = c.category;
        };
        e.optTextType()(0).setValue(true);
        e.lblText().DblClick.raise(-1);
        EXPECT_EQ(e.lblText().Caption(), c.text);
        EXPECT_EQ(e.lblAbbr().Caption(), c.abbreviation);
        EXPECT_EQ(e.chkNoAbbr().Enabled(), *c.abbreviation != '\0');
    }
    EXPECT_EQ(e.cboCategory().Text(), "Streets");

    // Without a stand-in the standard text picker opens on the text's first two letters, and
    // the entry clicked there is taken.
    frmTextCreateEdit::PickStandardText = {};
    std::string error;
    auto* widgets = com::ModuleLoader::load(FORMWIDGETS_MODULE_FILE, &error);  // the prefix box
    ASSERT_NE(widgets, nullptr) << error;
    ASSERT_EQ(widgets->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    e.lblText().setCaption("Ma");
    std::string listed;
    auto previous = platform::forms::setModalShowHook([&](platform::forms::Form& form) {
        auto& picker = dynamic_cast<frmDescText&>(form);
        listed = picker.lbDescText().List(0);
        picker.lbDescText().setListIndex(0);
    });
    e.lblText().DblClick.raise(-1);
    platform::forms::setModalShowHook(std::move(previous));
    EXPECT_EQ(listed, "Market Street\t[MKT]");
    EXPECT_EQ(e.lblText().Caption(), "Market Street");
    EXPECT_EQ(e.lblAbbr().Caption(), "MKT");
}

}  // namespace

namespace {

// The editor as Taps > Add Text opens it.
TEST_F(TextEditor, TheEditorLooksAsItsGolden) {
    Click("mnuTapsAddText");
    frmTextCreateEdit& e = Editor();
    ASSERT_TRUE(e.Visible());
    e.cmdClose().SetFocus();  // no caret to blink in the picture
    platform::forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(e.widget()), "text_editor"));
}

}  // namespace
