/*
 * Gives scripts an infinite line they can set, intersect and read the angle of. Coordinates and
 * angles are converted on the way in, a whole clsLine is built on the stack and SetLine stores it;
 * reads start from GetLine. Calls arrive through the interface slots or by name through the member
 * table, whose invokers lead to the same methods. A line whose last reference goes is parked if
 * the spares accept it, and Make takes parked lines before allocating, so Make has to overwrite
 * the old value each time.
 */
#include "core/automation/OALINE.h"

#include <new>
#include <string>

#include "core/automation/OABASE.h"
#include "core/automation/OAINVOKE.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/regscript.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

// File-local names live in their own namespace: the folder compiles in unity batches.
namespace oaline {
namespace {

// A line of core units behind the interface; recycled through clsSpares.
class clsMapLine final : public clsAutomationObject<clsMapLine, IMapLine, IID_IMapLine, CLSID_MapLine> {
public:
    static const com::MemberTable& member_table();

    HRESULT Set(double X1, double Y1, double X2, double Y2) override {
        clsMemberFrame frame;
        clsLine line;
        line.SetThrough(CorePointFromXY(X1, Y1), CorePointFromXY(X2, Y2));
        SetLine(line);
        return S_OK;
    }
    // The angle is not kept as given: 270 set here reads back from get_Angle as -90, because the
    // stored direction knows no turns and the reading lies in [-180, 180).
    HRESULT SetPolar(double X, double Y, double Angle) override {
        clsMemberFrame frame;
        clsLine line;
        line.SetPolar(CorePointFromXY(X, Y), DegreesToBinaryAngle(Angle));
        SetLine(line);
        return S_OK;
    }
    HRESULT Intersection(IMapLine* Line, IMapPoint** pVal) override {
        clsMemberFrame frame;
        if (!pVal) return com::E_POINTER;
        clsLine other;
        // Leaves before *pVal is written, so on E_FAIL the caller's variable keeps what it held.
        if (!MapLineToLine(Line, &other)) return E_FAIL;
        // Read only when Intersect answers true. Both lines are in core units already, so nothing
        // is converted here.
        clsDPoint crossing;  // z unassigned, a millimetre's precision
        *pVal = GetLine().Intersect(other, &crossing) ? NewMapPoint(crossing) : nullptr;
        return S_OK;
    }
    HRESULT get_Angle(double* pVal) override {
        clsMemberFrame frame;
        if (!pVal) return com::E_POINTER;
        // One copy serves both the test and the angle. The comparisons below catch zeros of either
        // sign, since -0.0 == 0.0 holds, whereas an arctangent tells them apart: atan2(0, -0) is
        // half a turn.
        const clsLine line = GetLine();
        // A line without direction reads 0 whatever the signs of its zeros.
        const bool none = line.DirectionX() == 0.0 && line.DirectionY() == 0.0;
        *pVal = none ? 0.0 : BinaryAngleToDegrees(line.GetBinaryAngle());
        return S_OK;
    }

    virtual bool IsValid() const { return true; }
    // The interface members reach the value through this pair; Make writes m_Line directly.
    virtual clsLine GetLine() const { return m_Line; }
    virtual void SetLine(const clsLine& line) { m_Line = line; }

    // A line holding `line` that answers `iid` with the caller's only reference; a parked one
    // when there is one.
    static HRESULT Make(const clsLine& line, REFIID iid, void** out) {
        *out = nullptr;
        // A spare arrives with one count of its own: QueryInterface makes it two and Release
        // brings it back to one, the caller's. The line is replaced first, because a parked object
        // still holds the value of its last user.
        if (clsMapLine* spare = clsSpares<clsMapLine>::Take()) {
            spare->m_Line = line;
            const HRESULT hr = spare->QueryInterface(iid, out);
            spare->Release();  // the parked count; the caller holds the one just added
            return hr;
        }
        // Unlike a spare, a new object has no count of its own before QueryInterface, so there is
        // nothing to release on success, and a failed query is followed by a plain delete. The
        // nothrow form turns lack of memory into an HRESULT instead of an exception.
        auto* made = new (std::nothrow) clsMapLine();
        if (!made) return E_OUTOFMEMORY;
        made->m_Line = line;
        const HRESULT hr = made->QueryInterface(iid, out);
        if (FAILED(hr)) delete made;
        return hr;
    }

private:
    // Runs when the last reference goes. If the spares refuse the object, the base class finishes
    // the release as usual; otherwise the object lives on with the count from park(), which Make
    // gives up later.
    ULONG on_final_release() override {
        if (!clsSpares<clsMapLine>::Park(this)) return clsAutomationObject::on_final_release();
        return park();
    }

    clsLine m_Line;
};

// The line argument as a script passes it: any object, asked for the face; a foreign object
// that answers it is still refused by the member.
HRESULT IntersectionInvoke(void* self, const com::Call& c) {
    // The smart pointer holds the queried reference until the call ends, so the line cannot go
    // away during Intersection.
    auto line = com::Ptr<IMapLine>::query(c.arg(0).punkVal, IID_IMapLine);
    IMapPoint* made = nullptr;
    const HRESULT hr = static_cast<clsMapLine*>(self)->Intersection(line.get(), &made);
    // A null point is stored too: parallel lines give the script Nothing, not an error. On failure
    // no result is stored.
    if (SUCCEEDED(hr)) oainvoke::Store<com::VT_DISPATCH>(c, static_cast<IDispatch*>(made));
    return hr;
}

using oainvoke::Does;
using oainvoke::Gives;
using oainvoke::params::kRetDouble;
using namespace oainvoke::kinds;
using L = clsMapLine;
constexpr auto R8 = com::VT_R8;

constexpr com::ParamDesc kTwoPoints[] = {{"X1", R8}, {"Y1", R8}, {"X2", R8}, {"Y2", R8}};
constexpr com::ParamDesc kPolar[] = {{"X", R8}, {"Y", R8}, {"Angle", R8}};
constexpr com::ParamDesc kLineRetPoint[] = {{"Line", com::VT_DISPATCH},
                                            {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};

// Intersection has an invoker of its own because its argument must first be asked for
// IID_IMapLine; the other rows use the shared templates.
constexpr com::Member kLineMembers[] = {
    {"Set", AUTO, FUNC, kTwoPoints, &Does<&L::Set, R8, R8, R8, R8>},
    {"SetPolar", AUTO, FUNC, kPolar, &Does<&L::SetPolar, R8, R8, R8>},
    {"Intersection", AUTO, FUNC, kLineRetPoint, &IntersectionInvoke},
    {"Angle", AUTO, GET, kRetDouble, &Gives<&L::get_Angle, R8>},
};

constexpr auto kLineFuncs = com::describe_members(kLineMembers);
const com::InterfaceDesc kIMapLineDesc{"IMapLine", IID_IMapLine, com::InterfaceKind::Dual, kLineFuncs};
const com::ImplDesc kMapLineFaces[] = {{&kIMapLineDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// The true marks the class as creatable; MapLineModuleClass below supplies the creation function.
const com::CoClassDesc kMapLineClassDesc{"MapLine", CLSID_MapLine, true, kMapLineFaces, "MapLine Class"};

const com::MemberTable& clsMapLine::member_table() {
    // Built once, at the first call, and kept from then on.
    static const com::MemberTable table(kLineMembers, &kIMapLineDesc);
    return table;
}

const clsOrbelCoreEntry kIMapLineEntry(kIMapLineDesc, &clsMapLine::member_table);
const clsOrbelCoreEntry kMapLineClassEntry(kMapLineClassDesc);

}  // namespace
}  // namespace oaline

using oaline::clsMapLine;

bool MapLineToLine(IMapLine* line, clsLine* out) {
    const clsMapLine* found = ObjectOfClass<clsMapLine>(line);
    if (!out || !found) return false;
    *out = found->GetLine();
    return true;
}

const com::ModuleClass& MapLineModuleClass() {
    // Must be static and stand before entry: entry keeps only the pointer from script.c_str(), so
    // the text has to live as long as entry does.
    static const std::string script = [] {
        com::ClassScript c;
        c.clsid = CLSID_MapLine.to_string();
        c.progId = "MapLine.MapLine";
        c.title = "MapLine Class";
        c.typeLib = LIBID_OrbelCore.to_string();
        return com::class_registry_script(c);
    }();
    static const com::ModuleClass entry{CLSID_MapLine,
                                        [](com::ModuleState&, IUnknown* outer, IUnknown** object) -> HRESULT {
                                            if (!object) return com::E_POINTER;
                                            *object = nullptr;
                                            // The line has no support for an outer object, so
                                            // aggregation is refused, with *object already null.
                                            if (outer) return com::CLASS_E_NOAGGREGATION;
                                            // A parked line starts again as the zero line.
                                            void* made = nullptr;
                                            const HRESULT hr = clsMapLine::Make(clsLine(), IID_IUnknown, &made);
                                            *object = static_cast<IUnknown*>(made);
                                            return hr;
                                        },
                                        false, script.c_str()};
    return entry;
}
