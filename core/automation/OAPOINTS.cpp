#include "core/automation/OAPOINTS.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAWRAP.h"
#include "core/document/TAPCURVE.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/PLHOLDER.h"
#include "orbel/COMUTIL.h"
#include "orbel/GEORECT_EDIT.h"
#include "platform/com/automation.h"
#include "platform/com/enumvariant.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

// File-local names live in their own namespace: the folder compiles in unity batches.
namespace oapoints {
namespace {

using namespace oainvoke;

// The squaring routine is handed the count as a 16-bit number.
constexpr std::int32_t SQUARE_LIMIT = 32767;

// Points go out late-bound as their dual face.
constexpr com::VARTYPE kPointVt = com::VT_DISPATCH;

// A free-standing copy of a point in a VARIANT; 0, or the failure.
int PointToVariant(const clsDPoint& point, VARIANT* out) {
    if (!out) return E_INVALIDARG;
    IMapPoint* made = NewMapPoint(point);
    if (!made) return E_OUTOFMEMORY;
    out->vt = com::VT_DISPATCH;
    out->pdispVal = made;
    return 0;
}

// The filter level of ToCurve, none when it is missing; false for anything that is no number.
bool ReadFilter(const VARIANT& filter, std::optional<std::int32_t>* level) {
    if (VariantIsMissing(filter)) return true;
    com::Variant read;
    if (FAILED(com::VariantChangeType(&read, &filter, 0, com::VT_I4))) return false;
    *level = read.lVal;
    return true;
}

class clsMapPoints final
    : public clsAutomationObject<clsMapPoints, IMapPoints, IID_IMapPoints, CLSID_MapPoints> {
public:
    clsMapPoints(clsPointListHolder* holder, bool owns) : m_pHolder(holder), m_bOwns(owns) {}
    // Over a drawn object's geometry, found again through its wrapper at every call.
    explicit clsMapPoints(com::Ptr<IUnknown> wrapper) : m_Wrapper(std::move(wrapper)) {}
    ~clsMapPoints() override {
        clsMemberFrame frame;
        if (m_bOwns) delete m_pHolder;
    }
    static const com::MemberTable& member_table();

    // The holder now behind the collection: its own, or the geometry of the object while
    // the object lives (a mutation moves the wrapper to the successor).
    clsPointListHolder* GetHolder() const {
        if (!m_Wrapper) return m_pHolder;
        clsDrawnObject* object = DrawnObjectBehind(m_Wrapper.get());
        return object ? object->GetGeometry() : nullptr;
    }

    HRESULT Item(std::int32_t Index, IMapPoint** pVal) override {
        return Member(pVal, [&](clsPointListHolder& holder, clsPointList&) { return ListPoint(holder, Index, pVal); });
    }
    HRESULT get_Count(std::int32_t* pVal) override {
        return Member(pVal, [&](clsPointListHolder&, clsPointList& list) {
            *pVal = list.GetCount();
            return S_OK;
        });
    }
    HRESULT Add(double X, double Y, IMapPoint** pVal) override {
        return Appended(CorePointFromXY(X, Y), pVal);
    }
    HRESULT Add3D(double X, double Y, double Z, IMapPoint** pVal) override {
        return Appended(CorePoint(X, Y, Z), pVal);
    }
    HRESULT AppendPoint(double X, double Y, double Z) override {
        return Member([&](clsPointListHolder&, clsPointList& list) {
            return list.Append(CorePoint(X, Y, Z)) == PL_DONE ? S_OK : E_OUTOFMEMORY;
        });
    }
    HRESULT Remove(std::int32_t Index) override {
        return Member([&](clsPointListHolder&, clsPointList& list) {
            if (Index >= 0 && Index < list.GetCount()) list.RemovePoint(Index);
            return S_OK;
        });
    }
    HRESULT OccurancesOf(double X, double Y, double Z, std::int32_t* pVal) override {
        return Member(pVal, [&](clsPointListHolder&, clsPointList& list) {
            *pVal = list.CountOccurrences(CorePoint(X, Y, Z));
            return S_OK;
        });
    }
    HRESULT get_Closed(VARIANT_BOOL* pVal) override {
        return Member(pVal, [&](clsPointListHolder&, clsPointList& list) {
            *pVal = ToVariantBool(list.IsClosed());
            return S_OK;
        });
    }
    HRESULT put_Closed(VARIANT_BOOL value) override {
        return Member([&](clsPointListHolder&, clsPointList& list) {
            list.SetClosed(FromVariantBool(value));
            return S_OK;
        });
    }
    HRESULT Square(std::int32_t* pVal) override {
        return Member(pVal, [&](clsPointListHolder& holder, clsPointList& list) {
            *pVal = SquareList(holder, list);
            return S_OK;
        });
    }
    HRESULT ToCurve(VARIANT filter) override {
        return Member([&](clsPointListHolder& holder, clsPointList& list) { return CurveList(holder, list, filter); });
    }
    HRESULT NewEnum(IUnknown** pVal) override;

private:
    static clsDPoint CorePoint(double x, double y, double z) {
        clsDPoint point = CorePointFromXY(x, y);
        point.z = ToCoreUnits(z);
        return point;
    }

    // Every member's frame: runs body(holder, list) and answers what it answers; without a
    // holder (or a list in it) "Invalid object", nothing run; E_POINTER for a null result.
    template <class F>
    HRESULT Member(F&& body) {
        clsMemberFrame frame;
        clsPointListHolder* holder = GetHolder();
        clsPointList* list = holder ? holder->GetMutableList() : nullptr;
        if (!list) return InvalidObject();
        return body(*holder, *list);
    }
    template <class T, class F>
    HRESULT Member(T* out, F&& body) {
        return Member([&](clsPointListHolder& holder, clsPointList& list) -> HRESULT {
            if (!out) return com::E_POINTER;
            return body(holder, list);
        });
    }

    // A point on an entry of the list, holding this collection (and so an owned list). Over
    // a drawn object the point finds the geometry through this collection on each call, so
    // it reads nothing once the object is gone.
    HRESULT ListPoint(clsPointListHolder& holder, std::int32_t index, IMapPoint** out) {
        *out = NewMapListPoint(&holder, index, identity());
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT Appended(const clsDPoint& point, IMapPoint** pVal) {
        return Member(pVal, [&](clsPointListHolder& holder, clsPointList& list) {
            *pVal = nullptr;
            if (list.Append(point) != PL_DONE) return E_OUTOFMEMORY;
            // The append may have replaced the list.
            return ListPoint(holder, holder.GetList()->GetCount() - 1, pVal);
        });
    }

    // Squares a copy of the points and writes it back only when squaring worked.
    static std::int32_t SquareList(clsPointListHolder& holder, clsPointList& list) {
        const std::int32_t n = list.GetCount();
        if (n > SQUARE_LIMIT) return -1;
        std::vector<clsDPoint> points(static_cast<std::size_t>(n));
        if (n > 0 && list.GetPoints(points.data(), 0, n) != n) return -1;
        if (SquarePoints(SQUARE_WHOLE, points.data(), n, list.IsClosed() ? 1 : 0, clsDPoint(), clsDPoint()) != 0)
            return -1;
        for (std::int32_t i = 0; i < n; ++i) holder.GetMutableList()->SetPoint(i, points[i]);
        return 0;
    }

    static HRESULT CurveList(clsPointListHolder& holder, clsPointList& list, const VARIANT& filter) {
        // The filter is checked first, so a bad one fails on any list.
        std::optional<std::int32_t> level;
        if (!ReadFilter(filter, &level)) return E_FAIL;
        if (level && !ThinningLevel(*level)) return E_FAIL;
        const std::int32_t n = list.GetCount();
        if (n < 3) return S_OK;
        const bool closed = list.IsClosed();
        std::vector<clsDPoint> points(static_cast<std::size_t>(n) + 1);
        if (list.GetPoints(points.data(), 0, n) != n) return E_FAIL;
        if (closed) points[static_cast<std::size_t>(n)] = points[0];
        const std::int32_t m = closed ? n + 1 : n;
        // A repeated point gives the fit nothing to turn by: its curve would be rubbish.
        if (!CurvePointsFit(points.data(), m)) return E_FAIL;
        std::vector<clsDPoint> kept = FitCurveThroughTaps(points.data(), m);
        // No curve: the points stay rather than go.
        if (kept.empty()) return E_FAIL;
        if (level) ThinFittedPoints(*level, &kept);
        if (closed && kept.size() > 1 && kept.back().EqualsXY(kept.front())) kept.pop_back();
        holder.GetMutableList()->RemoveAll();
        for (std::size_t i = 0; i < kept.size(); ++i)
            holder.GetMutableList()->SetPoint(static_cast<std::int32_t>(i), kept[i]);
        holder.GetMutableList()->SetClosed(closed);
        return S_OK;
    }

    clsPointListHolder* m_pHolder = nullptr;
    bool m_bOwns = false;
    com::Ptr<IUnknown> m_Wrapper;
};

// The walk of _NewEnum: a position in the collection's list, asked of the collection at
// each step, so the walk ends (rather than reads freed memory) once a drawn object behind
// it is gone. The reference on the collection keeps an owned list alive.
class clsMapPointsEnum final : public com::EnumCursor {
public:
    explicit clsMapPointsEnum(clsMapPoints* points) : m_Points(com::Ptr<IMapPoints>::retain_raw(points)) {}

    Step next(VARIANT* out) override {
        clsMemberFrame frame;
        if (!Read()) return Step::End;
        return PointToVariant(m_Current, out) == 0 ? Step::Converted : Step::Failed;
    }
    bool skip() override {
        clsMemberFrame frame;
        return Read();
    }
    void reset() override { m_nAt = 0; }
    std::unique_ptr<EnumCursor> clone() const override { return std::make_unique<clsMapPointsEnum>(*this); }

private:
    // Entry m_nAt into the current point; the position moves on either way.
    bool Read() {
        const clsPointListHolder* holder = static_cast<clsMapPoints*>(m_Points.get())->GetHolder();
        const clsPointList* list = holder ? holder->GetList() : nullptr;
        const std::int32_t at = m_nAt++;
        return list && list->GetPoint(at, &m_Current) == PL_DONE;
    }

    com::Ptr<IMapPoints> m_Points;
    std::int32_t m_nAt = 0;
    clsDPoint m_Current;
};

HRESULT clsMapPoints::NewEnum(IUnknown** pVal) {
    return Member(pVal, [&](clsPointListHolder&, clsPointList&) -> HRESULT {
        com::Ptr<IEnumVARIANT> made = com::VariantEnum::make(std::make_unique<clsMapPointsEnum>(this));
        *pVal = made.detach();
        return *pVal ? S_OK : E_OUTOFMEMORY;
    });
}

using D = clsMapPoints;
constexpr com::ParamDesc kRetLong[] = {{"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr com::ParamDesc kRetBool[] = {{"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
constexpr com::ParamDesc kBool[] = {{"pVal", com::VT_BOOL}};
constexpr com::ParamDesc kRetUnknown[] = {{"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
constexpr com::ParamDesc kIndex[] = {{"Index", com::VT_I4}};
constexpr com::ParamDesc kIndexRet[] = {{"Index", com::VT_I4}, {"pVal", kPointVt, com::PARAM_RETVAL}};
constexpr com::ParamDesc kXYRet[] = {{"X", com::VT_R8}, {"Y", com::VT_R8}, {"pVal", kPointVt, com::PARAM_RETVAL}};
constexpr com::ParamDesc kXYZRet[] = {
    {"X", com::VT_R8}, {"Y", com::VT_R8}, {"Z", com::VT_R8}, {"pVal", kPointVt, com::PARAM_RETVAL}};
constexpr com::ParamDesc kXYZ[] = {{"X", com::VT_R8}, {"Y", com::VT_R8}, {"Z", com::VT_R8}};
constexpr com::ParamDesc kXYZCount[] = {
    {"X", com::VT_R8}, {"Y", com::VT_R8}, {"Z", com::VT_R8}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr com::ParamDesc kFilter[] = {{"filter", com::VT_VARIANT, com::PARAM_OPTIONAL}};

using com::DISPID_AUTO;
using com::INVOKE_FUNC;
using com::INVOKE_PROPERTYGET;
using com::INVOKE_PROPERTYPUT;
using com::VT_BOOL;
using com::VT_I4;
using com::VT_R8;

constexpr com::Member kMembers[] = {
    {"Item", DISPID_AUTO, INVOKE_FUNC, kIndexRet, &Calls<&D::Item, IMapPoint*, kPointVt, VT_I4>},
    {"Count", DISPID_AUTO, INVOKE_PROPERTYGET, kRetLong, &Gives<&D::get_Count, VT_I4>},
    {"Add", DISPID_AUTO, INVOKE_FUNC, kXYRet, &Calls<&D::Add, IMapPoint*, kPointVt, VT_R8, VT_R8>},
    {"Add3D", DISPID_AUTO, INVOKE_FUNC, kXYZRet, &Calls<&D::Add3D, IMapPoint*, kPointVt, VT_R8, VT_R8, VT_R8>},
    {"AppendPoint", DISPID_AUTO, INVOKE_FUNC, kXYZ, &Does<&D::AppendPoint, VT_R8, VT_R8, VT_R8>},
    {"Remove", DISPID_AUTO, INVOKE_FUNC, kIndex, &Takes<&D::Remove, VT_I4>},
    {"OccurancesOf", DISPID_AUTO, INVOKE_FUNC, kXYZCount, &Calls<&D::OccurancesOf, std::int32_t, VT_I4, VT_R8, VT_R8, VT_R8>},
    {"Closed", DISPID_AUTO, INVOKE_PROPERTYGET, kRetBool, &Gives<&D::get_Closed, VT_BOOL>},
    {"Closed", DISPID_AUTO, INVOKE_PROPERTYPUT, kBool, &Takes<&D::put_Closed, VT_BOOL>},
    {"Square", DISPID_AUTO, INVOKE_FUNC, kRetLong, &Gives<&D::Square, VT_I4>},
    {"ToCurve", DISPID_AUTO, INVOKE_FUNC, kFilter, &Takes<&D::ToCurve, com::VT_VARIANT>},
    {"_NewEnum", com::DISPID_NEWENUM, INVOKE_FUNC, kRetUnknown, &Gives<&D::NewEnum, com::VT_UNKNOWN>},
};

constexpr auto kFuncs = com::describe_members(kMembers);
const com::InterfaceDesc kIMapPointsDesc{"IMapPoints", IID_IMapPoints, com::InterfaceKind::Dual, kFuncs};
const com::ImplDesc kMapPointsFaces[] = {{&kIMapPointsDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: collections come from the engine only.
const com::CoClassDesc kMapPointsClassDesc{"MapPoints", CLSID_MapPoints, false, kMapPointsFaces};

const com::MemberTable& clsMapPoints::member_table() {
    static const com::MemberTable table(kMembers, &kIMapPointsDesc);
    return table;
}

const clsOrbelCoreEntry kIMapPointsEntry(kIMapPointsDesc, &clsMapPoints::member_table);
const clsOrbelCoreEntry kMapPointsClassEntry(kMapPointsClassDesc);

}  // namespace

}  // namespace oapoints

IMapPoints* NewMapPoints(clsPointListHolder* holder, bool ownsHolder) {
    return com::make_object<oapoints::clsMapPoints>(holder, ownsHolder).detach();
}

IMapPoints* NewOwnedMapPoints(std::span<const clsDPoint> points) {
    auto holder = std::make_unique<clsPointListHolder>();
    if (holder->Create(static_cast<std::int32_t>(points.size()), points.data()) != PL_DONE) return nullptr;
    IMapPoints* made = NewMapPoints(holder.get(), true);
    if (made) holder.release();
    return made;
}

IMapPoints* NewMapPointsOfFeature(clsDrawnObject* object) {
    if (!object) return nullptr;
    com::Ptr<IUnknown> wrapper;
    if (FAILED(object->GetInterface(com::IID_IUnknown, wrapper.put_void())) || !wrapper) return nullptr;
    return com::make_object<oapoints::clsMapPoints>(std::move(wrapper)).detach();
}

bool GetPointListOfMapPoints(IMapPoints* points, clsPointListHolder** holder) {
    if (!holder) return false;
    const oapoints::clsMapPoints* collection = ObjectOfClass<oapoints::clsMapPoints>(points);
    if (!collection) return false;
    *holder = collection->GetHolder();
    return true;
}
