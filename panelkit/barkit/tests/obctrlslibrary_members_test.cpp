// The library object's late-bound face: members by name, forms and bars as faces, values by
// reference written back, failures as the caller's errors.
#include "panelkit/barkit/OBCTRLSLIBRARY.h"

#include <gtest/gtest.h>

#include "library_testing.h"
#include "panelkit/FACES.h"
#include "platform/com/late.h"
#include "platform/vb/convert.h"

namespace barkit::testing {
namespace {

// Calls the library object by member name, as a script would, and compares what reaches the caller
// with direct calls on the same library. SetUp wraps the library in face and the form in hostFace.
// Tests pack arguments with object and ref, and errorNumber turns a failed call into a number.
// hostFace does not own the form, so TearDown drops both faces before the base fixture ends.
class ObctrlsMembersTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        face = com::Late(library->dispatch());
        // The host form as a script holds it: a face of the forms object.
        hostFace = panelkit::formsObjectFace(std::shared_ptr<forms::Object>(host.get(), [](forms::Object*) {}));
    }
    void TearDown() override {
        face = com::Late();
        hostFace = {};
        LibraryTest::TearDown();
    }
    // The variant adopts the reference detached from a copy, so p keeps its own. object({}) passes
    // nothing as an object.
    static com::Variant object(const DispatchPtr& p) { return com::Variant::adopt(DispatchPtr(p).detach()); }
    template <class T>
    static com::Variant ref(VARTYPE vt, T* target) {
        // The variant only points at target, so target must outlive the call and vt must name its
        // real type; nothing here checks that.
        com::Variant v;
        v.vt = static_cast<VARTYPE>(VT_BYREF | vt);
        v.byref = target;
        return v;
    }
    static int errorNumber(const std::function<void()>& f) {
        try {
            f();
        } catch (const com::ComError& e) {
            // The low word of an HRESULT is its code: 0x800A005B gives 0x5B, which is 91.
            return static_cast<int>(e.hr() & 0xFFFF);
        }
        return 0;
    }
    com::Late face;
    DispatchPtr hostFace;
};

TEST_F(ObctrlsMembersTest, MembersAreListedInSlotOrder) {
    const auto& m = ObctrlsLibraryInterface.members;
    ASSERT_EQ(m.size(), 51u);
    EXPECT_STREQ(m[0].name, "BarsConfigFile");
    EXPECT_STREQ(m[5].name, "ShellApplicationObject");
    EXPECT_STREQ(m[13].name, "ObTGetFunctionState");
    EXPECT_STREQ(m[21].name, "GetIconSetNumber");
    EXPECT_STREQ(m[24].name, "ObTUnloadBars");
    EXPECT_STREQ(m[40].name, "GetStatusMsg");
    EXPECT_STREQ(m[41].name, "ObTIsVisible");
    EXPECT_STREQ(m[50].name, "ObTReleaseBars");
}

TEST_F(ObctrlsMembersTest, AScriptSetsUpLaysOutAndReadsBackByReference) {
    writeBars(
        "[Host.Toolbars]\nBarCount=1\nBar0=Name=Main;Visible=Yes\n"
        "[Toolbar.Main]\nButtonCount=1\nButton0=Snap\n"
        "[Functions]\nSnap=TOGGLE,/Snap,Snap\nIconSetCount=0\nIconSet0=a.bmp\n");
    face.call("ObTSetup", {object(hostFace), com::Variant::from_utf8("Host")});
    EXPECT_EQ(commands(host->bar(0)), "Snap");

    std::int16_t v[4] = {-1, -1, -1, -1};
    face.call("ObTLayout", {object(hostFace), ref(VT_I2, &v[0]), ref(VT_I2, &v[1]), ref(VT_I2, &v[2]),
                            ref(VT_I2, &v[3])});
    std::int16_t w[4];
    // The direct call repeats the layout on unchanged bars, so its four values serve as the
    // expected ones.
    library->ObTLayout(*host, w[0], w[1], w[2], w[3]);
    EXPECT_EQ(std::vector<std::int16_t>(v, v + 4), std::vector<std::int16_t>(w, w + 4));

    face.call("ObSetFunctionState", {object({}), com::Variant::from_utf8("Snap"), com::Variant(true)});
    VARIANT_BOOL state = VARIANT_FALSE;
    EXPECT_TRUE(platform::vb::CBool(face.call(
        "ObTGetFunctionState", {object(hostFace), com::Variant::from_utf8("Snap"), ref(VT_BOOL, &state)})));
    EXPECT_EQ(state, VARIANT_TRUE);

    std::int16_t number = -1;
    // b.bmp is not in the configuration, so the result is 0, yet number is still written back,
    // from -1 to 1.
    EXPECT_EQ(platform::vb::CInt(face.call("GetIconSetNumber", {com::Variant::from_utf8("b.bmp"), ref(VT_I2, &number)})),
              0);
    EXPECT_EQ(number, 1);

    face.putref("aBar", object(host->bar(0).dispatch()));
    EXPECT_EQ(platform::vb::CStr(face.call("ObTBarName", {face.get("aBar")})), "Main");
    face.put("aSpinUp", com::Variant(1.5));
    // 1.5 has an exact float value, so narrowing the double loses nothing and plain equality
    // holds.
    EXPECT_EQ(library->aSpinUp(), 1.5f);
    EXPECT_EQ(platform::vb::CStr(face.get("BarsConfigFile")), barsFile);
}

TEST_F(ObctrlsMembersTest, FailuresReachTheCaller) {
    EXPECT_EQ(errorNumber([&] { face.putref("ShellApplicationObject", object({})); }), 20000);
    // A bar where a form belongs, nothing where a bar belongs.
    EXPECT_EQ(errorNumber([&] { face.call("ObTUnloadBars", {object(host->bar(0).dispatch())}); }), 13);
    EXPECT_EQ(errorNumber([&] { face.call("ObTIsVisible", {object({})}); }), 91);
    // face outlives the library here, and a call on it has to fail with 91.
    library.reset();
    EXPECT_EQ(errorNumber([&] { face.get("BarsConfigFile"); }), 91);
}

}  // namespace
}  // namespace barkit::testing
