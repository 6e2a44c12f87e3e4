// The selection handles of a view: the corner box's handle rectangles by selection mode,
// the drag bar of one selected text or symbol with its length settings, and how the view
// makes, keeps and replaces its handle object. On a window where a pixel is a millimetre.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/tests/symbol_files.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/SELHANDLE.h"
#include "core/view/tests/view_document_testing.h"
#include "core/view/tests/view_window_testing.h"
#include "platform/testing/testing.h"
#include "platform/win/display.h"
#include "platform/window/widget.h"

namespace selhandletest {
namespace {

using namespace viewtest;

constexpr std::int32_t NOTIFY_HANDLES_VISIBILITY = 0x2000B;
constexpr std::int32_t NOTIFY_HANDLES_RESTYLED = 0x2000C;

// The view over a document, which reads the settings the test writes.
class SelectionHandles : public ViewOverDocument<clsCoreView> {
protected:
    // The document reads these settings (and the symbol files); the view then makes its
    // handle object again, which reads [DragBar].
    void UseSettings(const std::string& text) {
        const std::string settings = (platform::testing::testHome() / "handles.ini").string();
        std::ofstream(settings, std::ios::binary) << symtest::WithSymbolFiles(text);
        doc->SetIniFileName(settings.c_str());
        view->OnNotify(NOTIFY_HANDLES_RESTYLED, nullptr, doc, nullptr);
    }
    void UseDragBar(const std::string& dragBarKeys = "") {
        UseSettings("[General]\nSelectionHandleStyle=DragBar\n[DragBar]\n" + dragBarKeys);
    }
    clsDragBar* Bar() const { return dynamic_cast<clsDragBar*>(view->GetSelectionHandles()); }

    template <class T>
    T* Add(T* feature) {
        EXPECT_EQ(AddToDoc(*doc, *world, feature), 0);
        return feature;
    }
    // A text whose baseline runs from pixel a to pixel b (a box 10 pixels high above it).
    clsText* AddText(const clsDPoint& a, const clsDPoint& b, std::int32_t alignment = TEXT_HALIGN_LEFT) {
        const clsDPoint bl = At(a.x, a.y), br = At(b.x, b.y);
        const clsDPoint points[5] = {bl, bl, br, clsDPoint(br.x, br.y + 10000), clsDPoint(bl.x, bl.y + 10000)};
        clsTextStyle style;
        style.hAlignment = alignment;
        return Add(new clsText(UNASSIGNED_LONG, 0, 5, points, Rectangle(points, 5), "Bar", "", 0, style, 0.0, 0));
    }
    // The bar's ends in view pixels.
    clsDPoint BarStart() const { return view->FromMapUnmagnified(Bar()->GetStart()); }
    clsDPoint BarEnd() const { return view->FromMapUnmagnified(Bar()->GetEnd()); }
    double BarPixels() const { return BarStart().Distance(BarEnd()); }
};

}  // namespace

TEST_F(SelectionHandles, TheViewHoldsTheStylesObjectAndReplacesItAsTheNoticesSay) {
    ASSERT_NE(view->GetSelectionHandles(), nullptr) << "made with the document";
    EXPECT_EQ(view->GetSelectionHandles()->GetKind(), SELECTION_HANDLES_BOX) << "corner handles by default";

    // The style changes with the settings; a change of visibility brings the new kind.
    const std::string settings = (platform::testing::testHome() / "style.ini").string();
    std::ofstream(settings, std::ios::binary)
        << symtest::WithSymbolFiles("[General]\nSelectionHandleStyle=DragBar\n");
    doc->SetIniFileName(settings.c_str());
    doc->SetSelectionHandlesVisible(false);
    clsSelectionHandles* bar = view->GetSelectionHandles();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetKind(), SELECTION_HANDLES_DRAG_BAR);
    doc->SetSelectionHandlesVisible(true);
    EXPECT_EQ(view->GetSelectionHandles(), bar) << "the same style keeps its object";
    view->OnNotify(NOTIFY_HANDLES_VISIBILITY, nullptr, doc, nullptr);
    EXPECT_EQ(view->GetSelectionHandles(), bar);
    view->OnNotify(NOTIFY_HANDLES_RESTYLED, nullptr, doc, nullptr);
    ASSERT_NE(view->GetSelectionHandles(), nullptr);
    EXPECT_EQ(view->GetSelectionHandles()->GetKind(), SELECTION_HANDLES_DRAG_BAR);
}

TEST_F(SelectionHandles, CornerHandlesReachOutPastTheirCornerAndBarelyIn) {
    // Scale handles 9 x 5; rotation handles of four sizes; rotate-and-scale handles 1 x 1,
    // whose w - 2 turns back inside the box.
    const std::filesystem::path bitmaps(symtest::BitmapFolder());
    symtest::WriteBmp(bitmaps / "h_scale.bmp", 9, 5);
    symtest::WriteBmp(bitmaps / "h_tl.bmp", 7, 3);
    symtest::WriteBmp(bitmaps / "h_tr.bmp", 11, 4);
    symtest::WriteBmp(bitmaps / "h_br.bmp", 5, 9);
    symtest::WriteBmp(bitmaps / "h_bl.bmp", 13, 6);
    symtest::WriteBmp(bitmaps / "h_one.bmp", 1, 1);
    UseSettings("[SystemBitmaps]\nScale=h_scale.bmp\nTopLeftRotation=h_tl.bmp\nTopRightRotation=h_tr.bmp\n"
                "BottomRightRotation=h_br.bmp\nBottomLeftRotation=h_bl.bmp\nTopLeftRotateAndScale=h_one.bmp\n"
                "TopRightRotateAndScale=h_one.bmp\nBottomRightRotateAndScale=h_one.bmp\n"
                "BottomLeftRotateAndScale=h_one.bmp\n");
    ASSERT_EQ(view->GetSelectionHandles()->GetKind(), SELECTION_HANDLES_BOX);

    // The selection covers pixels (60, 30) to (140, 70); grown by 2: 58..142 by 28..72.
    doc->SelectFeature(Add(NewLine({At(60, 70), At(140, 30)})));
    struct Case {
        std::int32_t mode;
        double x, y;
        std::int32_t handle;
    };
    const Case cases[] = {
        // Scale, 9 x 5: each handle reaches w + 2 = 11 out across and h + 2 = 7 up, or
        // w - 2 = 7 and h - 2 = 3 on the right and below.
        {0, 47.5, 21.5, 1}, {0, 46.5, 21.5, 0}, {0, 47.5, 20.5, 0},
        {0, 148.5, 21.5, 2}, {0, 149.5, 21.5, 0}, {0, 148.5, 20.5, 0},
        {0, 148.5, 74.5, 3}, {0, 149.5, 74.5, 0}, {0, 148.5, 75.5, 0},
        {0, 47.5, 74.5, 4}, {0, 46.5, 74.5, 0}, {0, 47.5, 75.5, 0},
        // Each handle ends at the grown box's corner, edges included.
        {0, 58, 28, 1}, {0, 58.5, 28, 0}, {0, 142, 72, 3}, {0, 141.5, 72, 0}, {0, 100, 50, 0},
        // Rotation: each corner by its own bitmap.
        {1, 49.5, 23.5, 1}, {1, 48.5, 23.5, 0},    // 7 x 3
        {1, 150.5, 22.5, 2}, {1, 150.5, 21.5, 0},  // 11 x 4
        {1, 144.5, 78.5, 3}, {1, 145.5, 78.5, 0},  // 5 x 9
        {1, 43.5, 75.5, 4}, {1, 43.5, 76.5, 0},    // 13 x 6
        // Rotate-and-scale, 1 x 1: the right handles lie one pixel inside the grown box.
        {2, 141.5, 27, 2}, {2, 140.5, 27, 0}, {2, 141.5, 71.5, 3}, {2, 142.5, 72, 0}, {2, 55.5, 25.5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.x << "," << c.y);
        doc->SetSelectionMode(c.mode);
        EXPECT_EQ(view->IsSelectionHandlesHitAt(Pixel(c.x, c.y)), c.handle);
    }
}

TEST_F(SelectionHandles, NoSelectionHasNoHandlesNearTheMapOrigin) {
    // Empty bounds sit at the map origin, pixel (0, 100), where nothing is drawn.
    symtest::WriteBmp(std::filesystem::path(symtest::BitmapFolder()) / "h_scale.bmp", 9, 5);
    UseSettings("[SystemBitmaps]\nScale=h_scale.bmp\n");
    const clsDPoint origin = view->FromMapUnmagnified(clsDPoint(0, 0));
    EXPECT_EQ(view->IsSelectionHandlesHitAt(Pixel(origin.x - 5, origin.y - 5)), 0);
    clsPolyline* line = Add(NewLine({At(60, 70), At(140, 30)}));
    doc->SelectFeature(line);
    doc->DeselectFeature(line);
    EXPECT_EQ(view->IsSelectionHandlesHitAt(Pixel(origin.x - 5, origin.y - 5)), 0);
}

TEST_F(SelectionHandles, TheDragBarIsOnlyForOneSelectedTextOrSymbol) {
    UseDragBar();
    clsText* text = AddText(Pixel(50, 60), Pixel(90, 60));
    clsText* second = AddText(Pixel(50, 80), Pixel(90, 80));
    clsSymbol* symbol = Add(new clsSymbol(0, At(120, 40)));
    clsPolyline* line = Add(NewLine({At(20, 20), At(60, 20)}));
    struct Case {
        const char* name;
        std::vector<clsDrawnObject*> selected;
        clsFeature* kept;
    };
    const std::vector<Case> cases = {
        {"one text", {text}, text},
        {"one symbol", {symbol}, symbol},
        {"a line", {line}, nullptr},
        {"two texts", {text, second}, nullptr},
        {"a text and a line", {text, line}, nullptr},
        {"nothing", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->ClearSelection();
        for (clsDrawnObject* feature : c.selected) doc->SelectFeature(feature);
        ASSERT_NE(Bar(), nullptr);
        EXPECT_EQ(Bar()->GetFeature(), c.kept) << "the selection's notices update the bar";
        EXPECT_EQ(view->IsSelectionHandlesHitAt(Pixel(70, 60)), c.kept == text ? 1 : 0);
        if (c.kept == symbol) {
            // Without a shape the symbol's baseline is its point: a bar of no length, drawn
            // nowhere and hit nowhere.
            EXPECT_EQ(Bar()->GetStart().x, Bar()->GetEnd().x);
            EXPECT_EQ(Bar()->GetStart().y, Bar()->GetEnd().y);
            EXPECT_EQ(Bar()->GetStart().x, At(120, 40).x) << "no length is no number";
            EXPECT_EQ(view->IsSelectionHandlesHitAt(Pixel(120, 40)), 0);
        }
        if (!c.kept) {
            EXPECT_TRUE(Bar()->GetBounds().IsEmpty());
            EXPECT_EQ(view->IsSelectionHandlesHitAt(view->FromMapUnmagnified(clsDPoint(0, 0))), 0)
                << "no bar, none at the map origin either";
        }
    }
}

TEST_F(SelectionHandles, TheBarsLengthFollowsTheDragBarSettings) {
    // A baseline 40 pixels long.
    struct Case {
        const char* keys;
        double pixels;
    };
    const Case cases[] = {
        {"", 40},                                                     // multiplier 0 taken as 1
        {"VariableLengthTextMult=0.5\n", 20},
        {"VariableLengthTextMult=2\n", 80},
        {"VariableLengthTextMult=0.5\nMinLengthInPixels=30\n", 30},
        {"VariableLengthTextMult=2\nMaxLengthInPixels=50\n", 50},
        {"VariableLengthTextMult=0.01\n", 1},                         // the default minimum
        {"VariableLengthTextMult=0.01\nMinLengthInPixels=0\n", 0.4},  // 0: no minimum
        {"VariableLengthTextMult=1000\n", 32000},                     // the default maximum
        {"VariableLengthTextMult=1000\nMaxLengthInPixels=0\n", 40000},
        {"FixedLengthInPixels=25\nMinLengthInPixels=30\nVariableLengthTextMult=3\n", 25},
    };
    clsText* text = AddText(Pixel(50, 60), Pixel(90, 60));
    doc->SelectFeature(text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        UseDragBar(c.keys);
        ASSERT_EQ(Bar()->GetFeature(), text);
        EXPECT_NEAR(BarPixels(), c.pixels, 1e-6);
        EXPECT_NEAR(BarStart().x, 50, 1e-9);
        EXPECT_NEAR(BarEnd().y, 60, 1e-9) << "along the baseline";
    }
}

TEST_F(SelectionHandles, AFixedBarKeepsItsPixelsAtEveryZoomAndAVariableOneDoesNot) {
    // A sloping baseline 50 pixels long: 30 across, 40 up.
    clsText* text = AddText(Pixel(50, 60), Pixel(80, 20));
    doc->SelectFeature(text);
    UseDragBar("FixedLengthInPixels=25\n");
    for (const double zoom : {view->GetZoom(), view->GetZoom() * 3, view->GetZoom() / 7}) {
        SCOPED_TRACE(zoom);
        view->SetZoom(zoom);
        EXPECT_NEAR(BarPixels(), 25, 1e-6);
        const clsDPoint start = BarStart(), end = BarEnd();
        EXPECT_NEAR((end.x - start.x) / 25, 30.0 / 50, 1e-9) << "the baseline's direction";
        EXPECT_NEAR((end.y - start.y) / 25, -40.0 / 50, 1e-9);
    }
    UseDragBar();
    const double before = BarPixels();
    view->SetZoom(view->GetZoom() * 2);
    EXPECT_NEAR(BarPixels(), before / 2, 1e-6) << "as long as the baseline at any zoom";
}

TEST_F(SelectionHandles, TheBarStartsWhereTheTextIsAligned) {
    UseDragBar();
    struct Case {
        std::int32_t alignment;
        double startX;
    };
    for (const Case& c : {Case{TEXT_HALIGN_LEFT, 50}, Case{TEXT_HALIGN_CENTRE, 70}, Case{TEXT_HALIGN_RIGHT, 90}}) {
        SCOPED_TRACE(c.alignment);
        doc->ClearSelection();
        doc->SelectFeature(AddText(Pixel(50, 60), Pixel(90, 60), c.alignment));
        EXPECT_NEAR(BarStart().x, c.startX, 1e-9);
        EXPECT_NEAR(BarEnd().x, c.startX + 40, 1e-9) << "as long as the baseline, beyond the text if need be";
        EXPECT_NEAR(BarStart().y, 60, 1e-9);
    }
}

TEST_F(SelectionHandles, TheBarIsHitWithinFourPixelsOfItsSegment) {
    UseDragBar();
    doc->SelectFeature(AddText(Pixel(50, 60), Pixel(90, 60)));
    struct Case {
        double x, y;
        std::int32_t handle;
    };
    const Case cases[] = {
        {70, 63.9, 1}, {70, 64.1, 0}, {70, 56.1, 1}, {70, 55.9, 0},  // across the bar
        {93.9, 60, 1}, {94.1, 60, 0}, {46.1, 60, 1}, {45.9, 60, 0},  // past its ends
        {92.5, 62.5, 1}, {93, 63, 0},                                 // round its end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(view->IsSelectionHandlesHitAt(Pixel(c.x, c.y)), c.handle);
    }
}

TEST_F(SelectionHandles, TheViewDrawsTheBarOfTheSelectedText) {
    UseDragBar();
    const auto blue = [this] {
        view->InvalidateAll(true);
        win::UpdateWindow(view->GetWindow());
        const QImage& image = win::Window::fromHandle(view->GetWindow())->clientImage();
        int count = 0;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y) count += image.pixel(x, y) == qRgb(0, 0, 255);
        return count;
    };
    doc->SelectFeature(AddText(Pixel(50, 60), Pixel(90, 60)));
    const int bar = blue();
    EXPECT_GE(bar, 2 * 39) << "two pixels wide";
    EXPECT_LT(bar, 4 * 42);
    doc->ClearSelection();
    EXPECT_EQ(blue(), 0);
}

TEST_F(SelectionHandles, ATextThatLeavesTheSelectionUnseenIsForgottenOnRecompute) {
    UseDragBar();
    clsText* text = AddText(Pixel(50, 60), Pixel(90, 60));
    doc->SelectFeature(text);
    ASSERT_EQ(Bar()->GetFeature(), text);
    // The selection changes without telling anyone (as when its member went away), and the
    // next zoom recomputes the bar.
    doc->GetActiveSelection()->RemoveHandler(static_cast<clsNotifyObject*>(doc));
    doc->DeselectFeature(text);
    view->SetZoom(view->GetZoom() * 2);
    EXPECT_EQ(Bar()->GetFeature(), nullptr);
    EXPECT_EQ(view->IsSelectionHandlesHitAt(Pixel(70, 60)), 0);
}

// A press on the bar or on a corner handle of a lone text drags it about its first point;
// the bar stays drawn meanwhile (no drag flag), corner handles do not.
TEST_F(SelectionHandles, APressOnAHandleOfALoneTextPivotsOnItsFirstPoint) {
    for (const bool bar : {true, false}) {
        SCOPED_TRACE(bar ? "drag bar" : "corner handles");
        if (bar) UseDragBar();
        else UseSettings("");
        doc->ClearSelection();
        clsText* text = AddText(Pixel(50, 60), Pixel(90, 60));
        doc->SelectFeature(text);
        clsDPoint first;
        text->GetPoint(0, &first);
        const clsDPoint press = bar ? Pixel(70, 60) : Pixel(47, 47);
        EXPECT_NE(view->IsSelectionHandlesHitAt(press), 0);
        EXPECT_EQ(view->DragAt(press), clsCoreView::DRAG_SCALE);
        EXPECT_NEAR(view->GetDragState().pivot.x, first.x, 1e-6);
        EXPECT_NEAR(view->GetDragState().pivot.y, first.y, 1e-6);
        EXPECT_EQ(view->GetDragFlag(), !bar);
        view->EndDrag();
        EXPECT_FALSE(view->IsDragging());
    }
}

}  // namespace selhandletest
