// The toolbar's layout: 500 entries (push buttons, toggles, panels, gaps) measured and laid
// out in lines wrapping at 800 pixels, against a QToolBar of the same 500 buttons laid out
// at that width. Offscreen unless a platform is set.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <QAction>
#include <QLayout>
#include <QToolBar>

#include "bench/qt_widget_app.h"
#include "panelkit/OBTOOLBAR_LAYOUT.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"

using namespace panelkit;

namespace {

// Two toolbars are filled with 500 entries in a repeating cycle of four, then laid out again in
// every timed pass. ObToolbarLayout works on an ObButtons collection and gets text sizes and the
// bar's width from Host; the QToolBar case puts actions and separators in the matching positions.
// Filling happens before the loops, so only the layout is timed.
constexpr int kEntries = 500;
constexpr int kWidth = 800;

std::string caption(int i) { return "Entry " + std::to_string(i); }

// Text in Arial 9 points, as the bar measures it.
class Host final : public LayoutHost, public ButtonOwner {
public:
    // A negative lfHeight asks for a character height, and 9 points at 96 dpi are 9 * 96 / 72 = 12
    // pixels. dc_ already exists here, since member initialisers run before the constructor's
    // body.
    Host() {
        platform::gdi::LogFont lf;
        lf.lfHeight = -12;
        lf.lfFaceName = "Arial";
        font_ = platform::gdi::CreateFontIndirect(lf);
        old_ = dc_->SelectObject(font_);
    }
    ~Host() override {
        // The old font goes back first, so that font_ is no longer selected when it is deleted;
        // dc_ is freed after this body.
        dc_->SelectObject(old_);
        platform::gdi::DeleteObject(font_);
    }
    double controlWidth() const override { return kWidth; }
    double controlHeight() const override { return 2000; }
    TextSize textExtent(const std::string& text) const override {
        const auto s = dc_->GetTextExtentPoint(text);
        return {s.cx, s.cy};
    }
    void ButtonChanged(Button&, const std::string&, const platform::com::Variant&) override {}
    void ButtonAdded(Button&) override {}
    EmbeddedPtr GetNewCombo(const std::string&) override { return nullptr; }
    EmbeddedPtr GetNewSpin() override { return nullptr; }

private:
    std::unique_ptr<platform::gdi::DeviceContext> dc_ = platform::gdi::DeviceContext::memory();
    platform::gdi::Handle font_ = 0, old_ = 0;
};

void BM_ObToolbarLayout(benchmark::State& state) {
    auto host = std::make_shared<Host>();
    auto buttons = ObButtons::create();
    buttons->OwnerBar(host);
    ObToolbarLayout layout(*host, buttons);
    for (int i = 0; i < kEntries; ++i) {
        const std::string command = "C" + std::to_string(i);
        switch (i % 4) {
        case 0: buttons->Add(bsPush, command, caption(i), "Std.Open", ""); break;
        case 1: buttons->Add(bsToggle, command, caption(i), "Std.Grid", ""); break;
        case 2: buttons->Add(bsPanel, command, "", "", "", {.SizingText = caption(i)}); break;
        default: buttons->AddGap(); break;
        }
    }
    for (auto _ : state) {
        // Set before each pass, inside the timed loop, so that a pass does not rest on the
        // measurements left by the one before.
        for (const auto& b : buttons->entries()) b->mLayoutDirty = true;
        layout.MeasureButtons();
        benchmark::DoNotOptimize(layout.IntegralLength);
    }
    while (buttons->Count() > 0) buttons->Remove(platform::com::Variant(1));
}
BENCHMARK(BM_ObToolbarLayout)->Unit(benchmark::kMicrosecond);

void BM_QToolBarLayout(benchmark::State& state) {
    BenchWidgetApp();
    QToolBar bar;
    for (int i = 0; i < kEntries; ++i) {
        if (i % 4 == 3) {
            bar.addSeparator();
            continue;
        }
        auto* action = bar.addAction(QString::fromStdString(caption(i)));
        action->setCheckable(i % 4 == 1);
    }
    bar.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Holds the last width set: the passes use 801, 800, 801 and so on, never the same width twice
    // running.
    int width = kWidth;
    for (auto _ : state) {
        // Alternate by a pixel so that each pass lays the bar out afresh.
        width = width == kWidth ? kWidth + 1 : kWidth;
        bar.resize(width, 30);
        bar.layout()->invalidate();
        // activate() returns at once on a layout that is already activated, so invalidate() has to
        // come first.
        bar.layout()->activate();
        benchmark::DoNotOptimize(bar.sizeHint());
    }
}
BENCHMARK(BM_QToolBarLayout)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
