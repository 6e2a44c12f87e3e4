#include <gtest/gtest.h>

#include "panelkit/OBTOOLBAR_PAINT.h"
#include "panelkit_testing.h"
#include "platform/forms/tests/forms_testing.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/syscolours.h"

namespace gdi = platform::gdi;
namespace vb = platform::vb;
using namespace panelkit;
using namespace panelkit::testing;

namespace {

// A strip of cells, each filled with its own colour (cell c: red c * 40).
QImage strip(int cells, int w = 16, int h = 15) {
    QImage img(cells * w, h, QImage::Format_RGB32);
    for (int c = 0; c < cells; ++c)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.setPixel(c * w + x, y, qRgb(c * 40, 10, 200));
    return img;
}

// A colour surface of its own.
struct Surface {
    std::unique_ptr<gdi::DeviceContext> dc = gdi::DeviceContext::memory();
    gdi::Handle bitmap, old;
    Surface(int w, int h) {
        // The bitmap is made explicitly at 32 bits because a new GDI memory context starts with a
        // monochrome bitmap of one pixel, which could not hold the colours read back.
        bitmap = gdi::CreateBitmap(w, h, 1, 32, nullptr);
        old = dc->SelectObject(bitmap);
    }
    // The old bitmap goes back first, since GDI does not delete a bitmap that is still selected.
    // The context itself ends after this body, so it is still usable here.
    ~Surface() {
        dc->SelectObject(old);
        gdi::DeleteObject(bitmap);
    }
};

// Plays both the owner of the buttons and the host of the layout, with fixed sizes and text
// measures, so that positions do not depend on a font or a window.
class Bar final : public ButtonOwner, public LayoutHost {
public:
    ObButtonsPtr buttons = ObButtons::create();
    // Declared after buttons because it is built from them.
    ObToolbarLayout layout{*this, buttons};
    // Empties the list from the front while buttons and layout both still exist; after this body
    // the layout is destroyed first.
    ~Bar() override {
        while (buttons->Count() > 0) buttons->Remove(Variant(1));
    }
    double controlWidth() const override { return 200; }
    double controlHeight() const override { return 60; }
    // Each character counts as 6 wide and a line as 14 high, so "abc" measures 18 by 14 and an
    // empty text 0 by 0.
    TextSize textExtent(const std::string& text) const override {
        return {static_cast<std::int32_t>(text.size()) * 6, text.empty() ? 0 : 14};
    }
    // A change neither lays out nor repaints here; the tests call the painter themselves.
    void ButtonChanged(Button&, const std::string&, const Variant&) override {}
    // Measuring on each addition gives a button its place by the time Add returns.
    void ButtonAdded(Button&) override { layout.MeasureButtons(); }
    // No child controls are supplied, so the tests keep to pushes, toggles and panels.
    EmbeddedPtr GetNewCombo(const std::string&) override { return nullptr; }
    EmbeddedPtr GetNewSpin() override { return nullptr; }
};

class PaintTest : public formstest::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        form = std::make_unique<formstest::frmBare>(module);
        form->Load();
        iml = &form->add<platform::forms::ImageList>("iml");
        clp = &form->add<platform::forms::PictureClip>("clp");
        bar = std::make_shared<Bar>();
        // The owner is set before any button is added, since additions report to it and rely on it
        // for their layout.
        bar->buttons->OwnerBar(bar);
        painter = std::make_unique<ObToolbarPainter>(bar->layout, *iml, *clp);
    }
    // Members are destroyed in reverse order: the painter goes first, then the bar whose layout it
    // refers to, and the form last, because it holds the two controls that the plain pointers
    // name.
    std::unique_ptr<formstest::frmBare> form;
    platform::forms::ImageList* iml = nullptr;
    platform::forms::PictureClip* clp = nullptr;
    std::shared_ptr<Bar> bar;
    std::unique_ptr<ObToolbarPainter> painter;
};

// Returns the error as its number and text in one string, or an empty string when nothing was
// raised. Other exceptions pass through.
std::string failure(const std::function<void()>& f) {
    try {
        f();
    } catch (const vb::VbError& e) {
        return std::to_string(e.number()) + " " + e.description();
    }
    return {};
}

}  // namespace

TEST_F(PaintTest, ImageSetsAreCutAndKeyed) {
    // The third name is empty, so that cell takes its column number and becomes "XStd.2". Its red
    // value is 2 * 40 = 80, which shows that the right cell was cut.
    painter->AddImageSet(platform::gdi::toImage(strip(4)), "Std", "open,save,,close");
    for (const char* key : {"XStd.open", "XStd.save", "XStd.2", "XStd.close"})
        EXPECT_TRUE(iml->hasKey(key)) << key;
    EXPECT_FALSE(iml->hasKey("xstd.open")) << "keys keep their case";
    EXPECT_EQ(qimage(iml->image("XStd.2").Picture()).pixelColor(3, 3).red(), 80);

    // Unnamed sets are numbered per bar; names are column numbers.
    painter->AddImageSet(platform::gdi::toImage(strip(2)));
    EXPECT_EQ(painter->IconSetIndex, 4444);
    EXPECT_TRUE(iml->hasKey("X4444.0"));
    EXPECT_TRUE(iml->hasKey("X4444.1"));
    painter->AddImageSet(platform::gdi::toImage(strip(1)));
    EXPECT_TRUE(iml->hasKey("X4445.0"));

    // Fewer cells than names: the cells there are, then the error naming the rest.
    EXPECT_EQ(failure([&] { painter->AddImageSet(platform::gdi::toImage(strip(2)), "Few", "a,b,c"); }),
              "20000 Image set 'Few' bitmap file does not contain images for 'c'.");
    EXPECT_TRUE(iml->hasKey("XFew.b"));
    // An existing key keeps its image; "Symbols" is one image named 0.
    painter->AddImageSet(platform::gdi::toImage(strip(4)), "Std", "save");
    // Red 40 is cell 1 of the first strip. The new strip would have put its cell 0, with red 0,
    // under this name.
    EXPECT_EQ(qimage(iml->image("XStd.save").Picture()).pixelColor(3, 3).red(), 40);
    QImage one(16, 15, QImage::Format_RGB32);
    one.fill(qRgb(1, 2, 3));
    painter->AddImageSet(platform::gdi::toImage(one), "Sym", "Symbols");
    EXPECT_TRUE(iml->hasKey("XSym.0"));

    // A cell size below 1 from a configuration file adds nothing and says which set.
    const int before = iml->ListImages().Count();
    for (auto [w, h] : {std::pair{0, 15}, {16, 0}, {-3, 15}})
        EXPECT_EQ(failure([&] { painter->AddImageSet(platform::gdi::toImage(strip(2)), "Bad", "a,b", Variant(w), Variant(h)); }),
                  "20000 Image set 'Bad' has an image size below 1 pixel.");
    EXPECT_EQ(iml->ListImages().Count(), before);
}

TEST_F(PaintTest, ProgressFillsItsShareOfThePanel) {
    auto p = bar->buttons->Add(bsPanel, "Status", "", "", "", {.SizingText = "W"});
    // The measured position is replaced by a fixed one. At 105 wide a full bar fills 100 pixels,
    // so each per cent is one pixel and the share can be read off directly.
    p->Left = p->GroundsLeft = 0;
    p->Top = p->GroundsTop = 0;
    p->Width = p->GroundsWidth = 105;
    p->Height = p->GroundsHeight = 23;
    Surface target(120, 30), buffer(120, 30);
    const auto highlight = gdi::GetSysColor(gdi::COLOR_HIGHLIGHT);
    for (auto [progress, filled] : {std::pair{0, 0}, {50, 50}, {100, 100}}) {
        p->Progress(static_cast<std::int16_t>(progress));
        painter->DrawButton(*target.dc, *buffer.dc, *p, 120, 30);
        int run = 0;
        while (target.dc->GetPixel(2 + run, 3) == highlight) ++run;
        EXPECT_EQ(run, filled) << progress;
    }
}

TEST_F(PaintTest, PushTogglesAndImages) {
    painter->AddImageSet(platform::gdi::toImage(strip(1)), "Std", "a");
    auto push = bar->buttons->Add(bsPush, "P", "", "Std.a", "");
    auto toggle = bar->buttons->Add(bsToggle, "T", "", "", "");
    Surface target(200, 60), buffer(200, 60);
    // The only cell of the strip is cell 0, whose red is 0.
    const auto imageColour = gdi::RGB(0, 10, 200);
    // Scans the button row by row and returns the first pixel in the image's colour, or -1, -1
    // when there is none. Comparing two results shows how far an image has moved.
    const auto firstImagePixel = [&](const Button& b) {
        for (int y = b.Top; y < b.Bottom(); ++y)
            for (int x = b.Left; x < b.Right(); ++x)
                if (target.dc->GetPixel(x, y) == imageColour) return std::pair{x, y};
        return std::pair{-1, -1};
    };
    painter->DrawButton(*target.dc, *buffer.dc, *push, 200, 60);
    const auto up = firstImagePixel(*push);
    // The shift is measured from this pixel, so the image has to be found in the raised state
    // first.
    ASSERT_NE(up.first, -1);
    push->IsDown = true;
    painter->DrawButton(*target.dc, *buffer.dc, *push, 200, 60);
    EXPECT_EQ(firstImagePixel(*push), std::pair(up.first + 1, up.second + 1)) << "pressed moves down right";

    // Latched and not hot: the halftone inside a two-pixel margin; hot: a plain face.
    toggle->Value(true);
    painter->DrawButton(*target.dc, *buffer.dc, *toggle, 200, 60);
    const auto face = gdi::GetSysColor(gdi::COLOR_BTNFACE);
    const auto light = gdi::GetSysColor(gdi::COLOR_BTNHIGHLIGHT);
    // Four pixels in is clear of the margin. The halftone alternates face and highlight, and
    // either may come first, so the checks ask that neighbours differ and that the pixel below
    // repeats the one to the right.
    const int x = toggle->Left + 4, y = toggle->Top + 4;
    const auto a = target.dc->GetPixel(x, y), b = target.dc->GetPixel(x + 1, y);
    EXPECT_TRUE((a == face && b == light) || (a == light && b == face));
    EXPECT_EQ(target.dc->GetPixel(x, y + 1), b);
    painter->hot = toggle.get();
    painter->DrawButton(*target.dc, *buffer.dc, *toggle, 200, 60);
    EXPECT_EQ(target.dc->GetPixel(x, y), face);
    EXPECT_EQ(target.dc->GetPixel(x + 1, y), face);

    // A push whose image is missing draws none and does not fail.
    auto missing = bar->buttons->Add(bsPush, "M", "", "Std.none", "");
    // Hot is cleared so the full paint shows the bar without a hot entry; the missing image must
    // not stop it.
    painter->hot = nullptr;
    painter->paint(*target.dc, *buffer.dc, 200, 60);
    EXPECT_EQ(firstImagePixel(*missing).first, -1);
}

TEST_F(PaintTest, PanelTextsShowImagesOrTheirAbsence) {
    painter->AddImageSet(platform::gdi::toImage(strip(1)), "Std", "a");
    Surface shown(120, 20), absent(120, 20);
    // Both start out white, so that anything drawn can be told from the background.
    for (auto* s : {&shown, &absent}) {
        const auto white = gdi::CreateSolidBrush(0xFFFFFF);
        s->dc->FillRect(gdi::RectL{0, 0, 120, 20}, white);
        gdi::DeleteObject(white);
    }
    // No character 0: the whole rest names the image.
    painter->DrawPanelText(std::string(kPanelImageMarker) + "Std.a", *shown.dc, {0, 0, 120, 20}, false);
    EXPECT_EQ(shown.dc->GetPixel(3, 3), gdi::RGB(0, 10, 200));
    // The key "nothing" ends at character 0 and is not in the list, so a replacement text is drawn
    // between "ab" and "cd".
    painter->DrawPanelText("ab" + std::string(kPanelImageMarker) + "nothing" + std::string(1, '\0') + "cd",
                           *absent.dc, {0, 0, 120, 20}, false);
    int ink = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 120; ++x) ink += absent.dc->GetPixel(x, y) != 0xFFFFFF;
    // A lower bound rather than an exact count, since glyph shapes depend on the font.
    EXPECT_GT(ink, 40) << "the text and \"<no image>\" are drawn";
}

TEST_F(PaintTest, RowSeparatorsBetweenLinesOnly) {
    // Ten buttons do not fit on one line of a bar 200 wide, so the layout wraps and at least one
    // button ends a line.
    for (int i = 0; i < 10; ++i) bar->buttons->Add(bsPush, "B" + std::to_string(i), "", "", "");
    ASSERT_TRUE(bar->buttons->item(Variant(10))->OnLastLine);
    Surface target(200, 60), buffer(200, 60);
    const auto shadow = gdi::GetSysColor(gdi::COLOR_BTNSHADOW);
    const auto ender = std::find_if(bar->buttons->entries().begin(), bar->buttons->entries().end(),
                                    [](const ButtonPtr& b) { return b->EndsLine; });
    ASSERT_NE(ender, bar->buttons->entries().end());
    // The separator lies directly below the line, at the bottom of the ground of the button that
    // ends it.
    const int row = (*ender)->GroundsBottom();
    painter->paint(*target.dc, *buffer.dc, 200, 60);
    EXPECT_EQ(target.dc->GetPixel(100, row), shadow);
    bar->layout.RowSeparators = false;
    // A new surface is needed because the separator painted before would still be on the old one.
    Surface fresh(200, 60);
    painter->paint(*fresh.dc, *buffer.dc, 200, 60);
    EXPECT_NE(fresh.dc->GetPixel(100, row), shadow);
}
