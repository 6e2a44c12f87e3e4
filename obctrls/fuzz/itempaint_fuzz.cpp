// Feeds arbitrary item texts to the painter, measuring and drawing them on a small memory
// device context with icons, columns, tab stops and grid lines. Beyond memory errors it
// checks that a call leaves no drawing object behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "obctrls/ITEMPAINT.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/win/resources.h"

namespace gdi = platform::gdi;
namespace win = platform::win;

namespace {

struct Setup {
    Setup() {
        win::ResourceTable table;
        AddItemPaintResources(table);
        static const win::ModuleResources resources("itempaint_fuzz", std::move(table));
        strip.m_hBitmap = gdi::LoadBitmap(resources.handle(), IDB_DEFAULTICONS);
        strip.RebuildMask();
        SetLinePatternBitmap(gdi::LoadBitmap(resources.handle(), IDB_LINEPATTERN));
        painter.m_pIconStrip = &strip;
        painter.SetColumnCount(2);
        painter.SetColumnWidth(1, 40);
        painter.m_nTabWidth = 24;
        painter.m_nHLineStyle = LINE_DOTTED;
        painter.m_nVLineStyle = LINE_SOLID;
        dc = gdi::DeviceContext::memory();
        bitmap = gdi::CreateBitmap(64, 32, 1, 32, nullptr);
        dc->SelectObject(bitmap);
    }
    clsIconStrip strip;
    clsItemPainter painter;
    std::unique_ptr<gdi::DeviceContext> dc;
    gdi::Handle bitmap = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    if (size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);  // up to its first zero
    const std::size_t live = gdi::liveObjectCount();
    gdi::RectL measured;
    setup.painter.DrawItemText(IPF_MEASURE, setup.dc.get(), &measured, text.c_str(), nullptr);
    gdi::RectL rect{2, 2, 60, 30};
    setup.painter.DrawItemText(IPF_FOCUS | IPF_CENTRE, setup.dc.get(), &rect, text.c_str(), nullptr);
    if (gdi::liveObjectCount() != live) std::abort();
    return 0;
}
