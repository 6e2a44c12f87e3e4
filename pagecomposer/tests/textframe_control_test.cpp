// Text frames and pictures on the hosted control: keys and characters sent to the control's
// window edit the focus text frame, the view's Paste reaches the focus graphic, and the page
// shows the three alignments, a turned frame and a frame being edited.
#include <gtest/gtest.h>

#include "pagecomposer/PICTURE.h"
#include "pagecomposer/TEXTGR.h"
#include "pagecomposer/tests/control_testing.h"
#include "platform/gdi/wmf.h"
#include "platform/testing/golden.h"
#include "platform/win/clipboard.h"
#include "platform/window/widget.h"

using namespace pagecomposer;
using namespace pagecomposer_testing;
namespace gdi = platform::gdi;

namespace {

// The fixture builds on HostedControl's control, view and plot. SetUp fills one page with five
// text frames and ends with "edited" as the focus graphic, already painted, so each test starts in
// the middle of an edit.
class TextOnThePage : public HostedControl {
protected:
    void SetUp() override {
        HostedControl::SetUp();
        PlotTemplate& tpl = plot->GetTemplate();
        tpl.New("");
        tpl.GetPage()->SetPaperExtent(210, 148);
        const char* words[] = {"Left aligned text wraps inside its frame", "Centred text wraps inside its frame",
                               "Right aligned text wraps inside its frame"};
        // The index is both the alignment passed to SetTextAlign and the choice of words. The
        // frames start at x 10, 75 and 140, and the last ends at 198, inside the 210 wide paper.
        for (int i = 0; i < 3; ++i) {
            auto* frame = new clsTextGraphic(Rectangle(10 + i * 65, 80, 58, 30), "Text");
            frame->GetStyle().TextColour = 0x000080;
            frame->SetFontSpec("Arial, 14");
            frame->SetTextAlign(i);
            frame->SetText(words[i]);
            tpl.AddGraphic(frame, true);
            frames.push_back(frame);
        }
        auto* turned = new clsTextGraphic(Rectangle(20, 20, 60, 25), "Text");
        turned->SetFontSpec("Times New Roman, 16, b");
        turned->SetTextAlign(taCentre);
        turned->SetText("Turned by 30\xB0");
        // The turn is about (50, 32.5), the middle of the rectangle from (20, 20) to (80, 45), so
        // the frame stays in its place on the page.
        turned->Transform(clsTransform(1.0, 1.0, DegreesToBinaryAngle(30), clsDPoint(50, 32.5)));
        tpl.AddGraphic(turned, true);
        edited = new clsTextGraphic(Rectangle(120, 15, 70, 40), "Text");
        edited->SetFontSpec("Courier New, 12");
        edited->SetTextAlign(taLeft);
        edited->SetText("hello");
        tpl.AddGraphic(edited, true);
        win::RECT client{};
        win::GetClientRect(Window(), &client);
        // Pixels become millimetres at 96 to the inch, then a fraction of the paper. A 400 by 300
        // client gives 0.504 across and 0.536 up; the smaller one times 0.95 shows the whole page
        // at a zoom of about 47.9.
        const double across = client.right * 25.4 / 96 / 210, up = client.bottom * 25.4 / 96 / 148;
        view->put_Zoom(100 * std::min(across, up) * 0.95);
        view->PanTo(105, 74);
        tpl.SetFocus(edited, nullptr);
        Paint();
    }
    // UpdateWindow paints only what has been invalidated, so the order matters. The wait is on the
    // container's window, which is the one grabbed for the golden picture.
    void Paint() {
        win::InvalidateRect(Window(), nullptr, false);
        win::UpdateWindow(Window());
        win::waitForPaint(container->window());
    }
    std::vector<clsTextGraphic*> frames;
    clsTextGraphic* edited = nullptr;
};

}  // namespace

TEST_F(TextOnThePage, KeysAndCharactersToTheControlEditTheFocusFrame) {
    ASSERT_EQ(edited->GetCaret(), 5) << "focus without a point: after the last character";
    // The text goes "hell", "Jhell", "Jhell\n", "Jhell\n!" while the caret goes 4, 0, 1, 5, 6, 7.
    // Refused characters move neither.
    Send(win::WM_KEYDOWN, 8);          // Backspace
    Send(win::WM_KEYDOWN, 36);         // Home
    Send(win::WM_CHAR, 'J');
    Send(win::WM_CHAR, 200);           // refused
    Send(win::WM_CHAR, 9);             // refused
    Send(win::WM_KEYDOWN, 35);         // End
    Send(win::WM_KEYDOWN, 13);         // Enter: LF ...
    Send(win::WM_CHAR, 13);            // ... and its CR refused
    Send(win::WM_CHAR, '!');
    EXPECT_EQ(edited->GetText(), "Jhell\n!");
    EXPECT_EQ(edited->GetCaret(), 7);
    Paint();
    clsDPoint top, bottom;
    EXPECT_TRUE(edited->GetCaretLine(&top, &bottom)) << "drawn with its caret on the second line";
    // Without the Paint above, the edited text would not have been laid out again; index 1 is the
    // line that Enter made.
    EXPECT_NEAR(top.y, edited->GetLines().at(1).box[0].y, 0.01);
}

TEST_F(TextOnThePage, PasteReachesTheFocusGraphic) {
    ASSERT_TRUE(win::OpenClipboard(0));
    win::EmptyClipboard();
    win::SetClipboardData(win::CF_TEXT, std::string("a\tb\r\n"));
    win::CloseClipboard();
    ASSERT_EQ(view->Paste(), com::S_OK);
    // The paste replaces "hello" whole: the tab turns into a space, the CR is dropped and the LF
    // stays.
    EXPECT_EQ(edited->GetText(), "a b\n");

    auto* picture = new clsPictureGraphic(Rectangle(10, 10, 40, 40), "Pic");
    plot->GetTemplate().AddGraphic(picture, true);
    plot->GetTemplate().SetFocus(picture, nullptr);
    EXPECT_EQ(edited->GetCaret(), -1) << "the focus moved on";
    ASSERT_TRUE(win::OpenClipboard(0));
    win::EmptyClipboard();
    const std::uint8_t eof[] = {1, 0, 9, 0, 0, 3, 12, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0};
    gdi::METAFILEPICT pict;
    pict.mm = gdi::MM_ANISOTROPIC;
    // With MM_ANISOTROPIC the extents count hundredths of a millimetre, so the picture suggests 10
    // by 10 mm.
    pict.xExt = 1000;
    pict.yExt = 1000;
    pict.hMF = gdi::SetMetaFileBitsEx(sizeof eof, eof);
    ASSERT_NE(pict.hMF, 0u);
    gdi::SetClipboardData(win::CF_METAFILEPICT, pict);
    gdi::DeleteMetaFile(pict.hMF);
    win::CloseClipboard();
    ASSERT_EQ(view->Paste(), com::S_OK);
    EXPECT_EQ(picture->GetImageType(), "Placeable Metafile");
    // The frame still holds the first paste, so the second went to the picture alone.
    EXPECT_EQ(edited->GetText(), "a b\n");
}

TEST_F(TextOnThePage, ShowsAlignmentsATurnedFrameAndAnEditedOne) {
    // Nothing is sent here: the picture is what SetUp painted, including the caret and edit look
    // of the focus frame.
    auto* window = win::Window::fromHandle(container->window());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(window), "pagecomposer-textframes-400x300"));
}
