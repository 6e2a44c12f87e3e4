/*
 * Lets clients read and change a view's marker group record in place. Getters go through Get and
 * setters through Change; both find the record by way of the weakly held view and answer
 * InvalidObject once that is gone. A setter's lambda edits the record and answers whether the view
 * has to be told, which Change then does. Scales take a longer way: EncodeScale makes a whole
 * number, the shared table turns it into an index, and the index is stored in one byte of
 * ScaleWord.
 */
#include "core/automation/OAMARKPROP.h"

#include <cmath>
#include <limits>
#include <string>

#include "core/automation/OABASE.h"
#include "core/automation/OAINVOKE.h"
#include "core/document/ACTX.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SHAPE.h"
#include "core/view/COREVIEW.h"
#include "core/view/GLOBALS.h"
#include "platform/com/automation.h"
#include "platform/com/bstr.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

// The sign and the side of 1 are both lost: 4, -4 and 0.25 all give 4. Halves round away from
// zero, so 2.5 gives 3, and so does 0.4 by way of its reciprocal 2.5.
std::int32_t EncodeScale(double scale) {
    const double magnitude = std::fabs(scale);
    // Written so that a NaN lands here too.
    if (!(magnitude > 1e-9)) return 0;
    // The reciprocal stays below 1e9, because smaller magnitudes have left above; only large
    // inputs, infinity among them, can reach the limit below.
    const double whole = std::round(magnitude < 1 ? 1 / magnitude : magnitude);
    constexpr double LARGEST = std::numeric_limits<std::int32_t>::max();
    // The comparison is made in double, before the cast, because converting a double outside the
    // 32-bit range is undefined behaviour.
    return whole >= LARGEST ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(whole);
}

// 4 gives 4.0 and -4 gives 0.25. Zero takes the first branch, so there is no division by zero.
double DecodeScale(std::int32_t stored) { return stored >= 0 ? stored : -1.0 / stored; }

// File-local names live in their own namespace: the folder compiles in unity batches.
namespace oamarkprop {
namespace {

// Which byte of the scale word a scale member reads and writes.
enum class Step { Min = 0, Max = 8 };

class clsMapMarkerProperty final : public clsLinkedObject<clsMapMarkerProperty, IMapMarkerProperty,
                                                          IID_IMapMarkerProperty, CLSID_MapMarkerProperty, clsCoreView> {
public:
    ~clsMapMarkerProperty() override { clsMemberFrame frame; }
    static const com::MemberTable& member_table();

    // Until this has run the object has neither record nor view, and its members answer
    // InvalidObject.
    void Attach(clsMarkerProperty* record, clsCoreView* view) {
        m_pRecord = record;
        SetTarget(view);
    }

    HRESULT get_Shape(BSTR* pVal) override {
        return Get(pVal, [](const clsMarkerProperty& r) {
            // A group may have no shape; the client then gets an empty string.
            const clsShape* shape = r.GetShape();
            return AnsiToBSTR(shape ? shape->GetNameRef() : std::string());
        });
    }
    HRESULT put_Shape(BSTR value) override {
        const std::string name = com::bstr_to_utf8(value);
        return Change([&](clsMarkerProperty& r) {
            clsShape* shape = FindMarkerShapeInCurrentDoc(name.c_str());
            // An unknown name is looked up as null, so giving one to a group that has no shape
            // counts as no change.
            if (shape == r.Shape) return false;
            r.SetShape(shape);
            // A hidden group takes the new shape silently; the view is told when put_Visible shows
            // the group.
            return IsVisible(r);
        });
    }
    HRESULT get_Visible(VARIANT_BOOL* pVal) override {
        return Get(pVal, [](const clsMarkerProperty& r) { return ToVariantBool(IsVisible(r)); });
    }
    HRESULT put_Visible(VARIANT_BOOL value) override {
        return Change([&](clsMarkerProperty& r) {
            // Both sides are compared as bool, so the view is not told when the state stays the
            // same. A real change is reported in both directions, as hiding alters the picture
            // too.
            if (FromVariantBool(value) == IsVisible(r)) return false;
            r.SetVisible(FromVariantBool(value));
            return true;
        });
    }
    HRESULT get_MinScale(double* pVal) override { return GetScale(pVal, Step::Min); }
    HRESULT put_MinScale(double value) override { return PutScale(value, Step::Min); }
    HRESULT get_MaxScale(double* pVal) override { return GetScale(pVal, Step::Max); }
    HRESULT put_MaxScale(double value) override { return PutScale(value, Step::Max); }
    HRESULT get_Hitable(VARIANT_BOOL* pVal) override {
        return Get(pVal, [](const clsMarkerProperty& r) { return ToVariantBool((r.FlagWord & MARKER_HITABLE) != 0); });
    }
    HRESULT put_Hitable(VARIANT_BOOL value) override {
        // Hitting is asked at each hit test: nothing to redraw.
        return Change([&](clsMarkerProperty& r) {
            // The operands are promoted to int, hence the cast back to the 16-bit word. Only the
            // hit bit changes.
            r.FlagWord = static_cast<std::uint16_t>(FromVariantBool(value) ? r.FlagWord | MARKER_HITABLE
                                                                         : r.FlagWord & ~MARKER_HITABLE);
            return false;
        });
    }

private:
    static bool IsVisible(const clsMarkerProperty& r) { return (r.FlagWord & MARKER_VISIBLE) != 0; }

    // The record while its view lives; it sits in the view's own table.
    clsMarkerProperty* Record() const { return GetTarget() ? m_pRecord : nullptr; }

    // The view is checked before the out pointer, so a dead object answers InvalidObject even for
    // a null pVal. In both failures read is not run and nothing is written.
    template <class T, class F>
    HRESULT Get(T* out, F read) {
        clsMemberFrame frame;
        const clsMarkerProperty* record = Record();
        if (!record) return InvalidObject();
        if (!out) return E_POINTER;
        *out = read(*record);
        return S_OK;
    }
    // change(record) answers whether the view must take the change (and redraw).
    template <class F>
    HRESULT Change(F change) {
        clsMemberFrame frame;
        clsMarkerProperty* record = Record();
        if (!record) return InvalidObject();
        // The record is already changed when the view is called, so the view works from the new
        // values. The result is S_OK whether or not anything changed.
        if (change(*record)) GetTarget()->SetMarkerGroupProperty();
        return S_OK;
    }

    // ScaleWord holds two table indexes, the minimum in the low byte and the maximum in the high
    // one. With 0x0503, Step::Min reads index 3 and Step::Max shifts by 8 and reads 5.
    HRESULT GetScale(double* pVal, Step step) {
        return Get(pVal, [step](const clsMarkerProperty& r) {
            return DecodeScale(GetVisScale((r.ScaleWord >> static_cast<int>(step)) & 0xFF));
        });
    }
    // Replaces one byte and keeps the other: index 7 as maximum in 0x0503 clears the high byte,
    // leaving 0x0003, and gives 0x0703. The old index is not compared, so writing the same scale
    // to a visible group still calls the view.
    HRESULT PutScale(double value, Step step) {
        // The mask keeps the index within its byte; a higher bit would spill into the neighbouring
        // scale.
        const std::int32_t index = GetVisScaleIndex(EncodeScale(value)) & 0xFF;
        const int shift = static_cast<int>(step);
        return Change([&](clsMarkerProperty& r) {
            r.ScaleWord = static_cast<std::uint16_t>((r.ScaleWord & ~(0xFF << shift)) | (index << shift));
            return IsVisible(r);
        });
    }

    // Not owned. Read it through Record(), because the pointer dangles once the view and its table
    // are gone.
    clsMarkerProperty* m_pRecord = nullptr;
};

using oainvoke::params::kBool;
using oainvoke::params::kDouble;
using oainvoke::params::kRetBool;
using oainvoke::params::kRetDouble;
using oainvoke::params::kRetText;
using oainvoke::params::kText;
using oainvoke::Gives;
using oainvoke::Takes;
using D = clsMapMarkerProperty;
using namespace oainvoke::kinds;

// The rows stand in the interface's slot order, each getter before its setter.
constexpr com::Member kMembers[] = {
    {"Shape", AUTO, GET, kRetText, &Gives<&D::get_Shape, com::VT_BSTR>},
    {"Shape", AUTO, PUT, kText, &Takes<&D::put_Shape, com::VT_BSTR>},
    {"Visible", AUTO, GET, kRetBool, &Gives<&D::get_Visible, com::VT_BOOL>},
    {"Visible", AUTO, PUT, kBool, &Takes<&D::put_Visible, com::VT_BOOL>},
    {"MinScale", AUTO, GET, kRetDouble, &Gives<&D::get_MinScale, com::VT_R8>},
    {"MinScale", AUTO, PUT, kDouble, &Takes<&D::put_MinScale, com::VT_R8>},
    {"MaxScale", AUTO, GET, kRetDouble, &Gives<&D::get_MaxScale, com::VT_R8>},
    {"MaxScale", AUTO, PUT, kDouble, &Takes<&D::put_MaxScale, com::VT_R8>},
    {"Hitable", AUTO, GET, kRetBool, &Gives<&D::get_Hitable, com::VT_BOOL>},
    {"Hitable", AUTO, PUT, kBool, &Takes<&D::put_Hitable, com::VT_BOOL>},
};

constexpr auto kFuncs = com::describe_members(kMembers);
const com::InterfaceDesc kIMapMarkerPropertyDesc{"IMapMarkerProperty", IID_IMapMarkerProperty,
                                                 com::InterfaceKind::Dual, kFuncs};
const com::ImplDesc kMapMarkerPropertyFaces[] = {{&kIMapMarkerPropertyDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: the view's member hands these out.
const com::CoClassDesc kMapMarkerPropertyClassDesc{"MapMarkerProperty", CLSID_MapMarkerProperty, false,
                                                   kMapMarkerPropertyFaces};

const clsOrbelCoreEntry kIMapMarkerPropertyEntry(kIMapMarkerPropertyDesc, &clsMapMarkerProperty::member_table);
const clsOrbelCoreEntry kMapMarkerPropertyClassEntry(kMapMarkerPropertyClassDesc);

const com::MemberTable& clsMapMarkerProperty::member_table() {
    static const com::MemberTable table(kMembers, &kIMapMarkerPropertyDesc);
    return table;
}

}  // namespace
}  // namespace oamarkprop

IMapMarkerProperty* NewMapMarkerProperty(clsMarkerProperty* record, clsCoreView* view) {
    // The lambda attaches record and view during creation, so a client does not meet an unattached
    // object.
    return NewAutomationObject<oamarkprop::clsMapMarkerProperty>(
        [&](oamarkprop::clsMapMarkerProperty& object) { object.Attach(record, view); });
}
