/*
 * Routes notifications from the static callback to the virtual OnNotify of the listener passed as
 * context, and counts attached views, the last detach deleting the object.
 */
#include "core/document/NOTIFOBJ.h"

#include <algorithm>

clsNotifyObject::~clsNotifyObject() = default;

void clsNotifyObject::OnNotify(std::int32_t, void*, void*, bool*) {}

void clsNotifyObject::NotifyCallback(std::int32_t code, void* parameter, void* sender, void* context, bool* stop) {
    if (context) static_cast<clsNotifyObject*>(context)->OnNotify(code, parameter, sender, stop);
}

std::int32_t clsNotifyObject::AttachView(clsCoreView* view) {
    // The count decides, not m_pView: once the main view has detached while others remain, GetView
    // stays null.
    if (m_nViews == 0) m_pView = view;
    if (view) m_Views.push_back(view);
    return ++m_nViews;
}

std::int32_t clsNotifyObject::DetachView(clsCoreView* view) {
    if (view && view == m_pView) m_pView = nullptr;
    if (auto it = std::find(m_Views.begin(), m_Views.end(), view); view && it != m_Views.end()) m_Views.erase(it);
    if (--m_nViews < 1) {
        delete this;
        return 0;
    }
    return m_nViews;
}
