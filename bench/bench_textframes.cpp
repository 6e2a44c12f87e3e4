// 500 text frames of 400 characters each, laid out from the cached widths and drawn through
// the plot control's text frame into a 2000 x 2000 memory buffer as the control paints, against
// the same texts in the same frames laid out with QTextLayout and drawn by QPainter on an
// image, in the same run.
#include <random>
#include <string>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include "bench/qt_app.h"

#include "pagecomposer/TEXTGR.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/objects.h"

namespace gdi = platform::gdi;
using namespace pagecomposer;

namespace {

// Both cases lay out and draw the same 500 strings in the same grid of frames, one through
// clsTextGraphic on a memory device context, the other through QTextLayout and QPainter on a
// QImage. Strings come from texts() and rectangles from FrameAt(), so a change to either helper or
// to the shared constants moves both cases together. Objects and strings are made before the timed
// loops; clearing the surface, layout and drawing are inside them.
constexpr int kSize = 2000;
constexpr int kFrames = 500;
constexpr int kLength = 400;
constexpr double kScale = 4.0;  // pixels a millimetre
// 20 x 25 frames of 25 x 20 mm on a 500 x 500 mm sheet.
constexpr double kWidth = 25.0, kHeight = 20.0;
constexpr const char* kFont = "Times New Roman, 6";

// Built on the first call and then kept, so both cases get identical strings whichever runs first.
const std::vector<std::string>& texts() {
    static const std::vector<std::string> made = [] {
        std::mt19937 random(20261231);
        std::uniform_int_distribution<int> word(1, 9), letter('a', 'z');
        std::vector<std::string> t;
        for (int i = 0; i < kFrames; ++i) {
            std::string s;
            while (s.size() < kLength) {
                // The length is tested inside the word too: a nine-letter word begun at 396
                // characters stops after four, and the string ends at exactly 400.
                for (int n = word(random); n > 0 && s.size() < kLength; --n) s.push_back(static_cast<char>(letter(random)));
                if (s.size() < kLength) s.push_back(' ');
            }
            t.push_back(s);
        }
        return t;
    }();
    return made;
}

// The remainder picks the column and the integer quotient the row: frame 47 is column 7, row 2, at
// (175, 40) mm.
Rectangle FrameAt(int i) { return Rectangle((i % 20) * kWidth, (i / 20) * kHeight, kWidth, kHeight); }

void BM_TextFramesLayoutAndDraw(benchmark::State& state) {
    BenchGuiApp();
    auto screen = gdi::DeviceContext::display();
    auto dc = gdi::DeviceContext::memory(screen.get());
    const gdi::Handle bitmap = gdi::CreateCompatibleBitmap(screen.get(), kSize, kSize);
    dc->SelectObject(bitmap);
    std::vector<std::unique_ptr<clsTextGraphic>> frames;
    for (int i = 0; i < kFrames; ++i) {
        auto f = std::make_unique<clsTextGraphic>(FrameAt(i), "Text");
        f->GetStyle().LineColour = kNoColour;
        f->SetTextAlign(taLeft);
        f->SetText(texts()[static_cast<std::size_t>(i)]);
        frames.push_back(std::move(f));
    }
    DrawContext context;
    context.dc = dc.get();
    // Paper y grows upwards and device y downwards, hence the negative scale and the offset: y =
    // 20 mm lands on pixel row 2000 - 80 = 1920.
    context.paperToDevice = clsTransform(kScale, 0.0, 0.0, -kScale, 0.0, kSize);
    for (auto _ : state) {
        dc->PatBlt(0, 0, kSize, kSize, gdi::WHITENESS);
        for (auto& f : frames) {
            f->SetFontSpec(kFont);  // stale: laid out again
            f->Draw(context);
        }
        benchmark::DoNotOptimize(qimage(dc->surface()).constBits());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    // The bitmap is still selected in the context, so the context goes before the bitmap is
    // deleted.
    dc.reset();
    gdi::DeleteObject(bitmap);
}

void BM_QTextLayoutFrames(benchmark::State& state) {
    BenchGuiApp();
    QImage image(kSize, kSize, QImage::Format_RGB32);
    QFont font("Liberation Serif");
    // 6 points are 2.117 mm, or 8.47 pixels at this scale; times 0.86 that is 7.28, which the cast
    // cuts to 7.
    font.setPixelSize(static_cast<int>(6 * 25.4 / 72 * kScale * 0.86));  // about the cell height's em
    std::vector<QString> strings;
    for (const auto& t : texts()) strings.push_back(QString::fromLatin1(t.data(), static_cast<int>(t.size())));
    const double margin = 2.0 * kScale, lineWidth = (kWidth - 4.0) * kScale, bottom = (kHeight - 2.0) * kScale;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        for (int i = 0; i < kFrames; ++i) {
            const Rectangle r = FrameAt(i);
            const QPointF origin(r.MinX() * kScale + margin, kSize - r.MaxY() * kScale + margin);
            QTextLayout layout(strings[static_cast<std::size_t>(i)], font);
            layout.beginLayout();
            double y = 0;
            for (;;) {
                QTextLine line = layout.createLine();
                if (!line.isValid()) break;
                line.setLineWidth(lineWidth);
                line.setPosition(QPointF(0, y));
                y += line.height();
                // y counts from an origin already one margin down, so the limit is 72 - 8 = 64
                // pixels. The test follows the placing, so the line that crosses the limit is
                // still drawn, as the last one.
                if (y > bottom - margin) break;
            }
            layout.endLayout();
            layout.draw(&painter, origin);
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

}  // namespace

BENCHMARK(BM_TextFramesLayoutAndDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextLayoutFrames)->Unit(benchmark::kMillisecond);
