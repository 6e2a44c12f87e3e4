// Connection points: advise and unadvise, firing in order on a snapshot of the sinks with the
// source held, by-reference cells written by sinks and read by the source.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/connpt.h"
#include "platform/testing/com_testing.h"

using namespace platform::com;

namespace com_events_test {

inline constexpr IID DIID_Events{0x5E0F1A10, 0x2B3C, 0x4D5E, {0x8F, 0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6}};
inline constexpr IID IID_Other{0x5E0F1A11, 0x2B3C, 0x4D5E, {0x8F, 0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6}};

// A hand-made sink: each call is logged and handed to an optional action.
struct Sink final : fakes::StackDispatch {
    std::string name;
    std::vector<std::string>* log = nullptr;
    std::function<void(DISPID, DISPPARAMS*)> action;
    DISPID lastId = 0;
    WORD lastFlags = 0;
    LCID lastLcid = 0;
    IID lastIid{};
    bool hadResult = false;

    HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT*) override {
        lastId = id;
        lastIid = iid;
        lastLcid = lcid;
        lastFlags = flags;
        hadResult = result != nullptr;
        if (log) log->push_back(name + ":" + std::to_string(id));
        if (action) action(id, params);
        return E_FAIL;  // a failing sink must not stop the others
    }
};

// A source with one outgoing interface; it counts its references and says when it goes.
class Source final : public ObjectBase<Source, IConnectionPointContainer> {
public:
    explicit Source(bool* gone) : gone_(gone) {}
    ~Source() override { if (gone_) *gone_ = true; }
    static InterfaceMap interface_map() {
        static constexpr InterfaceEntry map[] = {
            own<Source, IConnectionPointContainer>(IID_IConnectionPointContainer)};
        return map;
    }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override { return points.enumerate(out); }
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** out) override { return points.find(iid, out); }

    ConnectionPoints points{*this, {DIID_Events, IID_Other, IID_IPropertyNotifySink}};

private:
    bool* gone_;
};

struct Events : ::testing::Test {
    // First, so that they outlive the source, which releases them.
    Sink a, b, c;
    bool gone = false;
    Ptr<Source> source = make_object<Source>(&gone);
    ConnectionPoint& events = *source->points.point(DIID_Events);
    std::vector<std::string> log;

    DWORD advise(Sink& sink, const char* name) {
        sink.name = name;
        sink.log = &log;
        DWORD cookie = 0;
        EXPECT_EQ(events.Advise(&sink, &cookie), S_OK);
        return cookie;
    }
};

TEST_F(Events, TwoSinksInOrderWithTheCallsConventions) {
    DWORD ca = advise(a, "a"), cb = advise(b, "b");
    EXPECT_NE(ca, 0u);
    EXPECT_NE(ca, cb);
    EXPECT_EQ(a.refs, 2u);  // held by the point

    events.fire(7);
    events.fire(9);
    EXPECT_EQ(log, (std::vector<std::string>{"a:7", "b:7", "a:9", "b:9"}));
    EXPECT_EQ(b.lastFlags, DISPATCH_METHOD);
    EXPECT_EQ(b.lastLcid, 0x400u);
    EXPECT_EQ(b.lastIid, GUID_NULL);
    EXPECT_FALSE(b.hadResult);

    EXPECT_EQ(events.Unadvise(ca), S_OK);
    EXPECT_EQ(a.refs, 1u);
    EXPECT_EQ(events.Unadvise(ca), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(events.Unadvise(0), CONNECT_E_NOCONNECTION);
    log.clear();
    events.fire(3);
    EXPECT_EQ(log, std::vector<std::string>{"b:3"});
    EXPECT_EQ(events.Unadvise(cb), S_OK);
    EXPECT_EQ(b.refs, 1u);
}

TEST_F(Events, ASinkUnadvisingItselfOrDroppingTheSourceWhileFiring) {
    DWORD ca = advise(a, "a");
    advise(b, "b");
    advise(c, "c");
    IConnectionPoint* point = &events;
    a.action = [&](DISPID, DISPPARAMS*) { EXPECT_EQ(point->Unadvise(ca), S_OK); };
    events.fire(1);
    // The firing ran on its snapshot; a is out afterwards and released.
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:1", "c:1"}));
    EXPECT_EQ(a.refs, 1u);
    log.clear();
    events.fire(2);
    EXPECT_EQ(log, (std::vector<std::string>{"b:2", "c:2"}));

    // b drops the test's reference to the source: the source stays until the firing ends.
    b.action = [&](DISPID, DISPPARAMS*) {
        source.reset();
        EXPECT_FALSE(gone);
    };
    log.clear();
    events.fire(3);
    EXPECT_EQ(log, (std::vector<std::string>{"b:3", "c:3"}));
    EXPECT_TRUE(gone);
    EXPECT_EQ(b.refs, 1u);  // the sinks went with the source
    EXPECT_EQ(c.refs, 1u);
}

TEST_F(Events, ByReferenceCellsChangedBySinksAreSeenByTheSource) {
    advise(a, "a");
    advise(b, "b");
    // a writes every cell; b sees a's values (the arguments are last first).
    a.action = [](DISPID, DISPPARAMS* p) {
        ASSERT_EQ(p->cArgs, 4u);
        EXPECT_EQ(p->rgvarg[3].vt, VT_BYREF | VT_I2);
        EXPECT_EQ(p->rgvarg[2].vt, VT_BYREF | VT_BOOL);
        EXPECT_EQ(p->rgvarg[1].vt, VT_BYREF | VT_BSTR);
        EXPECT_EQ(p->rgvarg[0].vt, VT_I4);
        *p->rgvarg[3].piVal += 1;
        *p->rgvarg[2].pboolVal = VARIANT_FALSE;
        SysReAllocString(p->rgvarg[1].pbstrVal, u"changed");
    };
    std::int16_t seen = 0;
    std::u16string seenText;
    b.action = [&](DISPID, DISPPARAMS* p) {
        seen = *p->rgvarg[3].piVal;
        seenText = bstr_view(*p->rgvarg[1].pbstrVal);
        EXPECT_EQ(p->rgvarg[0].lVal, 42);
    };

    std::int16_t button = 4;
    VARIANT_BOOL accept = VARIANT_TRUE;
    BSTR cell = SysAllocString(u"original");
    EventArgs args;
    args.i2(&button).boolean(&accept).bstr(&cell).value(42);
    events.fire(23, args);
    BStr text = BStr::adopt(cell);  // the source owns what the cell holds
    EXPECT_EQ(button, 5);
    EXPECT_EQ(accept, VARIANT_FALSE);
    EXPECT_EQ(text.view(), u"changed");
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(seenText, u"changed");
}

TEST_F(Events, FindAndEnumerateConnectionPoints) {
    Ptr<IConnectionPoint> found;
    EXPECT_EQ(source->FindConnectionPoint(DIID_Events, found.put()), S_OK);
    EXPECT_EQ(found.get(), &events);
    IID iid{};
    EXPECT_EQ(found->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, DIID_Events);
    Ptr<IConnectionPointContainer> back;
    EXPECT_EQ(found->GetConnectionPointContainer(back.put()), S_OK);
    EXPECT_EQ(back.get(), static_cast<IConnectionPointContainer*>(source.get()));

    const IID unknown{0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
    IConnectionPoint* none = &events;
    EXPECT_EQ(source->FindConnectionPoint(unknown, &none), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(none, nullptr);

    // A sink with no dispatch face cannot connect.
    struct Plain final : IUnknown {
        HRESULT QueryInterface(REFIID, void** out) override { *out = nullptr; return E_NOINTERFACE; }
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
    } plain;
    DWORD cookie = 7;
    EXPECT_EQ(events.Advise(&plain, &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);

    Ptr<IEnumConnectionPoints> list;
    ASSERT_EQ(source->EnumConnectionPoints(list.put()), S_OK);
    IConnectionPoint* got[3] = {};
    ULONG fetched = 0;
    EXPECT_EQ(list->Next(3, got, &fetched), S_OK);
    ASSERT_EQ(fetched, 3u);
    got[2]->Release();
    IID second{};
    got[1]->GetConnectionInterface(&second);
    EXPECT_EQ(got[0], &events);
    EXPECT_EQ(second, IID_Other);
    got[0]->Release();
    got[1]->Release();
    EXPECT_EQ(list->Reset(), S_OK);
    EXPECT_EQ(list->Skip(1), S_OK);
    Ptr<IEnumConnectionPoints> copy;
    ASSERT_EQ(list->Clone(copy.put()), S_OK);
    EXPECT_EQ(copy->Next(1, got, nullptr), S_OK);
    got[0]->GetConnectionInterface(&second);
    EXPECT_EQ(second, IID_Other);
    got[0]->Release();
    EXPECT_EQ(copy->Skip(2), S_FALSE);
}

// The property-change point keeps its sinks' own faces for the source to call; firing on
// it reaches nobody, and a sink without that face cannot connect.
TEST_F(Events, PropertyChangeSinksAreHandedToTheSource) {
    struct Notify final : IPropertyNotifySink {
        HRESULT QueryInterface(REFIID iid, void** out) override {
            *out = iid == IID_IPropertyNotifySink || iid == IID_IUnknown ? this : nullptr;
            if (!*out) return E_NOINTERFACE;
            AddRef();
            return S_OK;
        }
        ULONG AddRef() override { return ++refs; }
        ULONG Release() override { return --refs; }
        HRESULT OnChanged(DISPID id) override {
            changed.push_back(id);
            return S_OK;
        }
        HRESULT OnRequestEdit(DISPID) override { return S_OK; }
        ULONG refs = 1;
        std::vector<DISPID> changed;
    } first, second;
    ConnectionPoint& props = *source->points.point(IID_IPropertyNotifySink);
    DWORD one = 0, two = 0, dispatchOnly = 0;
    ASSERT_EQ(props.Advise(&first, &one), S_OK);
    ASSERT_EQ(props.Advise(&second, &two), S_OK);
    EXPECT_EQ(props.Advise(&a, &dispatchOnly), CONNECT_E_CANNOTCONNECT);
    for (const auto& sink : props.property_sinks()) sink->OnChanged(-1);
    EXPECT_EQ(first.changed, std::vector<DISPID>{-1});
    EXPECT_EQ(second.changed, std::vector<DISPID>{-1});
    props.fire(5);
    EXPECT_TRUE(events.property_sinks().empty());
    EXPECT_EQ(props.Unadvise(one), S_OK);
    EXPECT_EQ(props.property_sinks().size(), 1u);
    EXPECT_EQ(props.Unadvise(two), S_OK);
    EXPECT_EQ(first.refs, 1u);
    EXPECT_EQ(second.refs, 1u);
}

}  // namespace com_events_test
