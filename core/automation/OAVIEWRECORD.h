// What MapAreaProperty and MapDatasourceProperty share: an object over one of a view's
// display records, named by its key. Every member reads the record afresh from the view (a
// key the view has no record for gets one with the defaults), and a put changes one field
// and writes the whole record back, so objects over one record never undo each other's
// puts. The view is linked weakly: once it is gone every member answers "Invalid object"
// and touches nothing. Both records have Visible, Active, MinScale and MaxScale, first in
// both interfaces; only a put of Visible redraws the whole view.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/automation/OABASE.h"
#include "core/automation/OAINVOKE.h"
#include "core/view/COREVIEW.h"
#include "platform/com/automation.h"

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

    HRESULT get_Visible(VARIANT_BOOL* pVal) override {
        return Get(pVal, [](const Record& r) { return ToVariantBool(r.Visible != 0); });
    }
    HRESULT put_Visible(VARIANT_BOOL value) override {
        return Put([&](Record& r) { r.Visible = FromVariantBool(value) ? 1 : 0; }, Redraw::Yes);
    }
    HRESULT get_Active(VARIANT_BOOL* pVal) override {
        return Get(pVal, [](const Record& r) { return ToVariantBool(r.Active != 0); });
    }
    HRESULT put_Active(VARIANT_BOOL value) override {
        return Put([&](Record& r) { r.Active = FromVariantBool(value) ? 1 : 0; });
    }
    // Scales are stored as given: negative ones, and a minimum above the maximum, too.
    HRESULT get_MinScale(std::int32_t* pVal) override {
        return Get(pVal, [](const Record& r) { return r.MinScale; });
    }
    HRESULT put_MinScale(std::int32_t value) override {
        return Put([&](Record& r) { r.MinScale = value; });
    }
    HRESULT get_MaxScale(std::int32_t* pVal) override {
        return Get(pVal, [](const Record& r) { return r.MaxScale; });
    }
    HRESULT put_MaxScale(std::int32_t value) override {
        return Put([&](Record& r) { r.MaxScale = value; });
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

namespace oaviewrecord {

namespace com = platform::com;
using namespace oainvoke::params;

// The late-bound entries of the four shared members, for the member table of D.
template <class D>
constexpr std::array<com::Member, 8> SharedMembers() {
    using oainvoke::Gives;
    using oainvoke::Takes;
    using namespace oainvoke::kinds;
    return {{
        {"Visible", AUTO, GET, kRetBool, &Gives<&D::get_Visible, com::VT_BOOL>},
        {"Visible", AUTO, PUT, kBool, &Takes<&D::put_Visible, com::VT_BOOL>},
        {"Active", AUTO, GET, kRetBool, &Gives<&D::get_Active, com::VT_BOOL>},
        {"Active", AUTO, PUT, kBool, &Takes<&D::put_Active, com::VT_BOOL>},
        {"MinScale", AUTO, GET, kRetLong, &Gives<&D::get_MinScale, com::VT_I4>},
        {"MinScale", AUTO, PUT, kLong, &Takes<&D::put_MinScale, com::VT_I4>},
        {"MaxScale", AUTO, GET, kRetLong, &Gives<&D::get_MaxScale, com::VT_I4>},
        {"MaxScale", AUTO, PUT, kLong, &Takes<&D::put_MaxScale, com::VT_I4>},
    }};
}

template <std::size_t N, std::size_t M>
constexpr std::array<com::Member, N + M> Joined(const std::array<com::Member, N>& first,
                                                 const std::array<com::Member, M>& second) {
    std::array<com::Member, N + M> out{};
    std::copy(first.begin(), first.end(), out.begin());
    std::copy(second.begin(), second.end(), out.begin() + N);
    return out;
}

}  // namespace oaviewrecord
