/*
 * These tests check the COM helpers against small fake objects: null-safe interface calls,
 * optional VARIANT arguments, OLE dates, shift keys, container coordinates and text conversion.
 * The fakes that count references never delete themselves, so a test can compare the count before
 * and after a call to see that all references came back. The time zone, key state, display and
 * cached resolution are global to the process. Each test that touches one installs its own value
 * and puts the earlier state back, or clears it, when it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "orbel/COMUTIL.h"
#include "orbel/COREVAR.h"
#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/testing/testing.h"
#include "platform/win/display.h"
#include "platform/win/keystate.h"

using platform::com::Variant;
namespace win = platform::win;

namespace {

// The fake object answers the first id and refuses the second, so one call can contain both a
// success and a refusal.
const IID IID_Extra{0x1111, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
const IID IID_Missing{0x2222, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8}};

// One object answering IUnknown, IID_Extra, ISequentialStream and the control faces.
class FakeUnknown : public IUnknown {
public:
    virtual ~FakeUnknown() = default;
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        // Both ids lead to the same IUnknown pointer, which lets a test compare a result with the
        // object's address.
        if (iid == IID_IUnknown || iid == IID_Extra) {
            *out = static_cast<IUnknown*>(this);
            // Each pointer handed out carries a reference of its own, which the receiver has to
            // release.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++count; }
    // Reaching 0 does not delete the object, because the tests create it on the stack.
    ULONG Release() override { return --count; }
    // The 1 stands for the test's own reference, so a balanced call ends at 1 again.
    ULONG count = 1;
};

// A stream over a string that remembers how far it has been read. Its AddRef and Release count
// nothing.
class FakeStream : public ISequentialStream {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Read(void* buffer, ULONG size, ULONG* read) override {
        // A preset failure wins before any byte is copied or the position moves.
        if (failure) return failure;
        // Reads stop at the end of the data. With "abcdef" and 4 bytes already read, a request for
        // 4 copies 2 and returns S_FALSE, which is a success code; a caller has to look at the
        // count or the exact code.
        const ULONG n = std::min<ULONG>(size, static_cast<ULONG>(data.size() - position));
        std::memcpy(buffer, data.data() + position, n);
        position += n;
        if (read) *read = n;
        return n < size ? S_FALSE : S_OK;
    }
    HRESULT Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    std::string data;
    std::size_t position = 0;
    HRESULT failure = S_OK;
};

class FakeControlSite : public IOleControlSite {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override { return --count; }
    HRESULT TransformCoords(POINTL* himetric, POINTF* container, std::uint32_t flags) override {
        // The input is recorded before the failure check, so it can be inspected on failure too.
        // The container point is written only on success.
        seen = *himetric;
        seenFlags = flags;
        if (failure) return failure;
        // A container in twips: 1440 per inch.
        container->x = static_cast<float>(himetric->x * 1440.0 / 2540.0);
        container->y = static_cast<float>(himetric->y * 1440.0 / 2540.0);
        return S_OK;
    }
    ULONG count = 1;
    POINTL seen{};
    std::uint32_t seenFlags = 0;
    HRESULT failure = S_OK;
};

class FakeClientSite : public IOleClientSite {
public:
    // The answer depends on control: without one the site behaves like a container that offers no
    // control site.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid == IID_IOleControlSite && control) {
            // The reference is counted on the control site, not on this object, so the tests check
            // the two counts separately.
            control->AddRef();
            *out = static_cast<IOleControlSite*>(control);
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override { return --count; }
    HRESULT GetAmbientProperty(DISPID id, VARIANT* value) override {
        // An empty userMode stands for a container that does not know the property, which differs
        // from one that answers false.
        if (id != DISPID_AMBIENT_USERMODE || !userMode) return platform::com::DISP_E_MEMBERNOTFOUND;
        // VariantCopy clears its destination first, so the caller has to pass an initialised
        // VARIANT.
        return VariantCopy(value, &*userMode);
    }
    ULONG count = 1;
    FakeControlSite* control = nullptr;
    std::optional<Variant> userMode;
};

class FakeControl : public IOleObject {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // Without a site this still succeeds and gives a null pointer, so a caller must test the
    // pointer as well as the result.
    HRESULT GetClientSite(IOleClientSite** out) override {
        *out = site;
        if (site) site->AddRef();
        return S_OK;
    }
    FakeClientSite* site = nullptr;
};

}  // namespace

TEST(ComUtil, NullSafeInterfaceCalls) {
    FakeUnknown object;
    // A non-null start shows that the failing call really clears the output.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(SafeQueryInterface(nullptr, IID_IUnknown, &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(SafeQueryInterface(&object, IID_Missing, &out), E_NOINTERFACE);
    EXPECT_EQ(SafeQueryInterface(&object, IID_Extra, &out), S_OK);
    EXPECT_EQ(out, &object);
    // One reference is the test's own and one came from the successful query; the refused query
    // added none.
    EXPECT_EQ(object.count, 2u);
    EXPECT_EQ(SafeAddRef(nullptr), 0u);
    EXPECT_EQ(SafeAddRef(&object), 3u);

    IUnknown* held = &object;
    // The count goes from 3 to 2 and the caller's pointer becomes null. A second release through
    // the same variable therefore does nothing and returns 0.
    EXPECT_EQ(SafeRelease(held), 2u);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(SafeRelease(held), 0u);
}

TEST(ComUtil, QueryInterfacesStrictAndTolerant) {
    FakeUnknown object;
    void* out[4];
    // The filler differs from null, so slots that were cleared can be told from slots that were
    // never touched.
    std::fill(std::begin(out), std::end(out), reinterpret_cast<void*>(1));
    // Strict: a refusal clears the rest and gives back what was obtained.
    EXPECT_EQ(QueryInterfaces(&object, out, false, {IID_IUnknown, IID_Missing, IID_Extra, GUID_NULL}), E_NOINTERFACE);
    EXPECT_EQ(out[0], nullptr);
    EXPECT_EQ(out[1], nullptr);
    EXPECT_EQ(out[2], nullptr);
    EXPECT_EQ(out[3], reinterpret_cast<void*>(1));  // beyond the list
    EXPECT_EQ(object.count, 1u);
    // Tolerant: goes on past the refusal.
    EXPECT_EQ(QueryInterfaces(&object, out, true, {IID_IUnknown, IID_Missing, IID_Extra, GUID_NULL}), S_OK);
    EXPECT_EQ(out[0], &object);
    EXPECT_EQ(out[1], nullptr);
    EXPECT_EQ(out[2], &object);
    EXPECT_EQ(object.count, 3u);
    // Releasing out[0] leaves 2, the null slot is skipped, and releasing out[2] leaves 1. The
    // result is the larger of these, not the last.
    EXPECT_EQ(ReleaseInterfaceArray(out, 3), 2u);  // the highest count left
    EXPECT_EQ(object.count, 1u);
    EXPECT_EQ(out[0], nullptr);
    EXPECT_EQ(out[2], nullptr);
    // Even the tolerant form fails when it obtains nothing at all.
    EXPECT_EQ(QueryInterfaces(&object, out, true, {IID_Missing, GUID_NULL}), E_FAIL);
    EXPECT_EQ(QueryInterfaces(nullptr, out, false, {IID_IUnknown, GUID_NULL}), E_FAIL);
    // The end of the braces ends the list as well, so the closing GUID_NULL may be left out.
    EXPECT_EQ(QueryInterfaces(&object, out, false, {IID_Extra}), S_OK);
    EXPECT_EQ(ReleaseInterfaceArray(out, 1), 1u);
}

TEST(ComUtil, CheckedReadWantsEveryByte) {
    FakeStream stream;
    stream.data = "abcdef";
    char buffer[8] = {};
    EXPECT_EQ(CheckedRead(nullptr, buffer, 2), E_FAIL);
    EXPECT_EQ(CheckedRead(&stream, nullptr, 2), E_FAIL);
    EXPECT_EQ(CheckedRead(&stream, buffer, 4), S_OK);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    // The stream itself reports S_FALSE for a short read, and CheckedRead turns that into E_FAIL.
    EXPECT_EQ(CheckedRead(&stream, buffer, 4), E_FAIL);  // only two were left
    stream.failure = platform::com::E_ACCESSDENIED;
    // A failure code from the stream is passed on unchanged.
    EXPECT_EQ(CheckedRead(&stream, buffer, 1), platform::com::E_ACCESSDENIED);
}

TEST(ComUtil, OptionalArguments) {
    EXPECT_TRUE(VariantIsMissing(Variant()));
    EXPECT_TRUE(VariantIsMissing(Variant::missing()));
    EXPECT_TRUE(VariantIsMissing(Variant::error(E_FAIL)));  // any error code
    // A null variant is a value that was passed, not an argument that was left out, so no default
    // takes its place.
    EXPECT_FALSE(VariantIsMissing(Variant::null()));
    EXPECT_FALSE(VariantIsMissing(Variant(std::int32_t{0})));

    struct Case { Variant in; bool ok; std::int32_t asLong; std::int16_t asShort; double asDouble; };
    const Case cases[] = {
        {Variant::missing(), true, -1, -1, -1.0},  // the defaults
        {Variant(), true, -1, -1, -1.0},
        {Variant::from_utf8("12"), true, 12, 12, 12.0},
        {Variant(2.5), true, 2, 2, 2.5},  // half to even
        {Variant(3.5), true, 4, 4, 3.5},
        {Variant(true), true, -1, -1, -1.0},
        {Variant::from_utf8("abc"), false, -1, -1, -1.0},
        {Variant::null(), false, -1, -1, -1.0},
    };
    for (const auto& c : cases) {
        // Each conversion changes its variant in place, so each one gets its own copy.
        Variant a(c.in), b(c.in), d(c.in);
        // The outputs start at 0, so that a default of -1 proves it was written.
        std::int32_t l = 0;
        std::int16_t s = 0;
        double x = 0;
        // A failed conversion returns false but still delivers the default: "abc" gives false and
        // -1.
        EXPECT_EQ(VariantToLong(&a, -1, &l), c.ok) << c.in.vt;
        EXPECT_EQ(VariantToShort(&b, -1, &s), c.ok) << c.in.vt;
        EXPECT_EQ(VariantToDouble(&d, -1.0, &x), c.ok) << c.in.vt;
        EXPECT_EQ(l, c.asLong) << c.in.vt;
        EXPECT_EQ(s, c.asShort) << c.in.vt;
        EXPECT_EQ(x, c.asDouble) << c.in.vt;
        if (c.ok) {
            // Converted in place, a missing one set to the default.
            EXPECT_EQ(a.vt, VT_I4);
            EXPECT_EQ(a.lVal, c.asLong);
            EXPECT_EQ(b.vt, VT_I2);
            EXPECT_EQ(d.vt, VT_R8);
        } else {
            EXPECT_EQ(a.vt, c.in.vt);  // left as it was
        }
    }
    Variant big(std::int32_t{40000});
    std::int16_t s = 0;
    // 40000 is above 32767, the largest 16-bit value, so the result is false with the default of
    // 7.
    EXPECT_FALSE(VariantToShort(&big, 7, &s));
    EXPECT_EQ(s, 7);
    Variant v(std::int32_t{5});
    // The output pointer may be null, and so may the variant, which then counts as a failure.
    EXPECT_TRUE(VariantToLong(&v, 0, nullptr));
    EXPECT_FALSE(VariantToLong(nullptr, 3, nullptr));
}

using platform::testing::PinnedZone;

TEST(ComUtil, OleDatesAgainstPythonDatetime) {
    // Computed with Python's datetime: (local time - 1899-12-30) in days, the fraction
    // counting forward from midnight before that day; Europe/Berlin through zoneinfo.
    struct Case { const char* tz; std::time_t time; double date; bool back; };
    // One second after 1970 began is 25569 + 1/86400 days. Before day 0 the whole part counts
    // backwards but the fraction still counts forwards: 06:00 on 1899-12-29 is day -1 with a
    // quarter day, written -1.25. When summer time ends, 02:00 occurs twice, so that one date
    // stands for two times and back is false.
    const Case cases[] = {
        {"UTC", 1, 25569.000011574073, true},
        {"UTC", 86399, 25569.999988425927, true},
        {"UTC", 951782400, 36585.0, true},  // 2000-02-29
        {"UTC", 1234567890, 39857.980208333334, true},
        {"UTC", 2147483647, 50424.13480324074, true},
        {"UTC", 4102444800, 73051.0, true},  // 2100-01-01
        {"UTC", -1, 25568.999988425927, true},
        {"UTC", -31622400, 25203.0, true},  // 1968-12-31
        {"UTC", -2209118400, 0.5, true},  // 1899-12-30 12:00
        {"UTC", -2209226400, -1.25, true},  // 1899-12-29 06:00
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1, 25569.04167824074, true},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1711846799, 45382.08332175926, true},  // 01:59:59 before the change
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1711846800, 45382.125, true},  // 03:00 summer time
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1719835200, 45474.583333333336, true},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1729990800, 45592.083333333336, false},  // 02:00 twice: not back
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1729994400, 45592.125, true},
    };
    for (const auto& c : cases) {
        // Both conversions work in local time, so each row needs its zone in force before either
        // is called.
        PinnedZone zone(c.tz);
        // The tolerance is in days: 1e-9 is less than a tenth of a millisecond. The way back must
        // give the exact second.
        EXPECT_NEAR(TimeToOleDate(c.time), c.date, 1e-9) << c.tz << " " << c.time;
        if (c.back) {
            EXPECT_EQ(OleDateToTime(c.date), c.time) << c.tz << " " << c.date;
        }
    }
    PinnedZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // Time 0 is treated as no date at all and maps to 0.0, and 0.0 maps back to 0. Any other time
    // goes through the zone.
    EXPECT_EQ(TimeToOleDate(0), 0.0);  // not 1970-01-01 01:00
    EXPECT_EQ(OleDateToTime(0.0), 0);
    EXPECT_EQ(OleDateToTime(std::nan("")), -1);
}

TEST(ComUtil, ShiftStateFromTheKeyState) {
    auto table = std::make_unique<win::KeyStateTable>();
    // The table's ownership moves into the installed source, so this plain pointer is used to
    // press keys until the earlier source returns.
    win::KeyStateTable* keys = table.get();
    auto previous = win::installKeyStateSource(std::move(table));
    struct Case { std::vector<int> down; std::int16_t state; };
    // Shift adds 1, Ctrl 2 and Alt 4, whether the left, the right or the general key is down; all
    // three give 7. Mouse buttons and other keys add nothing.
    const Case cases[] = {
        {{}, 0},
        {{win::VK_SHIFT}, 1},
        {{win::VK_RCONTROL}, 2},
        {{win::VK_LMENU}, 4},
        {{win::VK_LSHIFT, win::VK_CONTROL, win::VK_MENU}, 7},
        {{win::VK_LBUTTON, win::VK_ESCAPE}, 0},
    };
    for (const auto& c : cases) {
        // Keys stay down until released, so without this the keys of one row would count in the
        // next.
        keys->releaseAll();
        for (int vk : c.down) keys->press(vk);
        EXPECT_EQ(GetShiftState(), c.state);
    }
    win::installKeyStateSource(std::move(previous));
}

TEST(ComUtil, AmbientUserModeThroughTheClientSite) {
    FakeClientSite site;
    FakeControl control;
    bool userMode = true;
    // No site yet: E_FAIL and the flag as it was; design mode.
    EXPECT_EQ(GetAmbientUserMode(&control, &userMode), E_FAIL);
    // The flag started as true, so a call that wrote false on failure would be noticed.
    EXPECT_TRUE(userMode);
    EXPECT_TRUE(IsDesignMode(&control));
    // A null control counts as design mode, as does any control whose mode cannot be read.
    EXPECT_TRUE(IsDesignMode(nullptr));

    control.site = &site;
    EXPECT_EQ(GetAmbientUserMode(&control, &userMode), platform::com::DISP_E_MEMBERNOTFOUND);
    EXPECT_TRUE(IsDesignMode(&control));  // not readable
    site.userMode = Variant(false);
    EXPECT_EQ(GetAmbientUserMode(&control, &userMode), S_OK);
    EXPECT_FALSE(userMode);
    EXPECT_TRUE(IsDesignMode(&control));
    site.userMode = Variant(true);
    EXPECT_FALSE(IsDesignMode(&control));
    // The property need not be a boolean: the integer 1 is converted and counts as true.
    site.userMode = Variant(std::int32_t{1});  // any true value
    EXPECT_FALSE(IsDesignMode(&control));
    EXPECT_EQ(site.count, 1u);  // every site reference given back
}

namespace {

// Installs a display of the given resolution and empties the cache; puts both back after.
class ScreenResolution {
public:
    ScreenResolution(int dpiX, int dpiY) {
        const win::DisplayProfile profile{1024, 768, dpiX, dpiY};
        previous_ = win::installDisplaySource(std::make_unique<win::FixedDisplay>(profile));
        // Zero marks the cache as empty, so the next conversion asks the display just installed.
        ScreenPixelsPerInchX = ScreenPixelsPerInchY = 0;
    }
    ~ScreenResolution() {
        win::installDisplaySource(std::move(previous_));
        // The cached values belong to the display being removed, and the next test would otherwise
        // convert with them.
        ScreenPixelsPerInchX = ScreenPixelsPerInchY = 0;
    }

private:
    std::unique_ptr<win::DisplaySource> previous_;
};

}  // namespace

TEST(ComUtil, PixelsAndHimetric) {
    {
        // The two axes differ, so a helper that used the wrong one would give a wrong number.
        ScreenResolution screen(96, 120);
        EXPECT_EQ(ScreenPixelsPerInchX, 0);
        EXPECT_EQ(PixelsToHimetricX(96), 2540);  // fills the cache on first use
        EXPECT_EQ(ScreenPixelsPerInchX, 96);
        EXPECT_EQ(ScreenPixelsPerInchY, 120);
        struct Case { std::int32_t in, x, y; };
        // Results are cut towards zero: one pixel is 2540 / 96 = 26.46, which gives 26, and 100
        // pixels are 2645.8, which gives 2645. The largest input would overflow 32 bits and is
        // held at the maximum.
        const Case toHimetric[] = {
            {0, 0, 0}, {1, 26, 21}, {-1, -26, -21}, {100, 2645, 2116}, {2147483647, 2147483647, 2147483647}};
        for (const auto& c : toHimetric) {
            EXPECT_EQ(PixelsToHimetricX(c.in), c.x) << c.in;
            EXPECT_EQ(PixelsToHimetricY(c.in), c.y) << c.in;
        }
        // Cutting makes the round trip lossy: one pixel across becomes 26, and 26 * 96 / 2540 =
        // 0.98 becomes 0. Down the page 26 * 120 / 2540 = 1.23 still gives 1.
        const Case toPixels[] = {{2540, 96, 120}, {26, 0, 1}, {5080, 192, 240}, {-2540, -96, -120}, {2539, 95, 119}};
        for (const auto& c : toPixels) {
            EXPECT_EQ(HimetricToPixelsX(c.in), c.x) << c.in;
            EXPECT_EQ(HimetricToPixelsY(c.in), c.y) << c.in;
        }
        RECTL r{};
        PixelRectToHimetric(&r, 0, 96, 96, 120);
        // Left and right use 96 per inch, top and bottom 120, so the same 96 gives 2540 across and
        // 96 * 2540 / 120 = 2032 down.
        EXPECT_EQ(r, (RECTL{0, 2032, 2540, 2540}));
        HimetricRectToPixels(&r, 0, 2540, 2540, 5080);
        EXPECT_EQ(r, (RECTL{0, 120, 96, 240}));
    }
    // The first display went away with the inner block and left the cache empty, so this
    // resolution is read afresh.
    ScreenResolution screen(120, 120);
    InitScreenResolution();
    EXPECT_EQ(ScreenPixelsPerInchX, 120);
    EXPECT_EQ(PixelsToHimetricX(120), 2540);
}

TEST(ComUtil, TransformCoordsToContainer) {
    ScreenResolution screen(96, 96);
    FakeControlSite controlSite;
    FakeClientSite site;
    POINTF out{-1, -1};
    EXPECT_FALSE(TransformCoordsToContainer(nullptr, 0, &out));
    EXPECT_FALSE(TransformCoordsToContainer(&site, 0, &out));  // no control site

    site.control = &controlSite;
    // x 96 in the low word, y -48 (a captured mouse above the window) in the high word.
    const std::uint32_t packed = 96u | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(-48)) << 16);
    // -48 is packed as 0xFFD0 and has to be read back as a signed 16-bit number; read as unsigned
    // it would be 65488. At 96 pixels per inch it becomes -48 * 2540 / 96 = -1270.
    ASSERT_TRUE(TransformCoordsToContainer(&site, packed, &out));
    EXPECT_EQ(controlSite.seen.x, 2540);
    EXPECT_EQ(controlSite.seen.y, -1270);
    EXPECT_EQ(controlSite.seenFlags, XFORMCOORDS_POSITION | XFORMCOORDS_HIMETRICTOCONTAINER);
    EXPECT_FLOAT_EQ(out.x, 1440.0f);
    // The fake container turns -1270 into -1270 * 1440 / 2540 = -720 twips, half an inch above the
    // origin.
    EXPECT_FLOAT_EQ(out.y, -720.0f);
    // The helper obtains the control site by a query, which adds a reference, and has to release
    // it; the failing path below is checked as well.
    EXPECT_EQ(controlSite.count, 1u);

    // A site that cannot transform gives false, and the point is left alone.
    controlSite.failure = E_FAIL;
    out = {5, 5};
    EXPECT_FALSE(TransformCoordsToContainer(&site, packed, &out));
    EXPECT_EQ(out.x, 5.0f);
    EXPECT_EQ(controlSite.count, 1u);
}

TEST(ComUtil, WideToAnsiStaysInItsBuffer) {
    char buffer[32];
    // The filler makes a missing terminator or a byte written past the end visible.
    std::memset(buffer, 'Z', sizeof buffer);
    // Null text still leaves a terminated, empty buffer.
    EXPECT_EQ(WideToAnsiN(buffer, nullptr, 8), 0);
    EXPECT_STREQ(buffer, "");
    struct Case { const char16_t* wide; std::int32_t size; const char* expected; };
    // The size includes the terminator, so "roads" just fits in 6 bytes. As UTF-8 the ü takes two
    // bytes: "Zü" needs 4 with its terminator, so at size 3 only "Z" is kept.
    const Case cases[] = {
        {u"roads", 16, "roads"},
        {u"roads", 6, "roads"},
        {u"roads", 4, "roa"},  // always terminated
        {u"Zürich", 16, "Zürich"},
        {u"Zürich", 3, "Z"},  // never half a character
        {u"Zürich", 4, "Zü"},
        {u"", 1, ""},
    };
    for (const auto& c : cases) {
        std::memset(buffer, 'Z', sizeof buffer);
        // The result counts bytes without the terminator, so "Zü" gives 3.
        EXPECT_EQ(WideToAnsiN(buffer, c.wide, c.size), static_cast<std::int32_t>(std::strlen(c.expected)));
        EXPECT_STREQ(buffer, c.expected);
        EXPECT_EQ(buffer[c.size], 'Z') << "wrote past the size";
    }
    // WideToAnsi fills a buffer of the wide length plus one, whatever the text needs.
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(WideToAnsi(u"abc", buffer), buffer);
    EXPECT_STREQ(buffer, "abc");
    std::memset(buffer, 'Z', sizeof buffer);
    // Three wide characters allow 4 bytes, one of them for the terminator. The ä takes two, and
    // the ö would need two more where only one is left.
    EXPECT_STREQ(WideToAnsi(u"äöü", buffer), "ä");  // 6 bytes as UTF-8, 4 allowed
    EXPECT_EQ(buffer[4], 'Z');
    EXPECT_STREQ(WideToAnsi(nullptr, buffer), "");
    // The length that sizes that buffer: characters, not bytes.
    EXPECT_EQ(WideStrLen(u"äöü"), 3);
    EXPECT_EQ(WideStrLen(u""), 0);
    EXPECT_EQ(WideStrLen(nullptr), 0);
}
