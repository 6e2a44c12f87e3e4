// IMapObject, the common face of every drawn object of a map document, and IMapUserObject,
// which adds the members an outside component needs for an object whose drawing and geometry
// it supplies. One implementation of IMapObject's members (clsMapObjectMembers) serves every
// face that begins with them: the inner IMapObject face of the drawn-object wrappers
// (core/automation/OAWRAP) and MapUserObject (MAPUSER).
//
// Every member first takes the face's core object and answers E_FAIL, without error
// information, when there is none (a detached wrapper). Coordinates and lengths cross in
// interface units (the unit factor of core/automation/OAPOINT).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/automation/OABASE.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OARENDER.h"
#include "core/automation/OASINK.h"
#include "core/export.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"
#include "platform/com/safearray.h"
#include "platform/com/variant.h"

class clsDrawnObject;
class clsChangeObserver;
class clsObjectWrapper;
struct clsTrevastObjectState;

inline constexpr IID IID_IMapUserObject{0x954F6212, 0x9C85, 0x9463, {0xDB, 0x11, 0x9B, 0xA7, 0x5E, 0xD9, 0x80, 0xEF}};

// The members in slot order. DATE is an automation date (days since 30 Dec 1899, local time).
struct IMapObject : IDispatch {
    virtual HRESULT get_ID(std::int32_t* pVal) = 0;
    virtual HRESULT put_ID(std::int32_t value) = 0;
    virtual HRESULT get_AreaID(std::int32_t* pVal) = 0;
    virtual HRESULT put_AreaID(std::int32_t value) = 0;
    virtual HRESULT Reassign() = 0;
    virtual HRESULT ChangeID(std::int32_t NewAreaID, std::int32_t NewFeatureID) = 0;
    virtual HRESULT get_Timestamp(double* pVal) = 0;
    virtual HRESULT put_Timestamp(double value) = 0;
    virtual HRESULT Touch(VARIANT notify) = 0;
    virtual HRESULT BeginChange() = 0;
    virtual HRESULT EndChange() = 0;
    virtual HRESULT Changed() = 0;
    virtual HRESULT Properties(std::int32_t PropertySet, std::int16_t Sequence, IMapProperty** pVal) = 0;
    virtual HRESULT PropertyChanged(std::int32_t PropertySet) = 0;
    virtual HRESULT get_IsLocked(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_IsUpdatable(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT Annotate(BSTR Text, BSTR FontName, double FontSize, std::int16_t PositionFlags, double OffsetX,
                             double OffsetY, IMapObject** pVal) = 0;
    virtual HRESULT Unannotate() = 0;
    virtual HRESULT get_Annotation(IMapObject** pVal) = 0;
    virtual HRESULT get_IsAnnotated(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_MarkupFilter(std::int32_t* pVal) = 0;
    virtual HRESULT put_MarkupFilter(std::int32_t value) = 0;
    virtual HRESULT DestroyTrackingMarks(std::int16_t MarkerGroup) = 0;
    virtual HRESULT get_Is3D(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT MoveTo(double X, double Y) = 0;
    virtual HRESULT get_Position(IMapPoint** pVal) = 0;
    virtual HRESULT put_Position(IMapPoint* value) = 0;
    virtual HRESULT get_Bounds(IMapRectangle** pVal) = 0;
    // Writes the object's coclass identifier (16 bytes) to clsid.
    virtual HRESULT GetType(GUID* clsid) = 0;
    virtual HRESULT GetState(clsTrevastObjectState** ppState, const GUID* pGUID) = 0;
    virtual HRESULT FreeState(clsTrevastObjectState* pState) = 0;
};

// IMapObject's members, then these.
struct IMapUserObject : IMapObject {
    virtual HRESULT get_Outer(IUnknown** pVal) = 0;
    virtual HRESULT put_Outer(IUnknown* value) = 0;
    virtual HRESULT get_PointCount(std::int32_t* pVal) = 0;
    virtual HRESULT get_Points(std::int32_t Index, IMapPoint** pVal) = 0;
    virtual HRESULT get_Closed(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Closed(VARIANT_BOOL value) = 0;
    virtual HRESULT AppendPoints(IMapObject* pMapObj, std::int32_t* pVal) = 0;
    virtual HRESULT AppendPointsReversed(IMapObject* pMapObj, std::int32_t* pVal) = 0;
    virtual HRESULT PointsArray(platform::com::SAFEARRAY** pVal) = 0;
    virtual HRESULT RemovePoints() = 0;
    // lppoints: the address of Count 32-byte point records (internal units) in the caller's
    // memory.
    virtual HRESULT AppendPointsCArray(std::intptr_t lppoints, std::int32_t Count) = 0;
    virtual HRESULT InternalMoveTo(double X, double Y) = 0;
    virtual HRESULT get_InternalPosition(IMapPoint** pVal) = 0;
    virtual HRESULT put_InternalPosition(IMapPoint* value) = 0;
    virtual HRESULT get_InternalBounds(IMapRectangle** pVal) = 0;
    virtual HRESULT get_InternalSpanBounds(std::int32_t start, std::int32_t len, IMapRectangle** pVal) = 0;
    virtual HRESULT get_InternalArea(double* pVal) = 0;
    virtual HRESULT get_InternalPoint(std::int32_t idx, IMapPoint** pVal) = 0;
    virtual HRESULT AddLock() = 0;
    virtual HRESULT ReleaseLock() = 0;
};

// IMapObject's members over the core object that MemberObject() gives, for a face that
// begins with them (IMapObject or IMapUserObject). The deriving class supplies IUnknown,
// IDispatch and MemberObject; ChangeListener is the listener ChangeID, BeginChange and
// EndChange tell (none by default).
template <class Face>
class ORBEL_API clsMapObjectMembers : public Face {
public:
    HRESULT get_ID(std::int32_t* pVal) override;
    HRESULT put_ID(std::int32_t value) override;
    HRESULT get_AreaID(std::int32_t* pVal) override;
    HRESULT put_AreaID(std::int32_t value) override;
    HRESULT Reassign() override;
    HRESULT ChangeID(std::int32_t NewAreaID, std::int32_t NewFeatureID) override;
    HRESULT get_Timestamp(double* pVal) override;
    HRESULT put_Timestamp(double value) override;
    HRESULT Touch(VARIANT notify) override;
    HRESULT BeginChange() override;
    HRESULT EndChange() override;
    HRESULT Changed() override;
    HRESULT Properties(std::int32_t PropertySet, std::int16_t Sequence, IMapProperty** pVal) override;
    HRESULT PropertyChanged(std::int32_t PropertySet) override;
    HRESULT get_IsLocked(VARIANT_BOOL* pVal) override;
    HRESULT get_IsUpdatable(VARIANT_BOOL* pVal) override;
    HRESULT Annotate(BSTR Text, BSTR FontName, double FontSize, std::int16_t PositionFlags, double OffsetX,
                     double OffsetY, IMapObject** pVal) override;
    HRESULT Unannotate() override;
    HRESULT get_Annotation(IMapObject** pVal) override;
    HRESULT get_IsAnnotated(VARIANT_BOOL* pVal) override;
    HRESULT get_MarkupFilter(std::int32_t* pVal) override;
    HRESULT put_MarkupFilter(std::int32_t value) override;
    HRESULT DestroyTrackingMarks(std::int16_t MarkerGroup) override;
    HRESULT get_Is3D(VARIANT_BOOL* pVal) override;
    HRESULT MoveTo(double X, double Y) override;
    HRESULT get_Position(IMapPoint** pVal) override;
    HRESULT put_Position(IMapPoint* value) override;
    HRESULT get_Bounds(IMapRectangle** pVal) override;
    HRESULT GetType(GUID* clsid) override;
    HRESULT GetState(clsTrevastObjectState** ppState, const GUID* pGUID) override;
    HRESULT FreeState(clsTrevastObjectState* pState) override;

protected:
    ~clsMapObjectMembers() = default;
    // The core object the members act on; null when detached.
    virtual clsDrawnObject* MemberObject() const = 0;
    virtual clsChangeObserver* ChangeListener() const { return nullptr; }
};

extern template class clsMapObjectMembers<IMapObject>;
extern template class clsMapObjectMembers<IMapUserObject>;

namespace mapobject {

// Every member's frame: the body runs on the core object; a detached face answers E_FAIL
// and leaves no error record.
template <class O, class F>
HRESULT OnObject(O* object, F&& body) {
    clsMemberFrame frame;
    if (!object) return E_FAIL;
    return body(*object);
}

// The same for a member with one result: E_POINTER for a null one.
template <class O, class T, class F>
HRESULT OnObject(O* object, T* out, F&& body) {
    return OnObject(object, [&](O& o) -> HRESULT {
        if (!out) return platform::com::E_POINTER;
        return body(o);
    });
}

}  // namespace mapobject

// ---- Late binding of IMapObject's members ----
// The entries' parameters are those of the type library's IMapObject (MapObjectFuncDescs),
// so a table of a face that begins with these members describes itself by them too.
//
// GetType, GetState and FreeState take addresses that a script cannot give. Late-bound,
// GetType writes the identifier into a buffer of its own and hands back its first 32 bits
// (Data1, enough to tell the classes apart) through its by-reference long, and answers as
// the member does; GetState and FreeState answer E_NOTIMPL and touch nothing, since a state
// record is engine memory that only native callers may hold and free.
namespace mapobject {

namespace com = platform::com;

inline constexpr com::ParamDesc kRetLong[] = {{"pVal", com::VT_I4, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kRetDate[] = {{"pVal", com::VT_DATE, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kRetBool[] = {{"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kRetUnknown[] = {{"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kRetDispatch[] = {{"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kLong[] = {{"newVal", com::VT_I4}};
inline constexpr com::ParamDesc kDate[] = {{"newVal", com::VT_DATE}};
inline constexpr com::ParamDesc kUnknown[] = {{"newVal", com::VT_UNKNOWN}};
inline constexpr com::ParamDesc kChangeID[] = {{"NewAreaID", com::VT_I4}, {"NewFeatureID", com::VT_I4}};
inline constexpr com::ParamDesc kTouch[] = {{"notify", com::VT_VARIANT, com::PARAM_OPTIONAL}};
inline constexpr com::ParamDesc kProperties[] = {
    {"PropertySet", com::VT_I4}, {"Sequence", com::VT_I2}, {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kPropertySet[] = {{"PropertySet", com::VT_I4}};
inline constexpr com::ParamDesc kAnnotate[] = {{"Text", com::VT_BSTR},        {"FontName", com::VT_BSTR},
                                               {"FontSize", com::VT_R8},      {"PositionFlags", com::VT_I2},
                                               {"OffsetX", com::VT_R8},       {"OffsetY", com::VT_R8},
                                               {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kMarkerGroup[] = {{"MarkerGroup", com::VT_I2}};
inline constexpr com::ParamDesc kXY[] = {{"X", com::VT_R8}, {"Y", com::VT_R8}};
inline constexpr com::ParamDesc kGetType[] = {{"clsid", com::VT_I4, com::PARAM_BYREF}};
inline constexpr com::ParamDesc kGetState[] = {{"ppState", com::VT_I4, com::PARAM_BYREF},
                                               {"pGUID", com::VT_I4, com::PARAM_BYREF}};
inline constexpr com::ParamDesc kFreeState[] = {{"pState", com::VT_I4, com::PARAM_BYREF}};

inline constexpr std::size_t kMemberCount = 31;

// An invoker of OAINVOKE.h reaches the member through clsMapObjectMembers, wherever that
// sits within D: the table hands D's address, which is moved to the base first.
template <class C, class... A>
C* MembersOf(HRESULT (C::*)(A...));

template <class D, com::Invoker Inner>
HRESULT On(void* self, const com::Call& c) {
    return Inner(static_cast<decltype(MembersOf(&D::get_ID))>(static_cast<D*>(self)), c);
}

template <class D>
constexpr std::array<com::Member, kMemberCount> Entries() {
    using namespace oainvoke;
    using namespace oainvoke::kinds;
    return {{
        {"ID", AUTO, GET, kRetLong, &On<D, &Gives<&D::get_ID, com::VT_I4>>},
        {"ID", AUTO, PUT, kLong, &On<D, &Takes<&D::put_ID, com::VT_I4>>},
        {"AreaID", AUTO, GET, kRetLong, &On<D, &Gives<&D::get_AreaID, com::VT_I4>>},
        {"AreaID", AUTO, PUT, kLong, &On<D, &Takes<&D::put_AreaID, com::VT_I4>>},
        {"Reassign", AUTO, FUNC, {}, &On<D, &Does<&D::Reassign>>},
        {"ChangeID", AUTO, FUNC, kChangeID, &On<D, &Does<&D::ChangeID, com::VT_I4, com::VT_I4>>},
        {"Timestamp", AUTO, GET, kRetDate, &On<D, &Gives<&D::get_Timestamp, com::VT_DATE>>},
        {"Timestamp", AUTO, PUT, kDate, &On<D, &Takes<&D::put_Timestamp, com::VT_DATE>>},
        {"Touch", AUTO, FUNC, kTouch, &On<D, &Takes<&D::Touch, com::VT_VARIANT>>},
        {"BeginChange", AUTO, FUNC, {}, &On<D, &Does<&D::BeginChange>>},
        {"EndChange", AUTO, FUNC, {}, &On<D, &Does<&D::EndChange>>},
        {"Changed", AUTO, FUNC, {}, &On<D, &Does<&D::Changed>>},
        {"Properties", AUTO, FUNC, kProperties,
         &On<D, &Calls<&D::Properties, IMapProperty*, com::VT_UNKNOWN, com::VT_I4, com::VT_I2>>},
        {"PropertyChanged", AUTO, FUNC, kPropertySet, &On<D, &Takes<&D::PropertyChanged, com::VT_I4>>},
        {"IsLocked", AUTO, GET, kRetBool, &On<D, &Gives<&D::get_IsLocked, com::VT_BOOL>>},
        {"IsUpdatable", AUTO, GET, kRetBool, &On<D, &Gives<&D::get_IsUpdatable, com::VT_BOOL>>},
        {"Annotate", AUTO, FUNC, kAnnotate,
         &On<D, &Calls<&D::Annotate, IMapObject*, com::VT_DISPATCH, com::VT_BSTR, com::VT_BSTR, com::VT_R8,
                com::VT_I2, com::VT_R8, com::VT_R8>>},
        {"Unannotate", AUTO, FUNC, {}, &On<D, &Does<&D::Unannotate>>},
        {"Annotation", AUTO, GET, kRetDispatch, &On<D, &Gives<&D::get_Annotation, com::VT_DISPATCH>>},
        {"IsAnnotated", AUTO, GET, kRetBool, &On<D, &Gives<&D::get_IsAnnotated, com::VT_BOOL>>},
        {"MarkupFilter", AUTO, GET, kRetLong, &On<D, &Gives<&D::get_MarkupFilter, com::VT_I4>>},
        {"MarkupFilter", AUTO, PUT, kLong, &On<D, &Takes<&D::put_MarkupFilter, com::VT_I4>>},
        {"DestroyTrackingMarks", AUTO, FUNC, kMarkerGroup,
         &On<D, &Takes<&D::DestroyTrackingMarks, com::VT_I2>>},
        {"Is3D", AUTO, GET, kRetBool, &On<D, &Gives<&D::get_Is3D, com::VT_BOOL>>},
        {"MoveTo", AUTO, FUNC, kXY, &On<D, &Does<&D::MoveTo, com::VT_R8, com::VT_R8>>},
        {"Position", AUTO, GET, kRetUnknown, &On<D, &Gives<&D::get_Position, com::VT_UNKNOWN>>},
        {"Position", AUTO, PUT, kUnknown,
         [](void* s, const com::Call& c) -> HRESULT {
             // Whatever object comes, only its MapPoint face is read; none fails the read.
             auto point = com::Ptr<IMapPoint>::query(c.arg(0).punkVal, IID_IMapPoint);
             return static_cast<D*>(s)->put_Position(point.get());
         }},
        {"Bounds", AUTO, GET, kRetUnknown, &On<D, &Gives<&D::get_Bounds, com::VT_UNKNOWN>>},
        {"GetType", AUTO, FUNC, kGetType,
         [](void* s, const com::Call& c) -> HRESULT {
             GUID clsid{};
             const HRESULT hr = static_cast<D*>(s)->GetType(&clsid);
             VARIANT& out = c.arg(0);
             if (out.vt == (com::VT_BYREF | com::VT_I4) && out.plVal)
                 *out.plVal = static_cast<std::int32_t>(clsid.Data1);
             return hr;
         }},
        {"GetState", AUTO, FUNC, kGetState, [](void*, const com::Call&) -> HRESULT { return com::E_NOTIMPL; }},
        {"FreeState", AUTO, FUNC, kFreeState, [](void*, const com::Call&) -> HRESULT { return com::E_NOTIMPL; }},
    }};
}

}  // namespace mapobject

// The late-bound entries of IMapObject's members for a class D that derives from
// clsMapObjectMembers, in slot order; a table of D's own face begins with them.
template <class D>
std::span<const platform::com::Member> MapObjectMemberEntries() {
    static constexpr auto entries = mapobject::Entries<D>();
    return entries;
}

// Two tables one after the other: a face's members after those of the face it extends.
template <std::size_t A, std::size_t B>
constexpr std::array<platform::com::Member, A + B> JoinMembers(const std::array<platform::com::Member, A>& a,
                                                               const std::array<platform::com::Member, B>& b) {
    std::array<platform::com::Member, A + B> out{};
    for (std::size_t i = 0; i < A; ++i) out[i] = a[i];
    for (std::size_t i = 0; i < B; ++i) out[A + i] = b[i];
    return out;
}

// The table of a face D that begins with IMapObject's members: their entries, then its own,
// so that slot order and identifiers follow the face.
template <class D, std::size_t N>
constexpr auto AfterMapObjectMembers(const std::array<platform::com::Member, N>& own) {
    return JoinMembers(mapobject::Entries<D>(), own);
}

// A member's help string in the type library, by member name; a get and its put share one.
struct MemberHelp {
    std::string_view name;
    const char* help;
};

// The type library's description of a table: its names, kinds and parameters, with the help
// string of each member named in `help`.
template <std::size_t N>
constexpr std::array<platform::com::FuncDesc, N> DescribeMembers(const std::array<platform::com::Member, N>& members,
                                                                 std::span<const MemberHelp> help = {}) {
    std::array<platform::com::FuncDesc, N> out = platform::com::describe_members(members);
    for (platform::com::FuncDesc& f : out)
        for (const MemberHelp& h : help)
            if (h.name == f.name) f.help = h.help;
    return out;
}

// IMapObject's members as the type library describes them, in slot order (the entries'
// names, kinds and parameters).
ORBEL_API std::span<const platform::com::FuncDesc> MapObjectFuncDescs();

// The inner IMapObject face of a drawn-object wrapper, aggregated by outer (the wrapper's
// identity): its members act on the object the wrapper holds at each call, so a wrapper that
// moves to another object or detaches is followed. The face's own IUnknown, one reference.
ORBEL_API IUnknown* NewMapObjectFace(IUnknown* outer, const clsObjectWrapper* wrapper);
