/*
 * Keeps a list of outlines for each window and has the window layer paint them over the window's
 * content. A toggle edits the list and installs a fresh painter; when the last outline goes, both
 * the entry and the painter are removed. The painter sees the list through a weak pointer, so the
 * map alone decides how long a layer lives.
 */
#include "platform/forms/overlay.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window.h"

namespace platform::forms {

namespace {

using Layer = std::vector<OverlayOutline>;

// Per window; the painter a window holds shares its layer, so a window that goes keeps no
// dangling painter and an entry left behind is dropped at the next change.
std::map<std::uintptr_t, std::shared_ptr<Layer>>& layers() {
    static std::map<std::uintptr_t, std::shared_ptr<Layer>> all;
    return all;
}

void paintLayer(const Layer& layer, win::HDC dc) {
    gdi::DeviceContext* d = gdi::DeviceContext::fromHandle(dc);
    if (!d) return;
    for (const OverlayOutline& o : layer) {
        const gdi::Handle pen = gdi::CreatePen(o.penStyle, 1, 0);
        const gdi::Handle oldPen = d->SelectObject(pen);
        // The null brush leaves the inside of the rectangle unpainted.
        const gdi::Handle oldBrush = d->SelectObject(gdi::GetStockObject(gdi::NULL_BRUSH));
        const int oldMode = d->SetROP2(o.mixMode);
        d->Rectangle(o.left, o.top, o.right, o.bottom);
        d->SetROP2(oldMode);
        d->SelectObject(oldBrush);
        // The old pen must be back in the context before the new one is deleted, since a selected
        // pen is still in use.
        d->SelectObject(oldPen);
        gdi::DeleteObject(pen);
    }
}

void dropGoneWindows() {
    auto& all = layers();
    for (auto it = all.begin(); it != all.end();)
        it = win::IsWindow(static_cast<win::HWND>(it->first)) ? std::next(it) : all.erase(it);
}

}  // namespace

bool toggleOverlayOutline(std::uintptr_t window, const OverlayOutline& outline) {
    dropGoneWindows();
    const auto hwnd = static_cast<win::HWND>(window);
    if (!win::IsWindow(hwnd)) return false;
    auto& all = layers();
    // This reference points into the map, so it must not be used after the erase below.
    std::shared_ptr<Layer>& layer = all[window];
    if (!layer) layer = std::make_shared<Layer>();
    const auto it = std::find(layer->begin(), layer->end(), outline);
    if (it != layer->end()) layer->erase(it);
    else layer->push_back(outline);
    if (layer->empty()) {
        all.erase(window);
        return win::SetWindowOverlay(hwnd, {});
    }
    // A strong pointer here would keep the outlines alive after their entry is erased.
    std::weak_ptr<Layer> weak = layer;
    return win::SetWindowOverlay(hwnd, [weak](win::HDC dc) {
        if (const auto l = weak.lock()) paintLayer(*l, dc);
    });
}

std::vector<OverlayOutline> overlayOutlines(std::uintptr_t window) {
    const auto it = layers().find(window);
    return it == layers().end() || !it->second ? std::vector<OverlayOutline>{} : *it->second;
}

void clearOverlay(std::uintptr_t window) {
    // A window without an entry is left alone, with no call to the window layer.
    if (layers().erase(window)) win::SetWindowOverlay(static_cast<win::HWND>(window), {});
}

}  // namespace platform::forms
