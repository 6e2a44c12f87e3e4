// Fixtures of the plot control's tests: a notice recorder on a notifier, an open template
// and rectangles added to it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orbel/NOTIFY.h"
#include "pagecomposer/PTEMPLATE.h"
#include "pagecomposer/RECTGR.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"

namespace pagecomposer_testing {

using namespace pagecomposer;

// Every notice a notifier delivers, in order.
class NoticeRecorder {
public:
    explicit NoticeRecorder(clsNotifier& notifier) : m_Notifier(notifier) { notifier.AddHandler(this, &Record); }
    ~NoticeRecorder() { m_Notifier.RemoveHandler(this); }
    NoticeRecorder(const NoticeRecorder&) = delete;
    NoticeRecorder& operator=(const NoticeRecorder&) = delete;

    int count(std::int32_t code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }
    void clear() { codes.clear(), arguments.clear(); }

    std::vector<std::int32_t> codes;
    std::vector<void*> arguments;

private:
    static void Record(std::int32_t code, void* argument, void*, void* context, bool*) {
        static_cast<NoticeRecorder*>(context)->codes.push_back(code);
        static_cast<NoticeRecorder*>(context)->arguments.push_back(argument);
    }
    clsNotifier& m_Notifier;
};

// A graphic of a square that overrides only what the base leaves abstract, and keeps a log
// of what is drawn ("draw <name>", "handles <name>") in a shared list.
class RecordingGraphic : public clsGraphic {
public:
    RecordingGraphic(std::string name, Rectangle extent, std::vector<std::string>* log = nullptr)
        : clsGraphic(std::move(name)), m_Extent(extent), m_pLog(log) {}

    std::int32_t ClassID() const override { return 0x7F0000; }
    void GetExtent(Rectangle* out) const override { *out = m_Extent; }
    bool IsClosed() const override { return true; }
    std::int16_t HitTest(const Rectangle& probe) const override { return Intersects(probe) ? 1 : -1; }
    std::int16_t HandleCount() const override { return 0; }
    bool GetHandle(std::int16_t, clsDPoint*) const override { return false; }
    void Draw(DrawContext&) override { Log("draw "); }
    void DrawHandles(DrawContext&) override { Log("handles "); }
    void MoveHandle(std::int16_t, const clsDPoint&) override {}
    void MoveTo(const clsDPoint& point) override { m_Extent.SetOrigin(point.x, point.y); }
    void Transform(const clsTransform&) override {}

private:
    void Log(const char* what) {
        if (m_pLog) m_pLog->push_back(what + GetName());
    }
    Rectangle m_Extent;
    std::vector<std::string>* m_pLog;
};

// An open template without a file: New with no name opens it and answers false.
inline platform::com::Ptr<PlotTemplate> openTemplate() {
    auto tpl = PlotTemplate::Create();
    tpl->New("");
    return tpl;
}

// A rectangle added at the top under its name (made unique when taken).
inline clsRectGraphic* addRect(PlotTemplate& tpl, const std::string& name, double x, double y, double w = 10.0,
                               double h = 10.0) {
    auto* rect = new clsRectGraphic(Rectangle(x, y, w, h), name);
    if (!tpl.AddGraphic(rect, true)) {
        delete rect;
        return nullptr;
    }
    return rect;
}

// The names of the template's graphics from the top.
inline std::vector<std::string> drawOrder(const PlotTemplate& tpl) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; tpl.GetGraphics() && i < tpl.GetGraphics()->GetCount(); ++i)
        out.push_back(tpl.GetGraphics()->At(i)->GetName());
    return out;
}

// A white memory canvas with a draw context whose transform maps paper millimetres to
// pixels at `scale` pixels a millimetre, paper (0, 0) at device (left, bottom), y turned down.
class Canvas {
public:
    Canvas(int width, int height, double scale, int left, int bottom)
        : m_Screen(platform::gdi::DeviceContext::display()),
          m_Dc(platform::gdi::DeviceContext::memory(m_Screen.get())) {
        m_Bitmap = platform::gdi::CreateCompatibleBitmap(m_Screen.get(), width, height);
        m_Old = m_Dc->SelectObject(m_Bitmap);
        m_Dc->PatBlt(0, 0, width, height, platform::gdi::WHITENESS);
        context.dc = m_Dc.get();
        context.paperToDevice = clsTransform(scale, 0.0, 0.0, -scale, left, bottom);
        context.zoom = 1.0;
    }
    ~Canvas() {
        m_Dc->SelectObject(m_Old);
        platform::gdi::DeleteObject(m_Bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    platform::gdi::Colour at(int x, int y) const { return m_Dc->GetPixel(x, y) & 0xFFFFFF; }
    // How many pixels of the device rectangle [l, r) x [t, b) have the colour.
    int count(int l, int t, int r, int b, platform::gdi::Colour colour) const {
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) n += at(x, y) == colour ? 1 : 0;
        return n;
    }
    platform::gdi::DeviceContext& dc() { return *m_Dc; }

    DrawContext context;

private:
    std::unique_ptr<platform::gdi::DeviceContext> m_Screen;
    std::unique_ptr<platform::gdi::DeviceContext> m_Dc;
    platform::gdi::Handle m_Bitmap = 0;
    platform::gdi::Handle m_Old = 0;
};

}  // namespace pagecomposer_testing
