// Meta-text frames on the hosted control: the translation run over the servers of a test
// module (one instance per server and run, only classes of the "MetaText Servers" category
// made) and the host's TranslateMetaText event; the automation member's server; duplicates;
// the tag highlighted in design and the translation shown in preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "pagecomposer/METATEXT.h"
#include "pagecomposer/PGRAPHIC.h"
#include "pagecomposer/tests/control_testing.h"
#include "pagecomposer/tests/metatext_module.h"
#include "pagecomposer/tests/pagecomposer_testing.h"
#include "platform/com/bstr.h"

using namespace pagecomposer;
using namespace pagecomposer_testing;
namespace gdi = platform::gdi;

namespace {

// Both Asked and AnswerForTheTag pick the translation event out of the sink's traffic by this
// number.
constexpr com::DISPID kTranslateMetaText = 9;

// Each test starts with the module registered, its log empty, a new template open and no recorded
// events. Tests add frames with Meta, start a run, then compare the module's log, the host's
// events and the frames' translations.
class MetaTexts : public HostedControl {
protected:
    void SetUp() override {
        HostedControl::SetUp();
        const metatext_test::Module module = metatext_test::LoadModule();
        clearLog = module.clear;
        readLog = module.log;
        ASSERT_TRUE(clearLog && readLog) << module.error;
        tpl().New("");
        // Emptied after New, so that nothing raised while the template opens is counted as part of
        // a run.
        sink.events.clear();
    }
    PlotTemplate& tpl() { return plot->GetTemplate(); }
    // The server goes in before the tag, the order the automation member needs, since putting a
    // server there empties the tag. The returned frame belongs to the template, so the pointer
    // must not be used after Close.
    clsMetaTextGraphic* Meta(const std::string& name, const std::string& tag, const std::string& server) {
        auto* meta = new clsMetaTextGraphic(Rectangle(10, 10, 60, 12), name);
        meta->SetMetaTextServer(server);
        meta->SetText(tag);
        EXPECT_TRUE(tpl().AddGraphic(meta, false));
        return meta;
    }
    std::string Log() const { return readLog(); }
    // The events TranslateMetaText carried, as "tag|translation".
    std::vector<std::string> Asked() const {
        std::vector<std::string> out;
        for (const auto& e : sink.events)
            if (e.id == kTranslateMetaText)
                out.push_back(com::bstr_to_1252(e.args[0].bstrVal) + "|" + com::bstr_to_1252(e.args[1].bstrVal));
        return out;
    }

    metatext_test::ClearFunction clearLog = nullptr;
    metatext_test::LogFunction readLog = nullptr;
};

// The handler's answer: "for " and the tag, written into the by-reference translation.
void AnswerForTheTag(com::DISPID id, com::DISPPARAMS* params) {
    // COM passes event arguments last first: the translation is rgvarg[0] and the tag rgvarg[1].
    // The sink's recorded args, read in Asked, run the other way round.
    if (id != kTranslateMetaText) return;
    com::BSTR* translation = params->rgvarg[0].pbstrVal;
    const std::string tag = com::bstr_to_utf8(*params->rgvarg[1].pbstrVal);
    // The by-reference string belongs to the caller, so the old one is freed before its pointer is
    // overwritten; without this it would leak.
    com::SysFreeString(*translation);
    *translation = com::bstr_from_utf8("for " + tag);
}

}  // namespace

// The running number in the translations proves the sharing: two instances would both answer
// "(1)".
TEST_F(MetaTexts, FramesOfOneServerShareOneInstanceForTheRun) {
    auto* date = Meta("Date", "<DATE>", metatext_test::kCountingProgId);
    auto* sheet = Meta("Sheet", "<SHEET>", metatext_test::kCountingProgId);
    auto* silent = Meta("Silent", metatext_test::kSilentTag, metatext_test::kCountingProgId);
    // An old value is planted so that the empty result below shows it was replaced, not merely
    // never set.
    silent->SetTranslation("from the last print");
    plot->TranslateMetaTexts();
    // The order is part of the contract pinned here: areas before begin, tags in the order the
    // frames were added, end before the instance is released.
    EXPECT_EQ(Log(),
              "counting made; counting areas ''; counting begin; counting translate <DATE>; "
              "counting translate <SHEET>; counting translate <SILENT>; counting end; counting freed");
    EXPECT_EQ(date->GetTranslation(), "<DATE> (1)");
    EXPECT_EQ(sheet->GetTranslation(), "<SHEET> (2)");
    EXPECT_EQ(silent->GetTranslation(), "") << "no string handed back";
    EXPECT_TRUE(Asked().empty());

    // A server lives for one run only: the next print makes it anew.
    clearLog();
    plot->TranslateMetaTexts();
    EXPECT_EQ(Log().rfind("counting made; counting areas ''; counting begin;", 0), 0u) << Log();
    // The number is back at 1 because the second run counts in a new instance.
    EXPECT_EQ(date->GetTranslation(), "<DATE> (1)");

    // Nothing runs while no template is open.
    clearLog();
    tpl().Close();
    plot->TranslateMetaTexts();
    EXPECT_EQ(Log(), "");
}

// Two frames with the failing server stand between two good ones, so each case also shows that a
// failure does not stop the run or disturb the server already made.
TEST_F(MetaTexts, OnlyClassesOfTheCategoryAreMadeTheRestFail) {
    struct Case {
        const char* what;
        std::string progId;
    };
    const Case cases[] = {
        {"registered outside the category", metatext_test::kStrayProgId},
        {"the same class by its identifier", metatext_test::CLSID_StrayTags.to_string()},
        {"unknown", "No.Such.Server.1"},
        {"a module's path", METATEXT_TEST_MODULE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens a new template, so the frames of the case before do not take part and
        // the numbers start at 1.
        tpl().New("");
        clearLog();
        auto* before = Meta("Before", "<A>", metatext_test::kCountingProgId);
        auto* bad = Meta("Bad", "<B>", c.progId);
        auto* again = Meta("Again", "<C>", c.progId);
        auto* after = Meta("After", "<D>", metatext_test::kCountingProgId);
        plot->TranslateMetaTexts();
        EXPECT_EQ(bad->GetTranslation(), kFailedTranslation);
        EXPECT_EQ(again->GetTranslation(), kFailedTranslation);
        EXPECT_EQ(before->GetTranslation(), "<A> (1)");
        // The number goes from 1 to 2 across the two failed frames, so the same counting instance
        // served both "<A>" and "<D>".
        EXPECT_EQ(after->GetTranslation(), "<D> (2)");
        EXPECT_EQ(Log().find("stray"), std::string::npos) << Log();
        // A frame whose server fails gets the failure text; it does not fall back to asking the
        // host.
        EXPECT_TRUE(Asked().empty());
    }
}

// An empty server name sends the tag to the host's event, while the served frame between the two
// goes to its server and raises no event.
TEST_F(MetaTexts, FramesWithoutAServerAskTheHost) {
    auto* user = Meta("User", "User", "");
    auto* served = Meta("Served", "<DATE>", metatext_test::kCountingProgId);
    // The literal is split because a hex escape takes in every hex digit after it: unsplit, the
    // final e would become part of the escape.
    auto* accented = Meta("Accented", "Stra\xDF" "e", "");
    sink.onEvent = AnswerForTheTag;
    plot->TranslateMetaTexts();
    EXPECT_EQ(Asked(), (std::vector<std::string>{"User|", "Stra\xDF" "e|"})) << "the tag, an empty translation";
    EXPECT_EQ(user->GetTranslation(), "for User");
    EXPECT_EQ(accented->GetTranslation(), "for Stra\xDF" "e") << "stored as single-byte text";
    EXPECT_EQ(served->GetTranslation(), "<DATE> (1)");

    // A host that leaves the translation alone prints an empty text.
    sink.onEvent = nullptr;
    sink.events.clear();
    plot->TranslateMetaTexts();
    // The sink still records events with no handler set, so both questions are seen, and the
    // earlier answers are replaced by empty texts.
    EXPECT_EQ(Asked().size(), 2u);
    EXPECT_EQ(user->GetTranslation(), "");
    EXPECT_EQ(accented->GetTranslation(), "");
}

// The plot programs reach the same run through the view's own interface, beside IPageshow.
TEST_F(MetaTexts, TheViewHandsTheRunToProgramsThroughItsOwnInterface) {
    auto* served = Meta("Served", "<DATE>", metatext_test::kCountingProgId);
    auto* user = Meta("User", "User", "");
    sink.onEvent = AnswerForTheTag;
    // The query starts from the control's IPageshow pointer, as a program holding only that
    // interface would do.
    auto translation = com::Ptr<IMetaTextTranslation>::query(static_cast<IPageshow*>(plot), IID_IMetaTextTranslation);
    ASSERT_TRUE(translation);
    ASSERT_EQ(translation->TranslateMetaTexts(), com::S_OK);
    EXPECT_EQ(served->GetTranslation(), "<DATE> (1)");
    EXPECT_EQ(user->GetTranslation(), "for User");
    EXPECT_EQ(Log(), "counting made; counting areas ''; counting begin; counting translate <DATE>; counting end; "
                     "counting freed");

    // Without a template open nothing is asked.
    tpl().Close();
    clearLog();
    sink.events.clear();
    EXPECT_EQ(translation->TranslateMetaTexts(), com::S_OK);
    EXPECT_TRUE(Asked().empty());
    EXPECT_EQ(Log(), "");
}

// The handler closes the template during the first event, which takes the remaining frames away
// under the running loop. The run must notice this before it touches the next frame.
TEST_F(MetaTexts, AHandlerThatClosesTheTemplateEndsTheRunSafely) {
    Meta("First", "One", "");
    Meta("Served", "<DATE>", metatext_test::kCountingProgId);
    Meta("Second", "Two", "");
    int asked = 0;
    sink.onEvent = [&](com::DISPID id, com::DISPPARAMS* params) {
        if (id != kTranslateMetaText) return;
        ++asked;
        // The answer is written before Close, so the run gets a translation back for a frame that
        // no longer exists.
        AnswerForTheTag(id, params);
        tpl().Close();
    };
    plot->TranslateMetaTexts();
    EXPECT_EQ(asked, 1);
    // The log does not even hold "counting made": a server is made when the run reaches its first
    // frame, not beforehand.
    EXPECT_EQ(Log(), "") << "the frames after it are gone with the template";
}

// The member is tested through wrappers of a meta-text frame and of a plain text frame, then a
// duplicate is checked for server, tag and translation.
TEST_F(MetaTexts, TheServerMemberClearsTheTagAndDuplicatesKeepTheServer) {
    auto* meta = Meta("Date", "<DATE>", "");
    auto* text = new clsTextGraphic(Rectangle(0, 0, 20, 10), "Plain");
    text->SetText("words");
    tpl().AddGraphic(text, false);
    auto wrapper = com::Ptr<IPlotGraphic>::adopt(WrapGraphic(meta));
    auto plain = com::Ptr<IPlotGraphic>::adopt(WrapGraphic(text));
    {
        // The block ends the recorder's life here, so its handler is taken off the notifier well
        // before Close destroys the graphic.
        NoticeRecorder notices(meta->GetNotifier());
        ASSERT_EQ(wrapper->put_MetaTextServer(com::BStr::from_utf8(metatext_test::kCountingProgId).get()), com::S_OK);
        EXPECT_EQ(notices.count(ntGraphicChanged), 1) << "repainted";
    }
    EXPECT_EQ(meta->GetMetaTextServer(), metatext_test::kCountingProgId);
    EXPECT_EQ(meta->GetText(), "") << "the tag is set after the server";
    com::BStr server;
    ASSERT_EQ(wrapper->get_MetaTextServer(server.receive()), com::S_OK);
    EXPECT_EQ(server.utf8(), metatext_test::kCountingProgId);
    // Other graphics have no server and keep their text.
    ASSERT_EQ(plain->put_MetaTextServer(com::BStr::from_utf8("X.Y.1").get()), com::S_OK);
    ASSERT_EQ(plain->get_MetaTextServer(server.receive()), com::S_OK);
    EXPECT_EQ(server.utf8(), "");
    EXPECT_EQ(text->GetText(), "words");

    // Putting the server emptied the tag, so it is set again; the run then gives the frame a
    // translation for the duplicate to carry over.
    meta->SetText("<SHEET>");
    plot->TranslateMetaTexts();
    tpl().Select(meta, smReplace);
    tpl().DuplicateSelection(clsDPoint(5, 5));
    // Three are the frame, the plain text and the copy. The duplicate becomes the selection, which
    // is how it is found below.
    ASSERT_EQ(tpl().GetGraphics()->GetCount(), 3);
    auto* copy = dynamic_cast<clsMetaTextGraphic*>(tpl().GetSelection()->At(0));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, meta);
    EXPECT_EQ(copy->GetMetaTextServer(), metatext_test::kCountingProgId);
    EXPECT_EQ(copy->GetText(), "<SHEET>");
    EXPECT_EQ(copy->GetTranslation(), "<SHEET> (1)");

    // A wrapper whose graphic is gone answers as the object model's wrappers do: S_OK and
    // an empty server, nothing put.
    tpl().Close();
    EXPECT_EQ(wrapper->get_MetaTextServer(server.receive()), com::S_OK);
    EXPECT_EQ(server.utf8(), "");
    EXPECT_EQ(wrapper->put_MetaTextServer(server.get()), com::S_OK);
}

namespace {

constexpr double kScale = 4.0;  // pixels a millimetre
// At this scale a frame of 60 x 40 mm at paper (0, 0) covers 240 x 160 pixels, x from 10 to 250
// and y from 290 up to 130, so it fits the canvas whole.
constexpr int kSide = 300, kLeft = 10, kBottom = 290;

// Each call draws on a new white canvas and returns its pixels row by row, so two results are
// equal just when the pictures are the same. The frame itself is kept between calls and may carry
// state from one mode to the next.
std::vector<gdi::Colour> Drawn(clsTextGraphic& frame, ViewMode mode) {
    Canvas canvas(kSide, kSide, kScale, kLeft, kBottom);
    canvas.context.mode = mode;
    frame.Draw(canvas.context);
    std::vector<gdi::Colour> out;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) out.push_back(canvas.at(x, y));
    return out;
}

int CountOf(const std::vector<gdi::Colour>& pixels, gdi::Colour colour) {
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), colour));
}

}  // namespace

// The frame is compared with plain text frames of the same size, colour and font, so the only
// differences left are the text shown and the inversion.
TEST(MetaTextDrawing, DesignShowsTheTagInvertedPreviewTheLastTranslation) {
    auto styled = [](clsTextGraphic& frame, const std::string& text) {
        frame.GetStyle().TextColour = 0x000000;
        frame.SetFontSpec("Arial, 8");
        frame.SetText(text);
    };
    clsMetaTextGraphic meta(Rectangle(0, 0, 60, 40), "Meta");
    styled(meta, "<DATE>");
    clsTextGraphic tag(Rectangle(0, 0, 60, 40), "Tag"), translated(Rectangle(0, 0, 60, 40), "Translated");
    styled(tag, "<DATE>");
    styled(translated, "31 Dec 2026");

    // Before the first print preview shows nothing of the tag.
    clsTextGraphic empty(Rectangle(0, 0, 60, 40), "Empty");
    styled(empty, "");
    EXPECT_EQ(Drawn(meta, vmPreview), Drawn(empty, vmPreview));

    meta.SetTranslation("31 Dec 2026");
    const auto design = Drawn(meta, vmDesign), plain = Drawn(tag, vmDesign);
    EXPECT_NE(design, plain);
    // The text is black, so inverting the box behind it turns the white around the letters black;
    // the 200 pixels keep a small change in the glyphs from passing as that.
    EXPECT_GT(CountOf(design, 0x000000), CountOf(plain, 0x000000) + 200) << "the line's box inverted";
    for (ViewMode mode : {vmPreview, vmPrint}) EXPECT_EQ(Drawn(meta, mode), Drawn(translated, mode)) << mode;
    // The preview and print drawings above laid out the translation in the same object; a layout
    // kept from them would show here.
    EXPECT_EQ(Drawn(meta, vmDesign), design) << "the tag laid out again after preview";
}
