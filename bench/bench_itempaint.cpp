// Drawing 100,000 item texts (an icon, two columns, a colour command) with the item painter
// on a memory device context, against QPainter::drawText of the same plain texts on an
// image of the same size, in the same run.
#include <random>
#include <string>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "bench/qt_app.h"

#include "obctrls/ITEMPAINT.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/image_qt.h"
#include "platform/win/resources.h"

namespace gdi = platform::gdi;
namespace win = platform::win;

namespace {

constexpr int kItems = 100000;
constexpr int kWidth = 400;
constexpr int kHeight = 18;  // one item row, drawn over and over as a list repaints

struct Item {
    std::string coded;  // icon, name, column, size, column, colour command, state
    std::string plain;  // the same words as one plain text
};

// Built on the first call and then shared, so both benchmarks draw the same words. Each calls it
// before its timed loop, which keeps the building out of the measured time.
const std::vector<Item>& Items() {
    static const std::vector<Item> items = [] {
        std::mt19937 random(20261219);
        std::uniform_int_distribution<int> icon(1, 2), number(0, 99999), colour(0, 255);
        std::vector<Item> v;
        v.reserve(kItems);
        for (int i = 0; i < kItems; ++i) {
            const std::string name = "Layer " + std::to_string(number(random));
            const std::string size = std::to_string(number(random)) + " kB";
            // Every third item is hidden: i = 0, 3, 6 give "hidden", 1, 2, 4, 5 give "visible".
            const std::string state = (i % 3) ? "visible" : "hidden";
            Item item;
            // With icon 2, numbers 512 and 77, colour 200 and i = 1 this gives byte 2, "Layer
            // 512", \x19, "77 kB", \x19, \x18, "FG200,0,0.", "visible". "\x18" and "FG" must stay
            // separate literals: F is a hex digit and would be read as part of the escape.
            item.coded = std::string(1, static_cast<char>(icon(random))) + name + "\x19" + size + "\x19" + "\x18" "FG" +
                         std::to_string(colour(random)) + ",0,0." + state;
            item.plain = name + " " + size + " " + state;
            v.push_back(std::move(item));
        }
        return v;
    }();
    return items;
}

void BM_ItemPainterItems(benchmark::State& state) {
    const auto& items = Items();
    win::ResourceTable table;
    AddItemPaintResources(table);
    const win::ModuleResources resources("bench_itempaint", std::move(table));
    clsIconStrip strip;
    strip.m_hBitmap = gdi::LoadBitmap(resources.handle(), IDB_DEFAULTICONS);
    strip.RebuildMask();
    gdi::LogFont lf;
    // A negative height in a GDI font asks for the character height without internal leading, so
    // -12 corresponds to the 12 pixels set on the Qt font below.
    lf.lfHeight = -12;
    lf.lfWeight = gdi::FW_NORMAL;
    lf.lfFaceName = "Arial";
    const gdi::Handle font = gdi::CreateFontIndirect(lf);
    clsItemPainter painter;
    // The painter is given the address of a local strip, so the strip is declared first and
    // outlives it.
    painter.m_pIconStrip = &strip;
    painter.m_hFont = font;
    painter.SetColumnCount(2);
    painter.SetColumnWidth(0, 150);
    painter.SetColumnWidth(1, 100);
    auto dc = gdi::DeviceContext::memory();
    const gdi::Handle bitmap = gdi::CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    dc->SelectObject(bitmap);
    for (auto _ : state) {
        for (const Item& item : items) {
            // Both colours are set again for every item because the texts carry colour commands;
            // each one starts from black on white.
            dc->SetTextColor(0);
            dc->SetBkColor(gdi::RGB(255, 255, 255));
            // The rectangle goes in by non-const pointer, so a fresh one per item keeps any change
            // from reaching the next.
            gdi::RectL r{0, 0, kWidth, kHeight};
            painter.DrawItemText(0, dc.get(), &r, item.coded.c_str(), nullptr);
        }
        benchmark::DoNotOptimize(qimage(dc->surface()).constBits());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    // The context goes first: GDI does not delete a bitmap that is still selected into one.
    dc.reset();
    gdi::DeleteObject(bitmap);
    gdi::DeleteObject(font);
    gdi::DeleteObject(strip.m_hBitmap);
}

void BM_QPainterDrawText(benchmark::State& state) {
    // Qt needs its GUI application object before fonts and text drawing are used.
    BenchGuiApp();
    const auto& items = Items();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QFont font("Liberation Sans");
    font.setPixelSize(12);
    font.setStyleStrategy(QFont::NoAntialias);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setFont(font);
        for (const Item& item : items) {
            // Clears the previous text, which would otherwise show through; this fill is part of
            // the measured time.
            painter.fillRect(0, 0, kWidth, kHeight, Qt::white);
            painter.setPen(Qt::black);
            painter.drawText(QRect(0, 0, kWidth, kHeight), Qt::AlignLeft | Qt::TextSingleLine,
                             QString::fromUtf8(item.plain));
        }
        // Ends painting on the image before its pixels are read.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    // Counts texts, not passes: 3 iterations report 300,000 items.
    state.SetItemsProcessed(state.iterations() * kItems);
}

}  // namespace

BENCHMARK(BM_ItemPainterItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterDrawText)->Unit(benchmark::kMillisecond);
