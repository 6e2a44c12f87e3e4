// The map control: the document's notifications become the host's events.
#include "core/view/OCX.h"

#include "core/document/COREDOC.h"

using platform::com::VARIANT_BOOL;
using platform::com::VARIANT_FALSE;
using platform::com::VARIANT_TRUE;

clsViewControl::~clsViewControl() { SetDocument(nullptr); }

void clsViewControl::SetDocument(clsCoreDoc* doc) {
    if (doc == m_pDoc) return;
    if (m_pDoc) m_pDoc->RemoveHandler(this);
    m_pDoc = doc;
    if (m_pDoc) m_pDoc->AddHandler(this, &clsViewControl::NotifyCallback);
}

void clsViewControl::NotifyCallback(std::int32_t code, void* parameter, void*, void* context, bool*) {
    static_cast<clsViewControl*>(context)->OnNotify(code, parameter);
}

void clsViewControl::OnNotify(std::int32_t code, void* parameter) {
    if (code != NOTIFY_HOST_QUERY || !parameter) return;
    auto* query = static_cast<clsQueryInfo*>(parameter);
    std::int32_t checkID = query->code;
    double measured = query->value2;
    double mapDistance = query->value1;
    // A host that does not handle the event accepts.
    VARIANT_BOOL ok = VARIANT_TRUE;
    VARIANT_BOOL accept = VARIANT_TRUE;
    if (m_pEvents) m_pEvents->ToleranceCheck(&checkID, &measured, &mapDistance, &ok, &accept);
    query->answer1 = ok != VARIANT_FALSE;
    query->answer2 = accept != VARIANT_FALSE;
}
