// What every automation object of the engine shares: the frame its members run in, the
// failure of an object whose engine object is missing, the weak link to that object, the
// creation pattern, the conversions between interface and engine values, and the OrbelCore
// type library, which grows by the descriptions the units register.
//
// A stand-alone object over an engine object T derives from clsLinkedObject and writes each
// member as
//     HRESULT MapThing::get_Count(std::int32_t* value) {
//         clsMemberFrame frame;
//         T* thing = GetTarget();
//         if (!thing) return InvalidObject();
//         ...
//     }
// and is made by `NewLinkedObject<MapThing>(thing)`.
#pragma once

#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/automation/OABASE_LIVE.h"
#include "core/export.h"
#include "core/view/COREAPP.h"
#include "orbel/COMUTIL.h"
#include "orbel/DPOINT.h"
#include "platform/com/automation.h"
#include "platform/com/bstr.h"
#include "platform/com/errorinfo.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"
#include "platform/com/variant.h"

// ---- The member frame ----

// Entered first by every member: the module state needs no switch in this build, and the
// floating-point guard clears the status on every way out while ActivateFPClear is on.
class clsMemberFrame {
public:
    clsMemberFrame() = default;
    clsMemberFrame(const clsMemberFrame&) = delete;
    clsMemberFrame& operator=(const clsMemberFrame&) = delete;

private:
    clsFPGuard m_FP;
};

// ---- Errors ----

// The failure of a stand-alone object whose engine object is missing. Users know it by this
// number and its text ("Invalid object", string 512).
inline constexpr HRESULT E_INVALID_OBJECT = platform::com::make_hresult(0x80040200u);

// An interface-specific failure 0x80040000 | id with its error record: the engine's string id
// ("Unknown Error" when the table has none), GUID_NULL, the source the program name of the
// coclass (unset for a class that has none, as every stand-alone class). Answers the HRESULT.
ORBEL_API HRESULT RaiseCoreError(std::int32_t stringId, const CLSID* coclass);
// RaiseCoreError(512, &coclass): 0x80040200 "Invalid object".
ORBEL_API HRESULT RaiseInvalidObject(const CLSID& coclass);

// ---- Stand-alone objects ----

// The faces every stand-alone object shares: its dual face I first, IDispatch, error
// information for I alone, and its class identifier answering the object's own address,
// uncounted (how a member finds the implementation behind an argument of its own kind; see
// ObjectOfClass). D gives `static const MemberTable& member_table()`.
template <class D, class I, const IID& Iid, const CLSID& Clsid>
class clsAutomationObject
    : public platform::com::ObjectBase<D, platform::com::DispatchImpl<D, I>, platform::com::SupportErrorInfoImpl<D>> {
public:
    using Face = I;
    static constexpr const IID& kIid = Iid;
    static constexpr const CLSID& kClsid = Clsid;

    static platform::com::InterfaceMap interface_map() {
        using namespace platform::com;
        static const InterfaceEntry map[] = {own<D, I>(Iid), own<D, I>(IID_IDispatch),
                                             own<D, ISupportErrorInfo>(IID_ISupportErrorInfo),
                                             raw_identity<D, &clsAutomationObject::Identity>(Clsid)};
        return map;
    }
    static std::span<const IID* const> error_info_iids() {
        static const IID* const iids[] = {&Iid};
        return iids;
    }
    static void* Identity(D& object) { return &object; }

    // The failure of every member while the engine object is missing.
    static HRESULT InvalidObject() { return RaiseInvalidObject(Clsid); }

protected:
    // Destruction runs in the member frame too. This destructor runs last, so the frame's
    // exit comes after everything the derived object's destruction did.
    ~clsAutomationObject() override { clsMemberFrame frame; }
};

// A stand-alone object over an engine object of class T, which it holds by a weak link: once
// T is destroyed GetTarget answers null and the members fail with InvalidObject.
template <class D, class I, const IID& Iid, const CLSID& Clsid, class T>
class clsLinkedObject : public clsAutomationObject<D, I, Iid, Clsid> {
public:
    using Target = T;
    void SetTarget(T* target) { m_Target.Reset(target); }
    T* GetTarget() const noexcept { return m_Target.Get(); }

private:
    clsWeakLink<T> m_Target;
};

// Makes a D (default-constructed), asks it for its dual face, whose reference is the only one
// and goes to the caller, and hands the new object to `attach` (which gives it its engine
// reference). Null when the object cannot be made.
template <class D, class Attach>
typename D::Face* NewAutomationObject(Attach&& attach) {
    D* object = new (std::nothrow) D();
    if (!object) return nullptr;
    void* face = nullptr;
    if (FAILED(object->QueryInterface(D::kIid, &face)) || !face) {
        delete object;
        return nullptr;
    }
    attach(*object);
    return static_cast<typename D::Face*>(face);
}

// The same for a clsLinkedObject over its engine object (which may be null).
template <class D>
typename D::Face* NewLinkedObject(typename D::Target* target) {
    return NewAutomationObject<D>([target](D& object) { object.SetTarget(target); });
}

// The spares of a recycled class T: an object its last client released is parked with its
// count left at 1 (T's on_final_release calls Park, then park()) and handed out again by Take,
// last in first out. The spares live until the module unloads; after that Park refuses, so a
// release destroys, and Take finds none.
template <class T>
class clsSpares {
public:
    // Whether the object was parked.
    static bool Park(T* object) {
        if (s_bGone) return false;
        Instance().m_Items.push_back(object);
        return true;
    }
    // A parked object, still holding its parked count; null when there is none.
    static T* Take() {
        if (s_bGone) return nullptr;
        std::vector<T*>& items = Instance().m_Items;
        if (items.empty()) return nullptr;
        T* object = items.back();
        items.pop_back();
        return object;
    }
    static std::size_t Count() { return s_bGone ? 0 : Instance().m_Items.size(); }

private:
    clsSpares() = default;
    ~clsSpares() {
        s_bGone = true;
        for (T* object : m_Items) delete object;
    }
    static clsSpares& Instance() {
        static clsSpares spares;
        return spares;
    }

    std::vector<T*> m_Items;
    inline static bool s_bGone = false;
};

// The implementation behind an automation object of this engine, found by its class
// identifier (uncounted); null for null, a foreign object or another class.
template <class D>
D* ObjectOfClass(IUnknown* object) {
    void* raw = nullptr;
    if (FAILED(SafeQueryInterface(object, D::kClsid, &raw))) return nullptr;
    return static_cast<D*>(raw);
}

// ---- Conversions between the interface and the engine ----
// Texts: bstr_to_utf8 in, AnsiToBSTR out. Dates: OleDateToTime in, TimeToOleDate out
// (orbel/COMUTIL.h). Optional VARIANTs: VariantIsMissing.

// The seconds of a time stamp (areas, drawn objects: 32 unsigned bits since 1970) from an
// automation date in local time, 0.0 being no time; false for a date they cannot hold
// (before 1970, after 2106, or none), which would come back as another date.
ORBEL_API bool OleDateToStampSeconds(double date, std::uint32_t* seconds);

// An optional argument: the fallback when it is missing (VariantIsMissing), else the value
// converted; false, out untouched, when it does not convert.
ORBEL_API bool ReadOptionalLong(const VARIANT& value, std::int32_t fallback, std::int32_t* out);
ORBEL_API bool ReadOptionalDouble(const VARIANT& value, double fallback, double* out);

// The object an argument holds (VT_DISPATCH or VT_UNKNOWN, by value or by reference, also
// inside a VARIANT passed by reference), uncounted; null for anything else.
ORBEL_API IUnknown* ObjectInVariant(const VARIANT& value);

// A new BSTR of the engine's text, for the caller to free.
ORBEL_API BSTR AnsiToBSTR(std::string_view text);

// Out: true is VARIANT_TRUE (-1), whatever non-zero value the engine gave. In: any non-zero.
constexpr VARIANT_BOOL ToVariantBool(bool value) { return platform::com::variant_bool(value); }
constexpr bool FromVariantBool(VARIANT_BOOL value) { return value != 0; }

// Coordinates and lengths: times the interface unit factor on the way in, divided on the way
// out; 1e308 (no value) passes unscaled both ways.
ORBEL_API double ToCoreUnits(double value);
ORBEL_API double ToInterfaceUnits(double value);
// Areas out: divided by the square of the factor.
ORBEL_API double ToInterfaceArea(double value);
// A core point from interface X and Y: z unassigned, precision 3 (a millimetre).
ORBEL_API clsDPoint CorePointFromXY(double x, double y);

// ---- The OrbelCore type library ----

inline constexpr GUID LIBID_OrbelCore{0x3BF47D25, 0x76BF, 0x15A7, {0x26, 0x0C, 0x2F, 0x9C, 0x68, 0x7B, 0xA2, 0x22}};

// MapConstants as published: the long and ID marks are the engine's own; the two doubles stay
// 776 for clients that compare with them, though the engine marks a missing double by 1e308.
inline constexpr std::int32_t mapUnassignedLong = 0x7FFFFFFF;
inline constexpr std::int32_t mapUnassignedID = 0x7FFFFFFF;
inline constexpr std::int32_t mapUnassignedDouble = 776;
inline constexpr std::int32_t mapUnassignedZ = 776;

// An interface of the library with the member table of the object that serves it (null
// while no object does).
struct clsOrbelCoreInterface {
    const platform::com::InterfaceDesc* itf;
    const platform::com::MemberTable& (*members)();
};

// A unit joins its descriptions to the library with a file-scope registrar, next to them:
//     const clsOrbelCoreEntry kMapThingEntry(kIMapThingDesc, &MapThing::member_table);
//     const clsOrbelCoreEntry kMapThingClassEntry(kMapThingClassDesc);
// The descriptions must live for the whole run (constants).
class ORBEL_API clsOrbelCoreEntry {
public:
    clsOrbelCoreEntry(const platform::com::InterfaceDesc& itf,
                      const platform::com::MemberTable& (*members)() = nullptr);
    explicit clsOrbelCoreEntry(const platform::com::CoClassDesc& coclass);
    explicit clsOrbelCoreEntry(const platform::com::EnumDesc& enumeration);
};

// The library as registered (LIBID above, version 1.0, locale 0x409), interfaces, coclasses
// and enumerations in name order.
ORBEL_API const platform::com::TypeLibDesc& OrbelCoreTypeLib();
// Every registered interface with its member table, in name order.
ORBEL_API std::vector<clsOrbelCoreInterface> OrbelCoreInterfaces();
// The registered description of an interface; null for one the library does not have.
ORBEL_API const platform::com::InterfaceDesc* FindOrbelCoreInterface(REFIID iid);
