// Point collections for the automation tests: one the engine makes over a list of its own,
// and a client's own implementation of the face, which the engine must not take for one;
// the base of a client's own rectangle.
#pragma once

#include <cstdint>
#include <vector>

#include "core/automation/OAPOINT.h"
#include "core/automation/OAPOINTS.h"
#include "core/objects/PLHOLDER.h"
#include "orbel/DPOINT.h"
#include "platform/com/object.h"

namespace pointstest {

// A collection that owns a list of the points (core units).
inline platform::com::Ptr<IMapPoints> OwnedPoints(const std::vector<clsDPoint>& points) {
    // The pointer made by the factory arrives with a reference already counted, so adopt takes
    // that one over. Taking another here would leave the collection with a reference nobody gives
    // back.
    return platform::com::Ptr<IMapPoints>::adopt(NewOwnedMapPoints(points));
}

// The points of a list, in order.
inline std::vector<clsDPoint> PointsOf(const clsPointListHolder& holder) {
    // Stays empty when the holder has no list or the list has no points, so a caller can't tell
    // the two cases apart from the result.
    std::vector<clsDPoint> out;
    const clsPointList* list = holder.GetList();
    // The null test sits in the loop condition, ahead of GetCount, so a missing list ends the loop
    // before it is dereferenced. Indexes start at zero: three points are read at 0, 1 and 2.
    for (std::int32_t i = 0; list && i < list->GetCount(); ++i) {
        clsDPoint p;
        list->GetPoint(i, &p);
        // Stores a copy, so the result stays as it is if the holder's list changes later.
        out.push_back(p);
    }
    return out;
}

// A client's collection on the stack: it answers the face and claims three points.
struct ForeignPoints final : IMapPoints {
    // Starts at one for the test that declares the object. After balanced use it is back at 1,
    // which a test can read directly.
    ULONG refs = 1;

    // One pointer serves all three accepted identifiers, so identity comparisons through IUnknown
    // hold. A successful query takes refs from 1 to 2, and the caller's Release brings it back to
    // 1.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        // Comes first because both later paths write through out.
        if (!out) return platform::com::E_POINTER;
        if (iid == platform::com::IID_IUnknown || iid == platform::com::IID_IDispatch || iid == IID_IMapPoints) {
            *out = static_cast<IMapPoints*>(this);
            // This reference belongs to the caller; without it the caller's Release would use up
            // the one the declaring test holds.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        // Any identifier beyond those three is refused with out already null, so a caller that
        // looks only at the pointer also sees the refusal.
        return platform::com::E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    // Reaching zero deletes nothing, since the object lives on the stack. It must therefore
    // outlive every pointer handed out by QueryInterface.
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT*) override { return platform::com::E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, platform::com::ITypeInfo**) override { return platform::com::E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return platform::com::E_NOTIMPL; }
    // Late-bound access fails even for the count: only a direct call of get_Count succeeds.
    HRESULT Invoke(DISPID, REFIID, LCID, platform::com::WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return platform::com::E_NOTIMPL;
    }
    // The number is fixed and has no points behind it: a caller that reads 3 and then asks for an
    // Item gets E_NOTIMPL at once.
    HRESULT get_Count(std::int32_t* value) override {
        *value = 3;
        return S_OK;
    }
    // The rest does nothing: the engine must never reach it.
    HRESULT Item(std::int32_t, IMapPoint**) override { return platform::com::E_NOTIMPL; }
    HRESULT Add(double, double, IMapPoint**) override { return platform::com::E_NOTIMPL; }
    HRESULT Add3D(double, double, double, IMapPoint**) override { return platform::com::E_NOTIMPL; }
    // Nothing is stored, so the count is still 3 after an append or a Remove.
    HRESULT AppendPoint(double, double, double) override { return platform::com::E_NOTIMPL; }
    HRESULT Remove(std::int32_t) override { return platform::com::E_NOTIMPL; }
    HRESULT OccurancesOf(double, double, double, std::int32_t*) override { return platform::com::E_NOTIMPL; }
    HRESULT get_Closed(VARIANT_BOOL*) override { return platform::com::E_NOTIMPL; }
    HRESULT put_Closed(VARIANT_BOOL) override { return platform::com::E_NOTIMPL; }
    HRESULT Square(std::int32_t*) override { return platform::com::E_NOTIMPL; }
    HRESULT ToCurve(VARIANT) override { return platform::com::E_NOTIMPL; }
    HRESULT NewEnum(IUnknown**) override { return platform::com::E_NOTIMPL; }
};

// A client's rectangle face that answers E_NOTIMPL everywhere; a test overrides what its
// client answers (and its IUnknown).
struct RectangleFace : IMapRectangle {
    // The three IUnknown methods are not defined here, which keeps the struct abstract until a
    // derived client supplies them along with its lifetime rule.
    HRESULT GetTypeInfoCount(UINT*) override { return platform::com::E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, platform::com::ITypeInfo**) override { return platform::com::E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return platform::com::E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, platform::com::WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return platform::com::E_NOTIMPL;
    }
    // The refusing getters leave the output untouched, so a caller must check the HRESULT before
    // using the value.
    HRESULT get_Left(double*) override { return platform::com::E_NOTIMPL; }
    HRESULT put_Left(double) override { return platform::com::E_NOTIMPL; }
    HRESULT get_Bottom(double*) override { return platform::com::E_NOTIMPL; }
    HRESULT put_Bottom(double) override { return platform::com::E_NOTIMPL; }
    HRESULT get_Width(double*) override { return platform::com::E_NOTIMPL; }
    HRESULT put_Width(double) override { return platform::com::E_NOTIMPL; }
    HRESULT get_Height(double*) override { return platform::com::E_NOTIMPL; }
    HRESULT put_Height(double) override { return platform::com::E_NOTIMPL; }
    HRESULT Set(double, double, double, double) override { return platform::com::E_NOTIMPL; }
    HRESULT SetToEnclose(VARIANT) override { return platform::com::E_NOTIMPL; }
    HRESULT SetOrigin(double, double) override { return platform::com::E_NOTIMPL; }
    HRESULT SetSize(double, double) override { return platform::com::E_NOTIMPL; }
    HRESULT SetInfinite() override { return platform::com::E_NOTIMPL; }
    // A refusal here is a failed call and not an answer of false; the same holds for the other
    // tests that return a VARIANT_BOOL.
    HRESULT IsInfinite(VARIANT_BOOL*) override { return platform::com::E_NOTIMPL; }
    HRESULT SetEmpty() override { return platform::com::E_NOTIMPL; }
    HRESULT IsEmpty(VARIANT_BOOL*) override { return platform::com::E_NOTIMPL; }
    HRESULT SetCentreAndSize(double, double, double, double) override { return platform::com::E_NOTIMPL; }
    HRESULT CentreX(double*) override { return platform::com::E_NOTIMPL; }
    HRESULT CentreY(double*) override { return platform::com::E_NOTIMPL; }
    HRESULT Union(IMapRectangle*) override { return platform::com::E_NOTIMPL; }
    HRESULT Intersection(IMapRectangle*) override { return platform::com::E_NOTIMPL; }
    HRESULT IntersectsExclusive(IMapRectangle*, VARIANT_BOOL*) override { return platform::com::E_NOTIMPL; }
    HRESULT IntersectsInclusive(IMapRectangle*, VARIANT_BOOL*) override { return platform::com::E_NOTIMPL; }
    HRESULT ContainsExclusive(IMapRectangle*, VARIANT_BOOL*) override { return platform::com::E_NOTIMPL; }
    HRESULT ContainsInclusive(IMapRectangle*, VARIANT_BOOL*) override { return platform::com::E_NOTIMPL; }
    HRESULT ContainsPointExclusive(IMapPoint*, VARIANT_BOOL*) override { return platform::com::E_NOTIMPL; }
    HRESULT ContainsPointInclusive(IMapPoint*, VARIANT_BOOL*) override { return platform::com::E_NOTIMPL; }
    HRESULT ClipsLineInclusive(IMapPoint*, IMapPoint*, VARIANT_BOOL*) override { return platform::com::E_NOTIMPL; }
    HRESULT OffsetBy(double, double) override { return platform::com::E_NOTIMPL; }
    HRESULT GrowBy(double, double) override { return platform::com::E_NOTIMPL; }
    HRESULT GrowByAboutCentre(double, double) override { return platform::com::E_NOTIMPL; }
    HRESULT ScaleBy(double) override { return platform::com::E_NOTIMPL; }
    HRESULT ScaleByAboutCentre(double) override { return platform::com::E_NOTIMPL; }
    // No stub forwards to another: a client that overrides get_Left still refuses get_X until it
    // overrides that too.
    HRESULT get_X(double*) override { return platform::com::E_NOTIMPL; }
    HRESULT get_Y(double*) override { return platform::com::E_NOTIMPL; }
    HRESULT get_W(double*) override { return platform::com::E_NOTIMPL; }
    HRESULT get_H(double*) override { return platform::com::E_NOTIMPL; }
    HRESULT ToString(BSTR*) override { return platform::com::E_NOTIMPL; }
};

}  // namespace pointstest
