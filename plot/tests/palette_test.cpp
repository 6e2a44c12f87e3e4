// The designer's line, colour and fill palettes over the real plot control: opened by the
// shell's commands, driven by mouse events on their client areas and Esc, read back from the
// template and its graphics.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "platform/com/bstr.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "plot/SHELL_MODULE.h"
#include "plot/frmColourPalette.h"
#include "plot/frmFillPalette.h"
#include "plot/frmLinePalette.h"
#include "plot/frmMainView.h"
#include "plot/tests/plot_testing.h"

namespace palette_test {

namespace fs = std::filesystem;
namespace com = platform::com;
namespace forms = platform::forms;
using namespace pagecomposer;
using namespace plot::SHELL_MODULE;
using plot::frmColourPalette;
using plot::frmFillPalette;
using plot::frmLinePalette;

constexpr std::int32_t kNoColour = frmColourPalette::kNoColour;

// The mouse on a palette's client area, at a point in twips (15 a pixel).
void Mouse(forms::Form& form, QEvent::Type type, double x, double y) {
    QWidget* client = form.clientWidget();
    const QPointF at(x / 15, y / 15);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, client->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(client, &event);
}
void Press(forms::Form& f, double x, double y) { Mouse(f, QEvent::MouseButtonPress, x, y); }
void Drag(forms::Form& f, double x, double y) { Mouse(f, QEvent::MouseMove, x, y); }
void Release(forms::Form& f, double x, double y) { Mouse(f, QEvent::MouseButtonRelease, x, y); }
void Click(forms::Form& f, double x, double y) { Press(f, x, y), Release(f, x, y); }
void Escape(forms::Form& f) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(f.widget(), &key);
}

// The centre of a palette cell at column c and row r (twips).
double CellX(int c) { return 120 + 480 * c + 187; }
double CellY(int r) { return 120 + 480 * r + 187; }
// A line palette row's y.
double RowY(int entry) { return entry == 10 ? 2655 : 240 + 240 * entry; }

// The designer's main window over the real plot control with the sample sheet open and the
// real palettes registered with the shell.
class Palettes : public ::testing::Test {
protected:
    void SetUp() override {
        plot_testing::StartGui();
        ASSERT_TRUE(plot_testing::Registered());
        frmLinePalette::Register();
        frmColourPalette::Register();
        frmFillPalette::Register();
        window.Mode = vmDesign;
        window.Title = "Sheetdesigner";
        window.Load();
        ASSERT_TRUE(window.pcView().object());
        window.Move(1500, 1200, 12000, 9000);
        window.Show();
        ASSERT_TRUE(window.OpenTemplate((fs::path(PLOT_TESTDATA) / "spool.lpt").string()));
        Tpl()->SelectionClear();
    }
    void TearDown() override {
        forms::setModalShowHook({});
        if (window.loaded()) window.Unload();
        for (const char* name : {"frmLinePalette", "frmColourPalette", "frmFillPalette"}) RegisterDesignerForm(name, {});
    }
    com::Ptr<IPlotTemplate> Tpl() { return window.Template(); }
    com::Ptr<IPlotGraphic> Graphic(const std::string& name) {
        com::Ptr<IPlotGraphic> graphic;
        const com::BStr text = com::BStr::from_utf8(name);
        Tpl()->FindGraphic(text.get(), graphic.put());
        return graphic;
    }
    void Select(std::initializer_list<const char*> names) {
        Tpl()->SelectionClear();
        for (const char* name : names) Tpl()->Select(Graphic(name).get(), smAdd);
    }
    std::int32_t LineStyle(const char* name) {
        LineStyleConstants v{};
        Graphic(name)->get_LineStyle(&v);
        return v;
    }
    std::int32_t FillStyle(const char* name) {
        FillStyleConstants v{};
        Graphic(name)->get_FillStyle(&v);
        return v;
    }
    std::int32_t LineColour(const char* name) {
        std::int32_t v = 0;
        Graphic(name)->get_LineColour(&v);
        return v;
    }
    // Opens a palette through its opener and acts on it once it is up; whether the palette
    // was still open after the act (it is closed then, so that the opener returns).
    template <class Palette>
    bool Open(const std::function<void()>& opener, const std::function<void(Palette&)>& act) {
        bool stayed = false, shown = false;
        forms::setModalShowHook([&](forms::Form& form) {
            shown = true;
            auto* palette = dynamic_cast<Palette*>(&form);
            if (!palette) {
                ADD_FAILURE() << "opened " << form.Name();
            } else {
                act(*palette);
            }
            if (form.loaded()) {
                stayed = true;
                form.Hide();
            }
        });
        opener();
        forms::setModalShowHook({});
        EXPECT_TRUE(shown);
        return stayed;
    }

    plot::frmMainView window{forms::ThisModule()};
};

// --- the line palette ---

TEST_F(Palettes, TheLinePaletteAppliesToTheSelectionOrTheDefault) {
    // Nothing selected: the 4-pixel line becomes the default, no graphic changes.
    Tpl()->put_DefaultLineStyle(lsSolid);
    EXPECT_FALSE(Open<frmLinePalette>(ShowLinePalette, [](frmLinePalette& p) {
        EXPECT_EQ(p.Chosen(), 1) << "the default marked";
        Click(p, 600, RowY(7));
    }));
    LineStyleConstants fallback{};
    Tpl()->get_DefaultLineStyle(&fallback);
    EXPECT_EQ(fallback, 120);
    EXPECT_EQ(LineStyle("Main"), 100);
    EXPECT_EQ(LineStyle("Title"), 100);

    // Two selected: no marked entry (entry 0 framed and chosen); a pick sets both.
    Select({"Main", "Title"});
    EXPECT_FALSE(Open<frmLinePalette>(ShowLinePalette, [](frmLinePalette& p) {
        EXPECT_EQ(p.Chosen(), 0);
        EXPECT_DOUBLE_EQ(p.shpFocus().Top(), 240 - 255.0 / 2 + 15);
        Click(p, 600, RowY(3));
    }));
    EXPECT_EQ(LineStyle("Main"), lsDash);
    EXPECT_EQ(LineStyle("Title"), lsDash);
    Tpl()->get_DefaultLineStyle(&fallback);
    EXPECT_EQ(fallback, 120);

    // One selected: its style is marked, the frame centred on its line.
    Select({"Title"});
    Graphic("Title")->put_LineStyle(static_cast<LineStyleConstants>(140));
    EXPECT_FALSE(Open<frmLinePalette>(ShowLinePalette, [](frmLinePalette& p) {
        EXPECT_EQ(p.Chosen(), 9);
        EXPECT_DOUBLE_EQ(p.shpFocus().Top(), RowY(9) - 255.0 / 2 + 15);
        // Dragging over the rows moves the frame; the last row marked is applied.
        Press(p, 600, RowY(2));
        Drag(p, 600, RowY(4) + 100);
        EXPECT_EQ(p.Chosen(), 4);
        Drag(p, 600, 2900);  // below every line: nothing changes
        EXPECT_EQ(p.Chosen(), 4);
        Release(p, 600, 2900);
    }));
    EXPECT_EQ(LineStyle("Title"), lsDashDot);
    EXPECT_FALSE(window.SharedGraphic) << "the graphic read on activation is let go";
}

TEST_F(Palettes, AStyleNotInTheLinePaletteMarksEntryZeroAndAnEmptyPressAppliesIt) {
    Select({"Main"});
    Graphic("Main")->put_LineStyle(static_cast<LineStyleConstants>(105));
    EXPECT_FALSE(Open<frmLinePalette>(ShowLinePalette, [](frmLinePalette& p) {
        EXPECT_EQ(p.Chosen(), 0);
        EXPECT_EQ(p.HitTest(50), -1);
        Click(p, 600, 50);  // above the first line
    }));
    EXPECT_EQ(LineStyle("Main"), lsTransparent);
}

TEST_F(Palettes, EscWritesNothingInAnyPalette) {
    Select({"Main"});
    Graphic("Main")->put_LineStyle(lsSolid);
    Graphic("Main")->put_FillStyle(fsSolid);
    Graphic("Main")->put_LineColour(0x123456);
    EXPECT_FALSE(Open<frmLinePalette>(ShowLinePalette, [](frmLinePalette& p) {
        Press(p, 600, RowY(8));  // a line marked, the button still held
        Escape(p);
    }));
    EXPECT_FALSE(Open<frmFillPalette>(ShowFillPalette, [](frmFillPalette& p) {
        EXPECT_EQ(p.Chosen(), 4);
        Press(p, CellX(3), CellY(0));
        Escape(p);
    }));
    EXPECT_FALSE(Open<frmColourPalette>([] { ShowColourPicker(cmLine); }, [](frmColourPalette& p) {
        EXPECT_EQ(p.Chosen(), -1) << "a colour no cell holds";
        Press(p, CellX(0), CellY(2));
        Escape(p);
    }));
    EXPECT_EQ(LineStyle("Main"), lsSolid);
    EXPECT_EQ(FillStyle("Main"), fsSolid);
    EXPECT_EQ(LineColour("Main"), 0x123456);
    // Mode 6 starting from no colour: cell 0 marked; Esc keeps the shared value.
    window.ColourValue = kNoColour;
    EXPECT_FALSE(Open<frmColourPalette>([] { ShowColourPicker(cmDialog); }, [](frmColourPalette& p) {
        EXPECT_EQ(p.Chosen(), 0);
        EXPECT_EQ(p.shpFill()(0).BorderWidth(), 3);
        Escape(p);
    }));
    EXPECT_EQ(window.ColourValue, kNoColour);
}

// --- the colour and fill palettes ---

TEST_F(Palettes, CellsAreHitStrictlyInside) {
    struct Case {
        double x, y;
        std::int16_t colour, fill;
    } cases[] = {
        {121, 121, 0, 0},   {494, 494, 0, 0},     {120, 300, -1, -1}, {495, 300, -1, -1},  // edges are outside
        {550, 300, -1, -1}, {CellX(1), CellY(0), 3, 1}, {CellX(1), CellY(1), 2, 5},
        {CellX(3), CellY(1), -1, 7}, {CellX(2), CellY(5), 17, -1}, {60, 60, -1, -1},
    };
    Open<frmColourPalette>([] { ShowColourPicker(cmDialog); }, [&](frmColourPalette& p) {
        for (const Case& c : cases) EXPECT_EQ(p.HitTest(c.x, c.y), c.colour) << c.x << "," << c.y;
    });
    Open<frmFillPalette>(ShowFillPalette, [&](frmFillPalette& p) {
        for (const Case& c : cases) EXPECT_EQ(p.HitTest(c.x, c.y), c.fill) << c.x << "," << c.y;
    });
}

TEST_F(Palettes, TheColourPaletteMarksDragsAndAppliesInItsMode) {
    // Two selected: nothing marked; a drag marks each cell in turn, the last one applies.
    Select({"Main", "Title"});
    EXPECT_FALSE(Open<frmColourPalette>([] { ShowColourPicker(cmLine); }, [](frmColourPalette& p) {
        EXPECT_EQ(p.Mode(), cmLine);
        EXPECT_EQ(p.Chosen(), -1);
        Press(p, CellX(0), CellY(2));
        EXPECT_EQ(p.shpFill()(6).BorderWidth(), 3);
        Drag(p, CellX(1), CellY(2));
        EXPECT_EQ(p.shpFill()(6).BorderWidth(), 1);
        EXPECT_EQ(p.shpFill()(7).BorderWidth(), 3);
        Drag(p, CellX(2), CellY(2));
        Drag(p, 1540, CellY(2));  // off the cells: the last cell stays marked
        EXPECT_EQ(p.Chosen(), 8);
        Release(p, 1540, CellY(2));
    }));
    EXPECT_EQ(LineColour("Main"), 0x00FF00);
    EXPECT_EQ(LineColour("Title"), 0x00FF00);
    EXPECT_FALSE(window.SharedGraphic) << "the shared reference is cleared";

    // A press and release outside every cell with nothing marked: the palette stays open.
    EXPECT_TRUE(Open<frmColourPalette>([] { ShowColourPicker(cmLine); }, [](frmColourPalette& p) {
        Click(p, 60, 60);
        EXPECT_FALSE(p.Tracking());
    }));
    EXPECT_EQ(LineColour("Main"), 0x00FF00);

    // Nothing selected: the mode's default is marked (white in two cells: the last one) and
    // a press outside applies it; cell 0 is no colour.
    Tpl()->SelectionClear();
    Tpl()->put_DefaultBackColour(0xFFFFFF);
    EXPECT_FALSE(Open<frmColourPalette>([] { ShowColourPicker(cmBack); }, [](frmColourPalette& p) {
        EXPECT_EQ(p.Chosen(), 5);
        EXPECT_EQ(p.shpFill()(4).BorderWidth(), 3);
        EXPECT_EQ(p.shpFill()(5).BorderWidth(), 3);
        Click(p, 60, 60);
    }));
    std::int32_t back = 0;
    Tpl()->get_DefaultBackColour(&back);
    EXPECT_EQ(back, 0xFFFFFF);
    EXPECT_FALSE(Open<frmColourPalette>([] { ShowColourPicker(cmText); }, [](frmColourPalette& p) {
        Click(p, CellX(0), CellY(0));
    }));
    std::int32_t text = 0;
    Tpl()->get_DefaultTextColour(&text);
    EXPECT_EQ(text, kNoColour);
    EXPECT_EQ(LineColour("Main"), 0x00FF00);

    // Mode 6: the pick goes to the shared value alone.
    window.ColourValue = 0x00FF00;
    EXPECT_FALSE(Open<frmColourPalette>([] { ShowColourPicker(cmDialog); }, [](frmColourPalette& p) {
        EXPECT_EQ(p.Chosen(), 8);
        Click(p, CellX(1), CellY(4));
    }));
    EXPECT_EQ(window.ColourValue, 0xFF0000);
    Tpl()->get_DefaultTextColour(&text);
    EXPECT_EQ(text, kNoColour);
}

TEST_F(Palettes, ABadColourModeShowsItsMessageAndWritesNothing) {
    platform::ui::ScriptedPrompter& boxes = platform::testing::scriptedPrompter();
    const std::size_t before = boxes.boxes().size();
    Tpl()->put_DefaultLineColour(0x123456);
    // Nothing selected: the read at activation and the write each show it once.
    boxes.expect(1, "Bad colour property value").expect(1, "Bad colour property value");
    EXPECT_FALSE(Open<frmColourPalette>([] { ShowColourPicker(7); }, [](frmColourPalette& p) {
        EXPECT_EQ(p.Chosen(), 3) << "the read answers 0: black";
        Click(p, CellX(0), CellY(2));
    }));
    ASSERT_EQ(boxes.boxes().size(), before + 2);
    EXPECT_EQ(boxes.boxes().back().text, "Bad colour property value");
    EXPECT_EQ(boxes.boxes().back().buttons, platform::ui::Buttons::OK);
    EXPECT_EQ(boxes.boxes().back().icon, platform::ui::Icon::None);
    std::int32_t line = 0;
    Tpl()->get_DefaultLineColour(&line);
    EXPECT_EQ(line, 0x123456);
    // Two selected: no read, one message a graphic.
    Select({"Main", "Title"});
    const std::int32_t main = LineColour("Main");
    boxes.expect(1, "Bad colour property value").expect(1, "Bad colour property value");
    EXPECT_FALSE(Open<frmColourPalette>([] { ShowColourPicker(0); }, [](frmColourPalette& p) {
        Click(p, CellX(0), CellY(2));
    }));
    EXPECT_EQ(boxes.boxes().size(), before + 4);
    EXPECT_EQ(LineColour("Main"), main);
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(Palettes, TheFillPaletteAppliesToTheSelectionOrTheDefault) {
    Tpl()->put_DefaultFillStyle(fsTransparent);
    EXPECT_FALSE(Open<frmFillPalette>(ShowFillPalette, [](frmFillPalette& p) {
        EXPECT_EQ(p.Chosen(), 0);
        Press(p, CellX(0), CellY(1));
        Drag(p, CellX(1), CellY(1));
        Release(p, CellX(1), CellY(1));
    }));
    FillStyleConstants fallback{};
    Tpl()->get_DefaultFillStyle(&fallback);
    EXPECT_EQ(fallback, fsHatchVert);
    EXPECT_EQ(FillStyle("Main"), fsTransparent);

    Select({"Title", "Main"});
    EXPECT_FALSE(Open<frmFillPalette>(ShowFillPalette, [](frmFillPalette& p) {
        EXPECT_EQ(p.Chosen(), -1);
        Click(p, CellX(3), CellY(1));
    }));
    EXPECT_EQ(FillStyle("Main"), fsHatchCrossDiag);
    EXPECT_EQ(FillStyle("Title"), fsHatchCrossDiag);

    Select({"Title"});
    Graphic("Title")->put_FillStyle(fsHatchFwdDiag);
    EXPECT_FALSE(Open<frmFillPalette>(ShowFillPalette, [](frmFillPalette& p) {
        EXPECT_EQ(p.Chosen(), 2);
        EXPECT_EQ(p.shpFill()(2).BorderWidth(), 3);
        Click(p, CellX(0), CellY(0));
    }));
    EXPECT_EQ(FillStyle("Title"), fsTransparent);
    EXPECT_EQ(FillStyle("Main"), fsHatchCrossDiag);
}

// --- how they look ---

TEST_F(Palettes, EachPaletteMatchesItsGolden) {
    Tpl()->put_DefaultLineStyle(static_cast<LineStyleConstants>(110));
    Tpl()->put_DefaultFillStyle(fsHatchCross);
    window.ColourValue = 0x00FFFF;
    const auto shot = [](forms::Form& p, const char* name) {
        platform::forms::doEvents();
        EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabTopLevel(p.widget()), name));
    };
    Open<frmLinePalette>(ShowLinePalette, [&](frmLinePalette& p) { shot(p, "plot_line_palette"); });
    Open<frmColourPalette>([] { ShowColourPicker(cmDialog); },
                           [&](frmColourPalette& p) { shot(p, "plot_colour_palette"); });
    Open<frmFillPalette>(ShowFillPalette, [&](frmFillPalette& p) { shot(p, "plot_fill_palette"); });
}

}  // namespace palette_test
