// The text enquiry on the real main window and document: opened by a double tap on a text,
// its text edited in place through the input panel, its layer picked, Apply and Apply & Close
// pressed as the user presses them, the text editor opened and closed with it; what lands in
// the document, the area's table and the undo list read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/testing/golden.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/RECODE_MODULE.h"
#include "vanilla/editing/frmTextEnquiry.h"
#include "vanilla/editing/tests/enquiry_testing.h"
#include "vanilla/host/tests/host_testing.h"

namespace {

using namespace enquiry_testing;
namespace m = TREVAST_MODULE;

class TextEnquiry : public EnquiryWindowTest {
protected:
    void TearDown() override {
        host_testing::SetSinkHook({});
        m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, 0);
        EnquiryWindowTest::TearDown();
    }
    // The enquiry of a text at the point, opened by the user's double tap.
    frmTextEnquiry& Open(const Late& text, double x, double y) {
        DoubleTapText(x, y);
        frmTextEnquiry* form = WindowOf<frmTextEnquiry>(text);
        EXPECT_NE(form, nullptr);
        return *form;
    }
    static std::string TextOf(const Late& feature) { return vb::CStr(feature.get("Text")); }
    // The layer list's entry of the layer picked, as a click picks it.
    static void PickLayer(frmTextEnquiry& form, std::int32_t layer) {
        forms::ComboBox& list = form.cmbLayer();
        for (std::int16_t i = 0; i < list.ListCount(); ++i)
            if (list.ItemData(i) == layer) list.setListIndex(i);
        ASSERT_EQ(list.ItemData(list.ListIndex()), layer);
    }
    // The text typed into the input panel the double click on the text opens.
    void TypeText(frmTextEnquiry& form, const std::string& text) {
        answerPanel = Typed(text);
        form.lblText().DblClick.raise(-1);
        answerPanel = {};
    }
};

// What the window shows of a text, as a table of texts.
TEST_F(TextEnquiry, ShowsTheTextItsLayerSerialNumberAndLastChange) {
    const std::int32_t streets = Layer("Streets");
    // 4 March 2020, 13:04:57, its date in the default language's pattern with four digits.
    const double stamp = 43894.5451041667;
    struct Case {
        const char* what;
        std::string text;
        std::int32_t layer;
        double stamp;
        bool construction;
        std::string timestamp;
    };
    const std::vector<Case> cases = {
        {"a text never stamped", "Gate", streets, 0, false, "Not set"},
        {"a stamped text", "Gate", streets, stamp, false, "13:04:57 03/04/2020"},
        {"a text of two lines", "North\r\nGate", streets, 0, false, "Not set"},
        {"a construction", "Peg", 0, 0, true, "Not set"},
    };
    double y = 5000 - 200 * pixel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        y += 40 * pixel;
        const std::int32_t layer = c.construction ? LAYERS_MODULE::ConstructionsLayerID : c.layer;
        const Late text = Text(5000, y, c.text, layer);
        text.put("Timestamp", Variant::from_date(c.stamp));
        frmTextEnquiry& form = Open(text, 5000, y);
        EXPECT_EQ(form.Caption(), "Text Feature (" + AREAS_MODULE::GetAreaName(Area(text)) + ")");
        EXPECT_EQ(form.lblText().Caption(), c.text);
        EXPECT_EQ(form.cmbLayer().ItemData(form.cmbLayer().ListIndex()), layer);
        EXPECT_EQ(form.lblID().Caption(), c.construction ? "Construction" : std::to_string(Id(text)));
        EXPECT_EQ(form.lblTimestamp().Caption(), c.timestamp);
        EXPECT_TRUE(form.cmdEdit().Enabled());
        EXPECT_FALSE(form.TextChanged || form.LayerChanged);
        CloseForms();
    }
}

// An annotation is a text of its own kind: its window says so.
TEST_F(TextEnquiry, AnAnnotationIsCaptionedAsOne) {
    forms_testing::ClassForm(FEATURES_MODULE::ClassAnnotation, "TextEnquiry");
    const Late line = Line({{4000, 4000}, {6000, 4000}}, false);
    const Late note = ENGINECALL::ObjectOf(line.call(
        "Annotate", {Variant::from_utf8("Fence"), Variant::from_utf8("Roman"), Variant(250.0), Variant(std::int16_t{0}),
                     Variant(0.0), Variant(0.0)}));
    ASSERT_TRUE(note);
    FORMMGR_MODULE::GetFormForFeature(Area(note), Id(note));
    auto* form = dynamic_cast<frmTextEnquiry*>(m::aForm);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), "Annotation (" + AREAS_MODULE::GetAreaName(Area(note)) + ")");
    EXPECT_EQ(form->lblText().Caption(), "Fence");
    // The line lets its annotation go before the document does.
    CloseForms();
    line.call("Unannotate");
}

// Apply as the user applies: the text typed in place (its line break kept), the layer picked,
// both together, and the refusals; each change one "Change Text" step that one Undo reverses.
TEST_F(TextEnquiry, ApplyWritesTextAndLayerInOneChangeTextStep) {
    const std::int32_t streets = Layer("Streets"), owners = Layer("Owners"), fenced = Layer("Fenced");
    LockLayer(fenced, true);
    struct Case {
        const char* what;
        const char* typed;       // null: the text left alone
        std::int32_t layer;      // 0: the layer left alone
        bool lockedFeature;
        const char* message;     // the refusal, null for none
        const char* text;        // the text afterwards
        std::int32_t storedLayer;
    };
    const Case cases[] = {
        {"the text typed in two lines", "North\r\nGate", 0, false, nullptr, "North\r\nGate", streets},
        {"only the layer", nullptr, owners, false, nullptr, "Gate", owners},
        {"text and layer", "Lane", owners, false, nullptr, "Lane", owners},
        {"a locked layer refuses the move", "Lane", fenced, false, "since it is currently locked", "Gate", streets},
        {"a locked feature", "Lane", owners, true, kLocked, "Gate", streets},
    };
    double y = 5000 - 200 * pixel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        y += 40 * pixel;
        const Late text = Text(5000, y, "Gate", streets);
        frmTextEnquiry& form = Open(text, 5000, y);
        if (c.typed) TypeText(form, c.typed);
        if (c.layer) PickLayer(form, c.layer);
        // Locked while the window is open, after the user's changes.
        if (c.lockedFeature) {
            Lock(text, streets, true);
            // Nor does the text open for editing in place any more.
            answerPanel = [](frmPopupIP& panel) {
                ADD_FAILURE() << "the input panel opened";
                panel.cmdCancel().setValue(true);
            };
            form.lblText().DblClick.raise(-1);
            answerPanel = {};
        }
        const std::int32_t serial = UndoSerial();
        if (c.message) Prompter().expect(1, c.message);
        form.cmdApply().setValue(true);
        EXPECT_EQ(Prompter().pending(), 0u);
        EXPECT_EQ(TextOf(text), c.text);
        EXPECT_EQ(StoredLayer(text), c.storedLayer);
        EXPECT_EQ(form.lblText().Caption(), c.text) << "the window shows the feature again";
        EXPECT_FALSE(form.TextChanged || form.LayerChanged);
        if (c.message) {
            EXPECT_EQ(UndoSerial(), serial) << "nothing applied";
        } else {
            EXPECT_EQ(UndoCaption(), "Undo Change Text");
            // Apply again without a change does nothing.
            const std::int32_t after = UndoSerial();
            form.cmdApply().setValue(true);
            EXPECT_EQ(UndoSerial(), after);
            W().mnuEditUndo().click();
            EXPECT_EQ(TextOf(text), "Gate") << "one step undoes it all";
            EXPECT_EQ(StoredLayer(text), streets);
        }
        if (c.lockedFeature) Lock(text, streets, false);
        CloseForms();
    }
}

// In a read-only document nothing of the window may change the text; the word READONLY
// sets the buttons again once the document may be written.
TEST_F(TextEnquiry, AReadOnlyTextCannotBeChanged) {
    const Late text = Text(5000, 5000, "Gate");
    m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, 1);
    frmTextEnquiry& form = Open(text, 5000, 5000);
    const auto enabled = [&] {
        return std::vector<bool>{form.cmdApply().Enabled(), form.cmdApplyClose().Enabled(), form.cmdEdit().Enabled(),
                                 form.cmbLayer().Enabled()};
    };
    EXPECT_EQ(enabled(), std::vector<bool>(4, false));
    m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, 0);
    form.Signal().setText("ReadOnly");
    EXPECT_EQ(enabled(), std::vector<bool>(4, true));
}

// Edit opens the text editor on the feature for this window; a second Edit and the window's
// Refresh make the editor read the feature again. Closing the window closes the editor: by
// Apply & Close without asking, by the close box after asking.
TEST_F(TextEnquiry, TheTextEditorOpensAndClosesWithTheWindow) {
    const Late text = Text(5000, 5000, "Gate");
    frmTextCreateEdit& editor = forms::ThisModule().instance<frmTextCreateEdit>();
    const auto open = [&]() -> frmTextEnquiry& {
        frmTextEnquiry& form = Open(text, 5000, 5000);
        form.cmdEdit().setValue(true);
        EXPECT_TRUE(editor.loaded() && editor.Visible());
        EXPECT_EQ(m::TextEditorOpener, &form);
        EXPECT_EQ(editor.LastSignal, "Edit");
        EXPECT_TRUE(editor.Feature && Id(editor.Feature) == Id(text)) << "the editor edits the enquired text";
        return form;
    };
    frmTextEnquiry& form = open();
    form.cmdEdit().setValue(true);
    EXPECT_EQ(editor.LastSignal, "Refresh") << "reloaded, not opened anew";
    form.Signal().setText("Refresh");
    EXPECT_EQ(editor.LastSignal, "REFRESH");

    const std::size_t boxes = Prompter().boxes().size();
    form.cmdApplyClose().setValue(true);
    EXPECT_EQ(Prompter().boxes().size(), boxes) << "no question";
    EXPECT_FALSE(form.loaded());
    EXPECT_FALSE(editor.loaded());

    struct Case {
        const char* what;
        int answer;
        bool closes;
    };
    for (const Case c : {Case{"No keeps both", 7, false}, Case{"Yes closes both", 6, true}}) {
        SCOPED_TRACE(c.what);
        frmTextEnquiry& again = editor.loaded() ? form : open();
        Prompter().expect(c.answer, "Closing the Enquiry dialog will also close");
        again.closeFromControlMenu();
        EXPECT_EQ(Prompter().pending(), 0u);
        EXPECT_EQ(again.loaded(), !c.closes);
        EXPECT_EQ(editor.loaded(), !c.closes);
    }
}

// A window unloaded while its own apply runs (here by an extension's handler of the attribute
// trigger the text's change fires) lets the change finish without touching its controls: the
// text is written, the layer move that needed the window is left, the undo step is closed.
TEST_F(TextEnquiry, AWindowUnloadedDuringItsApplyEndsTheStepCleanly) {
    host_testing::RegisterScriptedSinks({"AttribSink"});
    const std::int32_t streets = Layer("Streets"), owners = Layer("Owners");
    const Late text = Text(5000, 5000, "Gate", streets);
    frmTextEnquiry& form = Open(text, 5000, 5000);
    TypeText(form, "Lane");
    PickLayer(form, owners);
    int closed = 0;
    host_testing::SetSinkHook([&](std::string_view sink, std::string_view event, com::VARIANT**) {
        if (sink != "AttribSink" || event != "UpdateTrigger" || !form.loaded()) return;
        ++closed;
        m::CloseEnquiryForms();
    });
    form.cmdApply().setValue(true);
    host_testing::SetSinkHook({});
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(form.loaded());
    EXPECT_FALSE(form.Feature);
    EXPECT_EQ(TextOf(text), "Lane");
    EXPECT_EQ(StoredLayer(text), streets);
    EXPECT_FALSE(vb::CBool(Undo().get("TransactionIsOpen")));
    EXPECT_EQ(UndoCaption(), "Undo Change Text");
}

// A window opened on a feature that is no text shows nothing of it and goes at the next
// word it is told.
TEST_F(TextEnquiry, AFeatureThatIsNoTextClosesItsWindowAtTheNextWord) {
    const Late line = Line({{4800, 5000}, {5200, 5000}}, false);
    FORMMGR_MODULE::SetFormNameForFeature(line, Area(line), Id(line), "TextEnquiry");
    DoubleTap(5000, 5000);
    auto* form = WindowOf<frmTextEnquiry>(line);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->CloseRequested);
    EXPECT_EQ(form->lblID().Caption(), "");
    EXPECT_EQ(form->lblText().Caption(), "");
    form->Signal().setText("Refresh");
    EXPECT_FALSE(form->loaded());
}

// The window grows with its text; a text taller than the screen keeps the buttons on it.
TEST_F(TextEnquiry, TheWindowFitsItsTextWithTheButtonsOnTheScreen) {
    std::string tall = "1";
    for (int i = 2; i <= 200; ++i) tall += "\r\n" + std::to_string(i);
    const struct {
        const char* what;
        std::string text;
        bool screenful;
    } cases[] = {{"one line", "Gate", false}, {"three lines", "North\r\nGate\r\nLane", false}, {"200 lines", tall, true}};
    double y = 5000 - 100 * pixel;
    double shortHeight = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        y += 40 * pixel;
        const Late text = Text(5000, y, "-");
        frmTextEnquiry& form = Open(text, 5000, y);
        form.setTop(0);
        // The text changes while the window is up, and the window is told.
        text.put("Text", Variant::from_utf8(c.text));
        form.Signal().setText("Refresh");
        const double screen = forms::Screen().Height();
        const double border = form.Height() - form.ScaleHeight();
        EXPECT_DOUBLE_EQ(form.pnlLower().Top(), form.lblText().Top() + form.lblText().Height());
        EXPECT_LE(form.Top() + border + form.cmdApply().Top() + form.pnlLower().Top() + form.cmdApply().Height(), screen);
        EXPECT_EQ(form.Height(), c.screenful ? screen
                                             : form.lblText().Top() + form.lblText().Height() + form.pnlLower().Height() + border);
        if (!shortHeight) shortHeight = form.Height();
        else EXPECT_GT(form.Height(), shortHeight);
        CloseForms();
    }
}

// The layer list follows the layers: a layer made while the window is open comes with
// "RefreshLayers"; a deleted text's list holds "Deletions" and the layer it had.
TEST_F(TextEnquiry, TheLayerListFollowsTheLayersAndADeletion) {
    const std::int32_t streets = Layer("Streets");
    const Late text = Text(5000, 5000, "Gate", streets);
    frmTextEnquiry& form = Open(text, 5000, 5000);
    const auto entries = [&] {
        std::vector<std::string> texts;
        for (std::int16_t i = 0; i < form.cmbLayer().ListCount(); ++i) texts.push_back(form.cmbLayer().List(i));
        return texts;
    };
    const std::int32_t later = Layer("Later");
    form.Signal().setText("RefreshLayers");
    const std::vector<std::string> all = entries();
    EXPECT_NE(std::find(all.begin(), all.end(), "Later"), all.end());
    EXPECT_EQ(form.cmbLayer().ItemData(form.cmbLayer().ListIndex()), streets);
    EXPECT_NE(later, streets);

    // Deleting it closes the window; enquired again by its ids, it is a deleted text.
    RECODE_MODULE::FeatureDelete(Area(text), Id(text));
    EXPECT_FALSE(form.loaded());
    FORMMGR_MODULE::GetFormForFeature(Area(text), Id(text));
    auto* deleted = dynamic_cast<frmTextEnquiry*>(m::aForm);
    ASSERT_NE(deleted, nullptr);
    forms::ComboBox& list = deleted->cmbLayer();
    std::vector<std::string> texts;
    for (std::int16_t i = 0; i < list.ListCount(); ++i) texts.push_back(list.List(i));
    EXPECT_EQ(texts, (std::vector<std::string>{"Deletions", "Streets"}));
    EXPECT_EQ(list.ItemData(list.ListIndex()), LAYERS_MODULE::DeletionsLayerID);
}

}  // namespace
