/*
 * Carries events from a source object to its advised sinks and lets clients discover the
 * interfaces it fires. A client gets a ConnectionPoint from the ConnectionPoints set, by interface
 * or through a PointEnum, and Advise stores the sink's face under a cookie that Unadvise takes
 * back. To fire, the source fills an EventArgs, whose params() view is passed to each dispatch
 * sink in turn. Points and enumerators have no life apart from the source: a point forwards its
 * reference count there, and an enumerator holds a reference to it. There is no locking here, so
 * callers must not use one source from several threads at once.
 */
#include "platform/com/connpt.h"

#include <algorithm>
#include <limits>
#include <new>

namespace platform::com {

// ---- EventArgs ----

EventArgs::~EventArgs() {
    // push stores a VARIANT without copying its contents, so this list owns what the by-value
    // entries hold. By-reference entries carry just the address of a cell that belongs to the
    // source.
    for (VARIANT& v : args_) VariantClear(&v);
}

// Takes over the contents of v, so the caller must not clear it afterwards. Pushing 1, 2, 3 leaves
// the list as 3, 2, 1.
EventArgs& EventArgs::push(const VARIANT& v) {
    // Last first: each new argument goes before the ones given earlier.
    args_.insert(args_.begin(), v);
    return *this;
}

EventArgs& EventArgs::value(const VARIANT& v) {
    VARIANT copy;
    VariantInit(&copy);
    // If the copy fails, an empty argument is pushed in its place, so the count and the positions
    // of the other arguments stay as the sink expects.
    if (FAILED(VariantCopy(&copy, &v))) VariantInit(&copy);
    return push(copy);
}

EventArgs& EventArgs::value(std::int32_t v) {
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_I4;
    arg.lVal = v;
    return push(arg);
}

EventArgs& EventArgs::by_ref(VARTYPE type, void* cell) {
    VARIANT arg;
    VariantInit(&arg);
    // The flag is combined with the type of the cell: for an i4 cell, VT_BYREF | VT_I4 is 0x4003.
    // The type must match the cell, as the sink writes through the bare pointer by it.
    arg.vt = static_cast<VARTYPE>(VT_BYREF | type);
    arg.byref = cell;
    return push(arg);
}

EventArgs& EventArgs::i2(std::int16_t* cell) { return by_ref(VT_I2, cell); }
EventArgs& EventArgs::i4(std::int32_t* cell) { return by_ref(VT_I4, cell); }
EventArgs& EventArgs::r4(float* cell) { return by_ref(VT_R4, cell); }
EventArgs& EventArgs::r8(double* cell) { return by_ref(VT_R8, cell); }
EventArgs& EventArgs::boolean(VARIANT_BOOL* cell) { return by_ref(VT_BOOL, cell); }
EventArgs& EventArgs::bstr(BSTR* cell) { return by_ref(VT_BSTR, cell); }
EventArgs& EventArgs::variant(VARIANT* cell) { return by_ref(VT_VARIANT, cell); }
EventArgs& EventArgs::dispatch(IDispatch** cell) { return by_ref(VT_DISPATCH, cell); }

DISPPARAMS EventArgs::params() {
    DISPPARAMS p;
    // Points into args_ itself, without a copy, so this object must outlive the call that uses the
    // result.
    p.rgvarg = args_.empty() ? nullptr : args_.data();
    p.cArgs = static_cast<UINT>(args_.size());
    return p;
}

// ---- ConnectionPoint ----

ConnectionPoint::ConnectionPoint(IConnectionPointContainer& container, const IID& iid)
    : container_(container), iid_(iid) {}

ConnectionPoint::~ConnectionPoint() = default;

HRESULT ConnectionPoint::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    // A point answers just for its own two interfaces. The container is reached through
    // GetConnectionPointContainer, not by a query here.
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
        *out = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

// The source owns its points, so a client that holds just a point must keep the whole source
// alive. Counting on the container does that.
ULONG ConnectionPoint::AddRef() { return container_.AddRef(); }
ULONG ConnectionPoint::Release() { return container_.Release(); }

HRESULT ConnectionPoint::GetConnectionInterface(IID* out) {
    if (!out) return E_POINTER;
    *out = iid_;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
    if (!out) return E_POINTER;
    container_.AddRef();
    *out = &container_;
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!sink) return E_POINTER;
    Ptr<IDispatch> face;
    Ptr<IPropertyNotifySink> notify;
    // Each stored Sink has one face set and the other null, depending on the point's interface;
    // fire and property_sinks pick their sinks by that.
    if (iid_ == IID_IPropertyNotifySink) {
        notify = Ptr<IPropertyNotifySink>::query(sink, iid_);
        if (!notify) return CONNECT_E_CANNOTCONNECT;
    } else {
        // A dispatch-only outgoing interface: the sink's face for it is an IDispatch.
        face = Ptr<IDispatch>::query(sink, iid_);
        if (!face) face = Ptr<IDispatch>::query(sink, IID_IDispatch);
        if (!face) return CONNECT_E_CANNOTCONNECT;
    }
    // Stops before the counter could wrap to 0 and repeat cookies. The last one given is
    // 0xFFFFFFFE.
    if (nextCookie_ == std::numeric_limits<DWORD>::max()) return CONNECT_E_ADVISELIMIT;
    try {
        // The counter moves on only after the sink is stored, so a failed allocation uses up no
        // cookie and leaves the caller's at 0.
        sinks_.push_back({nextCookie_, std::move(face), std::move(notify)});
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    *cookie = nextCookie_++;
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
    auto it = std::find_if(sinks_.begin(), sinks_.end(), [&](const Sink& s) { return s.cookie == cookie; });
    if (it == sinks_.end()) return CONNECT_E_NOCONNECTION;
    // The sink may be the one running: release it only once it is out of the list.
    Ptr<IDispatch> gone = std::move(it->sink);
    sinks_.erase(it);
    return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

void ConnectionPoint::fire(DISPID id, EventArgs& args) {
    if (sinks_.empty()) return;
    // The source first, so that it goes last: a sink may drop the last other reference to
    // it, and nothing of this object is touched once the hold is released.
    Ptr<IConnectionPointContainer> source = Ptr<IConnectionPointContainer>::retain_raw(&container_);
    // Sinks may advise or unadvise during the event, which changes sinks_ and would invalidate an
    // iteration over it. The copies also hold each sink: one that is unadvised midway is still
    // called this time, and one newly advised waits for the next event.
    std::vector<Ptr<IDispatch>> snapshot;
    snapshot.reserve(sinks_.size());
    for (const Sink& s : sinks_)
        if (s.sink) snapshot.push_back(s.sink);
    // All sinks share this one record, so a value that one sink writes into a by-reference cell is
    // what the next sink sees.
    DISPPARAMS params = args.params();
    for (const Ptr<IDispatch>& sink : snapshot)
        sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

std::vector<Ptr<IPropertyNotifySink>> ConnectionPoint::property_sinks() const {
    std::vector<Ptr<IPropertyNotifySink>> out;
    for (const Sink& s : sinks_)
        if (s.notify) out.push_back(s.notify);
    return out;
}

void ConnectionPoint::fire(DISPID id) {
    EventArgs none;
    fire(id, none);
}

// ---- ConnectionPoints and their enumerator ----

namespace {

class PointEnum final : public ObjectBase<PointEnum, IEnumConnectionPoints> {
public:
    PointEnum(IConnectionPointContainer& source, std::vector<IConnectionPoint*> points, std::size_t at)
        : source_(Ptr<IConnectionPointContainer>::retain_raw(&source)), points_(std::move(points)), at_(at) {}

    static InterfaceMap interface_map() {
        static constexpr InterfaceEntry map[] = {own<PointEnum, IEnumConnectionPoints>(IID_IEnumConnectionPoints)};
        return map;
    }

    HRESULT Next(ULONG count, IConnectionPoint** out, ULONG* fetched) override {
        if (fetched) *fetched = 0;
        if (count == 0) return S_OK;
        if (!out) return E_POINTER;
        // Without fetched, a caller asking for several couldn't tell how many entries were filled.
        if (count > 1 && !fetched) return E_INVALIDARG;
        ULONG n = 0;
        // With 3 points and at_ at 1, a count of 5 delivers 2, sets fetched to 2 and answers
        // S_FALSE. Each pointer delivered carries a reference that the caller releases.
        while (n < count && at_ < points_.size()) {
            out[n] = points_[at_++];
            out[n]->AddRef();
            ++n;
        }
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        // Comparing with what is left, before adding, keeps at_ from passing the end, so this
        // subtraction can't wrap. At 2 of 3, Skip(2) moves to 3 and answers S_FALSE.
        std::size_t left = points_.size() - at_;
        if (count > left) {
            at_ = points_.size();
            return S_FALSE;
        }
        at_ += count;
        return S_OK;
    }
    HRESULT Reset() override {
        at_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumConnectionPoints** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        try {
            *out = make_object<PointEnum>(*source_, points_, at_).detach();
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

private:
    Ptr<IConnectionPointContainer> source_;  // keeps the points alive
    // Plain pointers without references of their own; source_ must be held as long as they are
    // used.
    std::vector<IConnectionPoint*> points_;
    std::size_t at_;
};

}  // namespace

ConnectionPoints::ConnectionPoints(IConnectionPointContainer& container, std::initializer_list<IID> iids)
    : container_(container) {
    // The set is filled only here, so the points keep their index and address for the source's
    // whole life.
    for (const IID& iid : iids) points_.push_back(std::make_unique<ConnectionPoint>(container, iid));
}

ConnectionPoint* ConnectionPoints::point(REFIID iid) {
    for (auto& p : points_)
        if (p->iid() == iid) return p.get();
    return nullptr;
}

HRESULT ConnectionPoints::find(REFIID iid, IConnectionPoint** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    ConnectionPoint* p = point(iid);
    if (!p) return CONNECT_E_NOCONNECTION;
    p->AddRef();
    *out = p;
    return S_OK;
}

HRESULT ConnectionPoints::enumerate(IEnumConnectionPoints** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        std::vector<IConnectionPoint*> list;
        for (auto& p : points_) list.push_back(p.get());
        *out = make_object<PointEnum>(container_, std::move(list), 0).detach();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

}  // namespace platform::com
