// Connection points: how a source object hands events to the sinks that advise it.
//
// A source implements IConnectionPointContainer and keeps one `ConnectionPoint` per outgoing
// (dispatch-only) interface in a `ConnectionPoints` set, to which it forwards
// FindConnectionPoint and EnumConnectionPoints. A connection point is a face of its source:
// its references count on the source. Sinks are IDispatch implementations; advising asks
// the sink for the point's interface, then for IDispatch.
//
// Firing calls Invoke on every sink advised when the firing began, in the order they
// advised (DISPATCH_METHOD, IID_NULL, LOCALE_USER_DEFAULT, no result; a sink's failure is
// ignored). The sinks and the source are held meanwhile, so a sink may unadvise, or release
// its last reference to the source, from inside the event.
//
// Arguments are given first to last to `EventArgs`; by-reference cells point at the
// source's own variables, so whatever a sink writes there the source reads afterwards.
// The source owns what its BSTR, VARIANT and IDispatch cells hold: a sink that writes one
// frees or releases the old value (SysReAllocString, VariantCopy, Release) and leaves a new
// one that the source then owns.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/dispatch.h"
#include "platform/com/export.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace platform::com {

inline constexpr HRESULT CONNECT_E_ADVISELIMIT = make_hresult(0x80040201u);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = make_hresult(0x80040202u);

inline constexpr IID IID_IConnectionPoint{0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IConnectionPointContainer{
    0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IEnumConnectionPoints{
    0xB196B285, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IEnumConnections{0xB196B287, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

class IConnectionPointContainer;
class IEnumConnections;

class PLATFORM_COM_API IConnectionPoint : public IUnknown {
public:
    virtual HRESULT GetConnectionInterface(IID* out) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) = 0;
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** out) = 0;

protected:
    ~IConnectionPoint() = default;
};

class PLATFORM_COM_API IEnumConnectionPoints : public IUnknown {
public:
    // S_FALSE when fewer than `count` were left; `fetched` may be null only for a count of 1.
    virtual HRESULT Next(ULONG count, IConnectionPoint** out, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** out) = 0;

protected:
    ~IEnumConnectionPoints() = default;
};

class PLATFORM_COM_API IConnectionPointContainer : public IUnknown {
public:
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) = 0;
    // An interface the source does not fire: CONNECT_E_NOCONNECTION and null.
    virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** out) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

// The arguments of one event, given first to last. Values are copied; by-reference cells
// point at the caller's variables, which must outlive the firing.
// The property-change sink: the one outgoing interface here that is not dispatch-only. A
// point for it keeps each sink's IPropertyNotifySink face; the source calls them itself
// (ConnectionPoint::property_sinks) and fire() passes them over.
inline constexpr IID IID_IPropertyNotifySink{0x9BFBBC02, 0xEFF1, 0x101A, {0x84, 0xED, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
class IPropertyNotifySink : public IUnknown {
public:
    virtual HRESULT OnChanged(DISPID id) = 0;
    virtual HRESULT OnRequestEdit(DISPID id) = 0;

protected:
    ~IPropertyNotifySink() = default;
};

class PLATFORM_COM_API EventArgs {
public:
    EventArgs() = default;
    EventArgs(const EventArgs&) = delete;
    EventArgs& operator=(const EventArgs&) = delete;
    ~EventArgs();

    EventArgs& value(const VARIANT& v);  // by value (a copy)
    EventArgs& value(std::int32_t v);     // VT_I4 by value
    EventArgs& i2(std::int16_t* cell);
    EventArgs& i4(std::int32_t* cell);
    EventArgs& r4(float* cell);
    EventArgs& r8(double* cell);
    EventArgs& boolean(VARIANT_BOOL* cell);
    EventArgs& bstr(BSTR* cell);
    EventArgs& variant(VARIANT* cell);
    EventArgs& dispatch(IDispatch** cell);

    std::size_t size() const { return args_.size(); }
    // The call's parameters: the arguments last first, no names. Valid until the next change.
    DISPPARAMS params();

private:
    EventArgs& by_ref(VARTYPE type, void* cell);
    EventArgs& push(const VARIANT& v);
    std::vector<VARIANT> args_;  // last to first, as DISPPARAMS holds them
};

// One outgoing interface of a source. Its references count on the source's container face.
class PLATFORM_COM_API ConnectionPoint final : public IConnectionPoint {
public:
    ConnectionPoint(IConnectionPointContainer& container, const IID& iid);
    ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetConnectionInterface(IID* out) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) override;
    // A sink that has neither the point's interface nor IDispatch: CONNECT_E_CANNOTCONNECT.
    // Cookies are never 0 and never given twice.
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    // A cookie that is not advised here: CONNECT_E_NOCONNECTION.
    HRESULT Unadvise(DWORD cookie) override;
    // Not kept: E_NOTIMPL.
    HRESULT EnumConnections(IEnumConnections** out) override;

    const IID& iid() const { return iid_; }
    std::size_t sink_count() const { return sinks_.size(); }
    // Calls the event on every sink (see the top of this file).
    void fire(DISPID id, EventArgs& args);
    void fire(DISPID id);
    // A property-change point's sinks, held, in the order they advised; empty for others.
    std::vector<Ptr<IPropertyNotifySink>> property_sinks() const;

private:
    struct Sink {
        DWORD cookie;
        Ptr<IDispatch> sink;
        Ptr<IPropertyNotifySink> notify;  // the face of a property-change sink instead
    };
    IConnectionPointContainer& container_;
    IID iid_;
    std::vector<Sink> sinks_;
    DWORD nextCookie_ = 1;
};

// The connection points of a source, in the order given; answers for its container face.
class PLATFORM_COM_API ConnectionPoints {
public:
    ConnectionPoints(IConnectionPointContainer& container, std::initializer_list<IID> iids);

    HRESULT find(REFIID iid, IConnectionPoint** out);
    HRESULT enumerate(IEnumConnectionPoints** out);

    // Null for an interface the source does not fire.
    ConnectionPoint* point(REFIID iid);
    ConnectionPoint& operator[](std::size_t index) { return *points_[index]; }
    std::size_t size() const { return points_.size(); }

private:
    IConnectionPointContainer& container_;
    std::vector<std::unique_ptr<ConnectionPoint>> points_;
};

}  // namespace platform::com

using platform::com::CONNECT_E_CANNOTCONNECT;
using platform::com::IConnectionPoint;
using platform::com::IConnectionPointContainer;
using platform::com::IEnumConnectionPoints;
using platform::com::IID_IConnectionPoint;
using platform::com::IID_IConnectionPointContainer;
using platform::com::IID_IEnumConnectionPoints;
