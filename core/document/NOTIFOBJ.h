// The notification object: what the document derives from to broadcast its notifications
// to the receivers registered with it, to hear the objects it owns through its OnNotify,
// and to live as long as views are attached to it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/export.h"
#include "orbel/NOTIFY.h"

class clsCoreView;

class ORBEL_API clsNotifyObject {
public:
    clsNotifyObject() = default;
    // Receivers still registered are not told.
    virtual ~clsNotifyObject();
    clsNotifyObject(const clsNotifyObject&) = delete;
    clsNotifyObject& operator=(const clsNotifyObject&) = delete;

    // What an object this one listens to sent; ignored here.
    virtual void OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop);

    void AddHandler(void* context, ::NotifyCallback callback) { m_Notifier.AddHandler(context, callback); }
    // A context that is not registered changes nothing.
    void RemoveHandler(void* context) { m_Notifier.RemoveHandler(context); }
    // Tells every receiver, this object as sender; true when one stopped the delivery.
    // Nothing is sent while the notifier is suspended.
    bool Notify(std::int32_t code, void* parameter) { return m_Notifier.Notify(code, parameter, this); }
    clsNotifier& GetNotifier() { return m_Notifier; }

    // The callback through which a listener registers: the context is the listening
    // clsNotifyObject, whose OnNotify gets the notification.
    static void NotifyCallback(std::int32_t code, void* parameter, void* sender, void* context, bool* stop);
    static ::NotifyCallback GetNotifyCallback() { return &NotifyCallback; }
    // Delivers to this object's own OnNotify alone, without broadcasting; true when it set
    // the stop flag.
    bool NotifySelf(std::int32_t code, void* parameter) {
        bool stop = false;
        NotifyCallback(code, parameter, this, this, &stop);
        return stop;
    }

    // The first view attached while none was is the object's view. Answers the new count.
    std::int32_t AttachView(clsCoreView* view);
    // Lowers the count; the detach that leaves none deletes the object. Answers the count
    // left (0 when the object is gone).
    std::int32_t DetachView(clsCoreView* view);
    // The names the window side knows the pair by.
    std::int32_t AddView(clsCoreView* view) { return AttachView(view); }
    std::int32_t RemoveView(clsCoreView* view) { return DetachView(view); }
    clsCoreView* GetView() const { return m_pView; }
    std::int32_t GetViewCount() const { return m_nViews; }
    // The attached views, first attached first (a view attached twice is listed twice).
    const std::vector<clsCoreView*>& GetViews() const { return m_Views; }

private:
    std::int32_t m_nViews = 0;
    clsCoreView* m_pView = nullptr;
    std::vector<clsCoreView*> m_Views;
    clsNotifier m_Notifier;
};
