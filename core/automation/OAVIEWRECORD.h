// What MapAreaProperty and MapDatasourceProperty share: an object over one of a view's
// display records, named by its key. Every member reads the record afresh from the view (a
// key the view has no record for gets one with the defaults), and a put changes one field
// and writes the whole record back, so objects over one record never undo each other's
// puts. The view is linked weakly: once it is gone every member answers "Invalid object"
// and touches nothing.
#pragma once

#include "core/automation/OABASE.h"
#include "core/view/COREVIEW.h"

template <class D, class I, const IID& Iid, const CLSID& Clsid, class Key, class Record,
          Record* (clsCoreView::*Find)(Record*, Key), void (clsCoreView::*Store)(Key, const Record&)>
class clsViewRecordObject : public clsLinkedObject<D, I, Iid, Clsid, clsCoreView> {
public:
    ~clsViewRecordObject() override { clsMemberFrame frame; }

    void Attach(Key key, const Record& record, clsCoreView* view) {
        m_Key = key;
        m_Record = record;
        this->SetTarget(view);
    }

protected:
    // Whether a put redraws the whole view.
    enum class Redraw { No, Yes };

    template <class T, class F>
    HRESULT Get(T* out, F read) {
        clsMemberFrame frame;
        if (!Refresh()) return this->InvalidObject();
        if (!out) return E_POINTER;
        *out = read(m_Record);
        return S_OK;
    }
    template <class F>
    HRESULT Put(F write, Redraw redraw = Redraw::No) {
        clsMemberFrame frame;
        clsCoreView* view = Refresh();
        if (!view) return this->InvalidObject();
        write(m_Record);
        (view->*Store)(m_Key, m_Record);
        if (redraw == Redraw::Yes) view->InvalidateAll(true);
        return S_OK;
    }

private:
    clsCoreView* Refresh() {
        clsCoreView* view = this->GetTarget();
        if (view) (view->*Find)(&m_Record, m_Key);
        return view;
    }

    Key m_Key{};
    Record m_Record{};
};
