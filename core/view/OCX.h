// The map control, so far only the part through which its host answers the document: the
// control listens to its document and puts the document's host query to the host as the
// event ToleranceCheck.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "platform/com/variant.h"

class clsCoreDoc;

// The control's events as the host sinks them. An event the host does not override is not
// handled: its arguments stay as the control set them.
class ORBEL_API _OrbelViewEvents {
public:
    virtual ~_OrbelViewEvents() = default;
    // The document's host query: CheckID is the query's code, Measured its second value,
    // MapDistance its first. OK and Accept start true; what they hold afterwards becomes the
    // query's answers (any non-zero value is true).
    virtual void ToleranceCheck(std::int32_t* /*CheckID*/, double* /*Measured*/, double* /*MapDistance*/,
                                platform::com::VARIANT_BOOL* /*OK*/, platform::com::VARIANT_BOOL* /*Accept*/) {}
};

class ORBEL_API clsViewControl {
public:
    clsViewControl() = default;
    // Stops listening to its document.
    ~clsViewControl();
    clsViewControl(const clsViewControl&) = delete;
    clsViewControl& operator=(const clsViewControl&) = delete;

    // Listens to the document's notifications (null: to none), no longer to the one before.
    // The control does not own it; a document that goes first is taken off here before.
    void SetDocument(clsCoreDoc* doc);
    clsCoreDoc* GetDocument() const { return m_pDoc; }
    // The host's event sink (not owned; null: no host).
    void SetEventSink(_OrbelViewEvents* sink) { m_pEvents = sink; }

    // A notification of its document.
    void OnNotify(std::int32_t code, void* parameter);

private:
    static void NotifyCallback(std::int32_t code, void* parameter, void* sender, void* context, bool* stop);

    clsCoreDoc* m_pDoc = nullptr;
    _OrbelViewEvents* m_pEvents = nullptr;
};
