// cUnitsFunctions: conversions and printed quantities as one table, the locale's pattern,
// labels from a UNITS.LRT fixture, the client told of changes, label setters on forms and
// dispatch objects, and the calls by name through the registered class.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "lib/units/UNITS.h"
#include "phrasebook/DISPATCH.h"
#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/TYPECONV.h"
#include "phrasebook/tests/lrt_fixture.h"
#include "phrasebook/tests/phrasebook_testing.h"
#include "platform/com/automation.h"
#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/forms/tests/forms_testing.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"
#include "platform/vb/tests/vb_testing.h"

using namespace units;
using platform::com::Variant;

using phrasebook_testing::numberText;
using phrasebook_testing::outcomeText;

namespace {

// The class id, as the registration script writes it.
constexpr platform::com::CLSID CLSID_cUnitsFunctionsForTests{
    0xA8ABB4DA, 0x9537, 0xFCB3, {0xCB, 0xAD, 0x83, 0x38, 0x61, 0xEE, 0x84, 0x0E}};

// Every creation looks for UNITS.LRT beside the library; the build tree has none.
cUnitsFunctions created() {
    // The expected prompt has to be queued before the object exists, because the lookup happens
    // during construction.
    platform::testing::scriptedPrompter().expect(1, "UNITS.LRT");
    // Returned as a temporary, so the caller's variable is constructed directly and the single
    // queued prompt is enough.
    return cUnitsFunctions();
}

// One row of the table: the units to select, the call to make and the text it should yield.
// Numbers, strings and raised errors are all compared as text, so one loop can check them all.
struct UnitsCase {
    const char* what;
    // Distance 0 is metres, 1 millimetres, 2 feet, 3 inches; angle 0 is degrees, 1 radians, 2
    // gons. Rows with 5, 7 or 9 try values outside the enumerations.
    std::int16_t distance, angle;
    std::function<std::string(cUnitsFunctions&)> call;
    std::string expected;
};

TEST(UnitsFunctions, Cases) {
    // The expected texts use a decimal point, so the locale must stay fixed for the whole test
    // whatever the machine is set to.
    platform::vb::testing::PinnedLocale locale(platform::vb::testing::dotLocale());
    cUnitsFunctions u = created();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Degrees count clockwise from north and radians counterclockwise from east, so 0 degrees is
    // pi/2 and a bearing of 180 becomes 90 - 180 = -90, brought into range as 270. The same 450
    // degrees thus prints as 90.00 in degrees, 100.00 in gons and 0.0000 in radians. For lengths,
    // 1500 mm / 304.8 = 4.921 feet and 1500 / 25.4 = 59.06 inches, while the base unit of inches
    // is the foot: 3048 mm gives 10.000. 1e308 metres times 1000 exceeds a double and raises error
    // 6. An unknown unit yields zero or empty text, not an error.
    const UnitsCase cases[] = {
        {"DegreesToRadians 0", 0, 0, [](auto& u) { return numberText(u.DegreesToRadians(0)); }, "1.570796326794895"},
        {"DegreesToRadians 90", 0, 0, [](auto& u) { return numberText(u.DegreesToRadians(90)); }, "0"},
        {"RadiansToDegrees 0", 0, 0, [](auto& u) { return numberText(u.RadiansToDegrees(0)); }, "90"},
        {"D2R 90", 0, 0, [](auto& u) { return numberText(u.D2R(90)); }, numberText(3.14159265358979 * 90 / 180)},
        {"BearingToDegrees 0", 0, 0, [](auto& u) { return numberText(u.BearingToDegrees(0)); }, "90"},
        {"BearingToDegrees 90", 0, 0, [](auto& u) { return numberText(u.BearingToDegrees(90)); }, "0"},
        {"BearingToDegrees 180", 0, 0, [](auto& u) { return numberText(u.BearingToDegrees(180)); }, "270"},
        {"NormAngle 370", 0, 0, [](auto& u) { return numberText(u.NormAngle(370, 0, 360)); }, "10"},
        {"NormAngle -10", 0, 0, [](auto& u) { return numberText(u.NormAngle(-10, 0, 360)); }, "350"},
        {"NormAngle 360", 0, 0, [](auto& u) { return numberText(u.NormAngle(360, 0, 360)); }, "0"},
        {"NormAngle 4 in -pi..pi", 0, 0, [](auto& u) { return numberText(u.NormAngle(4, -u.PI(), u.PI())); },
         numberText(4 - 2 * 3.14159265358979)},
        {"NormAngle a million turns", 0, 0, [](auto& u) { return numberText(u.NormAngle(360.0 * 1e6 + 10, 0, 360)); },
         "10"},
        {"NormAngle far below", 0, 0, [](auto& u) { return numberText(u.NormAngle(-1e300, 0, 360) < 360 ? 1 : 0); }, "1"},
        {"NormAngle empty range", 0, 0, [](auto& u) { return numberText(u.NormAngle(10, 360, 0)); }, "error 5"},
        {"NormAngle equal bounds", 0, 0, [](auto& u) { return numberText(u.NormAngle(10, 5, 5)); }, "error 5"},
        {"NormAngle infinite", 0, 0, [inf](auto& u) { return numberText(u.NormAngle(inf, 0, 360)); }, "error 5"},
        {"NormAngle NaN", 0, 0, [](auto& u) { return numberText(u.NormAngle(std::nan(""), 0, 360)); }, "error 5"},
        {"FromDegreesTxt 450 degrees", 0, 0, [](auto& u) { return u.FromDegreesTxt(450); }, "90.00"},
        {"FromDegreesTxt 450 gons", 0, 2, [](auto& u) { return u.FromDegreesTxt(450); }, "100.00"},
        {"FromDegreesTxt 450 radians", 0, 1, [](auto& u) { return u.FromDegreesTxt(450); }, "0.0000"},
        {"FromRadiansTxt 0 degrees", 0, 0, [](auto& u) { return u.FromRadiansTxt(0); }, "90.00"},
        {"FromMillimetersTxt metres", 0, 0, [](auto& u) { return u.FromMillimetersTxt(1500); }, "01.500"},
        {"FromMillimetersTxt millimetres", 1, 0, [](auto& u) { return u.FromMillimetersTxt(1500); }, "1500"},
        {"FromMillimetersTxt feet", 2, 0, [](auto& u) { return u.FromMillimetersTxt(1500); }, "04.921"},
        {"FromMillimetersTxt inches", 3, 0, [](auto& u) { return u.FromMillimetersTxt(1500); }, "59.06"},
        {"FromMillimetersTxt unit 7", 7, 0, [](auto& u) { return u.FromMillimetersTxt(1500); }, ""},
        {"BaseFromMillimetersTxt inches", 3, 0, [](auto& u) { return u.BaseFromMillimetersTxt(3048); }, "10.000"},
        {"FromSqrMillimetersTxt feet", 2, 0, [](auto& u) { return u.FromSqrMillimetersTxt(92903.04000000001); },
         "01.000"},
        {"FromGivenDistanceUnits 2 feet", 1, 0,
         [](auto& u) { return numberText(u.FromGivenDistanceUnits("2", DISTANCE_FEET)) + " " +
                              std::to_string(u.GetDistanceUnits()); }, "609.6 1"},
        {"FromGivenDistanceUnits no number", 1, 0,
         [](auto& u) { return numberText(u.FromGivenDistanceUnits("x", DISTANCE_FEET)); }, "0"},
        {"FromGivenAngleUnits 100 gons", 0, 1,
         [](auto& u) { return numberText(u.FromGivenAngleUnits("100", ANGLE_GONS)) + " " +
                              std::to_string(u.GetAngleUnits()); }, "90 1"},
        {"ToMillimeters feet", 2, 0, [](auto& u) { return numberText(u.ToMillimeters(1)); }, "304.8"},
        {"ToSqrMillimeters metres", 0, 0, [](auto& u) { return numberText(u.ToSqrMillimeters(1)); }, "1e+06"},
        {"BaseToMillimeters inches", 3, 0, [](auto& u) { return numberText(u.BaseToMillimeters(1)); }, "304.8"},
        {"ToMillimeters overflow", 0, 0, [](auto& u) { return numberText(u.ToMillimeters(1e308)); }, "error 6"},
        {"MetersToMillimeters overflow", 0, 0, [](auto& u) { return numberText(u.MetersToMillimeters(1e307)); },
         "error 6"},
        {"ImperialUnits metres", 0, 0, [](auto& u) { return numberText(u.ImperialUnits()); }, "0"},
        {"ImperialUnits millimetres", 1, 0, [](auto& u) { return numberText(u.ImperialUnits()); }, "0"},
        {"ImperialUnits feet", 2, 0, [](auto& u) { return numberText(u.ImperialUnits()); }, "1"},
        {"ImperialUnits inches", 3, 0, [](auto& u) { return numberText(u.ImperialUnits()); }, "1"},
        {"angle unit 5", 0, 5,
         [](auto& u) { return numberText(u.ToDegrees(10)) + "[" + u.GetAngleUnitsTxt() + "]" + numberText(u.GetMaximumAngle()); },
         "0[]0"},
        {"GetMaximumAngle radians", 0, 1, [](auto& u) { return numberText(u.GetMaximumAngle()); },
         numberText(2 * 3.14159265358979)},
        {"GetMaximumAngle gons", 0, 2, [](auto& u) { return numberText(u.GetMaximumAngle()); }, "400"},
        {"distance unit 9 short label", 9, 0,
         [](auto& u) { return numberText(u.GetDistanceUnitsTxtShort().vt); }, "0"},
        {"short label feet", 2, 0, [](auto& u) { return platform::vb::CStr(u.GetDistanceUnitsTxtShort()); }, "ft"},
        {"labels as written", 0, 0,
         [](auto& u) { return u.mmString() + "," + u.meterString() + "," + u.inchString() + "," + u.feetString() +
                              "," + u.cmString() + "," + u.micronString() + "," + u.GetAngleUnitsTxt(); },
         "mm,metres,inches,feet,cm,microns,degrees"},
    };
    for (const UnitsCase& c : cases) {
        // All rows share one object, so both units are selected afresh each time and no row
        // depends on the one before.
        u.SetDistanceUnits(c.distance);
        u.SetAngleUnits(c.angle);
        // outcomeText makes an error comparable by turning it into text such as "error 5"; the
        // row's name is printed to identify a failure.
        EXPECT_EQ(outcomeText([&] { return c.call(u); }), c.expected) << c.what;
    }
    u.SetDistanceUnits(DISTANCE_METERS);
    u.SetAngleUnits(ANGLE_DEGREES);
}

// Near angles come in turn by turn, exactly as they always have.
TEST(UnitsFunctions, NormAngleNearAnglesAsStepByStep) {
    // Compares with a plain loop that adds or subtracts one full turn at a time.
    cUnitsFunctions u = created();
    const double pi = u.PI();
    // Covers ten turns on either side of zero. The step of 0.37 does not divide a turn evenly, so
    // the angles fall at varied places within the range.
    for (double a = -20 * pi; a <= 20 * pi; a += 0.37) {
        // The range is half open: an angle equal to the lower bound stays, one equal to the upper
        // bound drops by a turn.
        double stepped = a;
        while (stepped < -pi) stepped += 2 * pi;
        while (stepped >= pi) stepped -= 2 * pi;
        // Exact equality is intended. Each subtraction rounds, so a single division or remainder
        // could differ in the last bits and would fail here.
        EXPECT_EQ(u.NormAngle(a, -pi, pi), stepped) << a;
    }
}

TEST(UnitsFunctions, FromMillimetersTxtInACommaLocale) {
    // The locale is handed to a new thread, so the comma setting does not touch the thread that
    // runs the other tests.
    phrasebook_testing::onFreshThread(platform::vb::testing::commaLocale(), [] {
        cUnitsFunctions u = created();
        // 1500 mm is 1.5 m, printed with the locale's separator.
        EXPECT_EQ(u.FromMillimetersTxt(1500), "01,500");
        // Reading follows the same locale: "1,5" is one and a half metres, not fifteen.
        EXPECT_EQ(numberText(u.FromGivenDistanceUnits("1,5", DISTANCE_METERS)), "1500");
    });
}

// A copy of the library (under another name, so that it is loaded apart from the one linked
// here) in the test's home finds units.lrt beside itself (whatever its
// case) at each creation; its labels are read by name.
TEST(UnitsFunctions, LabelsTranslatedFromUnitsLrtBesideTheLibrary) {
    using namespace platform::com;
    // The copy and the fixture go into the same directory, as the library searches beside its own
    // file.
    const std::filesystem::path home = platform::testing::testHome();
    std::filesystem::copy_file(UNITS_LIBRARY, home / "units_copy.so");
    phrasebook_testing::LrtContents contents;
    // The third column is the German text and the fourth the French. There is no row for "mm",
    // which later shows that a label without a translation keeps its built-in text.
    contents.rows = {{"metres", "metres", "Meter", "mètres"}, {"degrees", "degrees", "Grad", "degrés"},
                 {"ft", "ft", "Fuß", "pi"}};
    // Must be written before the first creation, since the labels are read at that moment.
    phrasebook_testing::makeLrt("units.lrt", contents);
    std::string error;
    auto* module = ModuleLoader::open(home / "units_copy.so", &error);
    // Asserted, not merely expected: the next statement dereferences the module.
    ASSERT_NE(module, nullptr) << error;
    auto getClassObject = module->function<DllGetClassObjectFunction>("DllGetClassObject");
    ASSERT_TRUE(getClassObject);
    Ptr<IClassFactory> factory;
    // The class factory is taken straight from the copy's own entry point. Going through the
    // registered name would not be sure to reach this copy.
    ASSERT_EQ(getClassObject(CLSID_cUnitsFunctionsForTests, IID_IClassFactory, factory.put_void()), S_OK);
    // Makes a new object on each call, so that the label lookup runs again. The check inside is
    // EXPECT because ASSERT returns without a value, which a lambda returning Late does not allow.
    auto create = [&] {
        Ptr<IDispatch> object;
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, object.put_void()), S_OK);
        return Late(std::move(object));
    };
    // Set before the first creation, because the labels are formed with the language in force
    // then.
    phrasebook::activeLanguage() = "German";
    Late u = create();
    EXPECT_EQ(platform::vb::CStr(u.get("meterString")), "Meter");
    // Not among the fixture's rows, so it comes out unchanged.
    EXPECT_EQ(platform::vb::CStr(u.get("mmString")), "mm");
    EXPECT_EQ(platform::vb::CStr(u.call("GetAngleUnitsTxt")), "Grad");
    // The value is wrapped as a 16-bit integer, the type the parameter declares.
    u.call("SetDistanceUnits", {Variant(std::int16_t{DISTANCE_FEET})});
    EXPECT_EQ(platform::vb::CStr(u.call("GetDistanceUnitsTxtShort")), "Fuß");
    u.call("SetDistanceUnits", {Variant(std::int16_t{DISTANCE_METERS})});
    // The translator keeps its language until its database changes, so a new name does not
    // reach the labels formed at the next creation.
    phrasebook::activeLanguage() = "French";
    Late again = create();
    EXPECT_EQ(platform::vb::CStr(again.get("meterString")), "Meter");
    // The language name outlives this test, so it is emptied again for those that follow.
    phrasebook::activeLanguage().clear();
    // Both creations found their file: had one missed it, a prompt would have been recorded.
    EXPECT_TRUE(platform::testing::scriptedPrompter().boxes().empty());
}

// A dispatch object with Caption and Broadcast, recording what it was told.
struct TestClient : platform::com::DispatchImpl<TestClient, platform::com::IDispatch> {
    // Starts at one for the test's own hold on it. The object lives on the stack, so Release
    // merely counts down and never deletes.
    ULONG refs = 1;
    // A starting text that no setter writes, so a caption that was never replaced would show.
    std::string caption = "old";
    // Every text passed to Broadcast in order, so that a repeated notice would show too.
    std::vector<std::string> told;
    // Follows the COM contract: a supported interface is returned with a reference added for the
    // caller, and any other request clears the output pointer before failing.
    platform::com::HRESULT QueryInterface(platform::com::REFIID iid, void** out) override {
        if (iid == platform::com::IID_IUnknown || iid == platform::com::IID_IDispatch) {
            *out = static_cast<platform::com::IDispatch*>(this);
            AddRef();
            return platform::com::S_OK;
        }
        *out = nullptr;
        return platform::com::E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    // Defined after the handlers, which cast to the complete type.
    static const platform::com::MemberTable& member_table();
};

constexpr platform::com::ParamDesc kClientText[] = {{"v", VT_BSTR}};
constexpr platform::com::ParamDesc kClientRet[] = {{"v", VT_BSTR, platform::com::PARAM_RETVAL}};
// Caption has two entries under one name, told apart by the invoke kind. The handlers return S_OK
// directly without an error guard.
constexpr platform::com::Member kClientMembers[] = {
    {"Caption", platform::com::DISPID_AUTO, platform::com::INVOKE_PROPERTYGET, kClientRet,
     [](void* s, const platform::com::Call& c) {
         phrasebook::returnText(c, static_cast<TestClient*>(s)->caption);
         return platform::com::S_OK;
     }},
    {"Caption", platform::com::DISPID_AUTO, platform::com::INVOKE_PROPERTYPUT, kClientText,
     [](void* s, const platform::com::Call& c) {
         // Stores the text in the object, where the test can read it back without another call by
         // name.
         static_cast<TestClient*>(s)->caption = phrasebook::textArg(c.arg(0));
         return platform::com::S_OK;
     }},
    {"Broadcast", platform::com::DISPID_AUTO, platform::com::INVOKE_FUNC, kClientText,
     [](void* s, const platform::com::Call& c) {
         static_cast<TestClient*>(s)->told.push_back(phrasebook::textArg(c.arg(0)));
         return platform::com::S_OK;
     }},
};
const platform::com::MemberTable& TestClient::member_table() {
    // Given no interface description, unlike the table of the units class: this client is only
    // ever reached by name.
    static const platform::com::MemberTable table(kClientMembers);
    return table;
}

// An object that has neither.
struct Mute : platform::com::DispatchImpl<Mute, platform::com::IDispatch> {
    // Hands itself out for whatever interface is asked, so a failure seen by the test comes from
    // the missing member and not from a refused interface.
    platform::com::HRESULT QueryInterface(platform::com::REFIID, void** out) override {
        *out = this;
        return platform::com::S_OK;
    }
    // Constant counts: the object lives on the stack and its lifetime does not depend on who holds
    // it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    static const platform::com::MemberTable& member_table() {
        // An empty table makes every lookup by name fail, which callers see as error 438.
        static const platform::com::MemberTable table(std::span<const platform::com::Member>{});
        return table;
    }
};

TEST(UnitsFunctions, UpdateUnitsTellsTheClientByName) {
    TestClient client;  // outlive the units object that holds them
    Mute mute;
    cUnitsFunctions u = created();
    // No client has been set yet, so the update raises error 91, the one for an object variable
    // that is not set.
    EXPECT_EQ(platform::vb::testing::errorOf([&] { u.UpdateUnits(); }), 91);
    u.setUnitsClientInterface(platform::com::Late(&client));
    u.UpdateUnits();
    // Comparing the whole list proves that a single update sends exactly one notice.
    EXPECT_EQ(client.told, std::vector<std::string>{"Units"});
    // Replaces the first client. The new one has no Broadcast, and the failed lookup is reported
    // to the caller instead of being ignored.
    u.setUnitsClientInterface(platform::com::Late(&mute));
    EXPECT_EQ(platform::vb::testing::errorOf([&] { u.UpdateUnits(); }), 438);
}

// Takes from its base the module that the form is created with.
class UnitsLabels : public formstest::FormsTest {};

// Uses real controls where the other tests use dispatch objects; the setters need only something
// with a Caption.
TEST_F(UnitsLabels, SettersPutCaptionByName) {
    formstest::frmBare f(module);
    f.Load();
    auto& lbl = f.add<platform::forms::Label>("lblUnits");
    auto& txt = f.add<platform::forms::TextBox>("txtValue");
    cUnitsFunctions u = created();
    u.SetAngleUnitsCaption(lbl);
    // The caption form is capitalized and ends in a colon, unlike the plain "degrees" of
    // GetAngleUnitsTxt.
    EXPECT_EQ(lbl.Caption(), "Degrees:");
    u.SetDistanceUnits(DISTANCE_INCHES);
    u.SetDistanceUnitsLabel(lbl);
    EXPECT_EQ(lbl.Caption(), "inches");
    u.SetDistanceUnitsShortLabel(lbl);
    EXPECT_EQ(lbl.Caption(), "in");
    u.SetDistanceUnitsBaseLabel(lbl);
    // Inches are selected but the base label reads feet, in line with BaseFromMillimetersTxt.
    EXPECT_EQ(lbl.Caption(), "feet");
    // There is no text for unit 8, so the next setter has nothing to write and "feet" from the
    // step before must survive.
    u.SetDistanceUnits(8);
    u.SetDistanceUnitsLabel(lbl);  // outside the enumeration: left as it was
    EXPECT_EQ(lbl.Caption(), "feet");
    u.SetDistanceUnits(DISTANCE_METERS);
    u.SetAngleUnits(ANGLE_GONS);
    u.SetAngleUnitsLabel(f);  // a form has a Caption too
    EXPECT_EQ(f.Caption(), "gons");
    // Degrees do have a label, so the setter really tries to write it and fails on the text box,
    // which has no Caption.
    u.SetAngleUnits(ANGLE_DEGREES);
    EXPECT_EQ(platform::vb::testing::errorOf([&] { u.SetAngleUnitsLabel(txt); }), 438);
    f.Unload();
}

TEST(UnitsFunctions, LateBoundCallsByName) {
    TestClient client;  // outlive the units object that holds them
    Mute mute;
    // Queued before createRegistered, as the library also looks for its label file when created
    // through the registry.
    platform::testing::scriptedPrompter().expect(1, "UNITS.LRT");
    // Exercises the whole path: registered name, class factory, IDispatch and the handler table.
    platform::com::Late u = phrasebook_testing::createRegistered(UNITS_LIBRARY, "units.cUnitsFunctions");
    ASSERT_TRUE(u);
    platform::vb::testing::PinnedLocale locale(platform::vb::testing::dotLocale());
    EXPECT_EQ(platform::vb::CDbl(u.call("BearingToDegrees", {Variant(180.0)})), 270);
    EXPECT_EQ(platform::vb::CStr(u.call("FromDegreesTxt", {Variant(450.0)})), "90.00");
    // The property is written as 32 bits and read back through the 16-bit method, which shows that
    // both work on the same unit.
    u.put("CurrentDistanceUnits", Variant(std::int32_t{DISTANCE_FEET}));
    EXPECT_EQ(platform::vb::CLng(u.call("GetDistanceUnits")), 2);
    EXPECT_EQ(platform::vb::CStr(u.call("GetDistanceUnitsTxtShort")), "ft");
    EXPECT_TRUE(platform::vb::CBool(u.call("ImperialUnits")));
    u.call("SetDistanceUnits", {Variant(std::int16_t{0})});
    EXPECT_DOUBLE_EQ(platform::vb::CDbl(u.get("PI")), 3.14159265358979);

    // adopt takes over a reference without adding one. The comma expression therefore calls AddRef
    // first and then yields the pointer, so the Release made when the Variant goes is matched.
    u.putref("UnitsClientInterface", Variant::adopt(static_cast<platform::com::IDispatch*>((client.AddRef(), &client))));
    u.call("UpdateUnits");
    EXPECT_EQ(client.told, std::vector<std::string>{"Units"});
    Variant label = Variant::adopt(static_cast<platform::com::IDispatch*>((client.AddRef(), &client)));
    u.call("SetAngleUnitsCaption", {label});
    // The caption was "old" before, so the text must have come through the late-bound put.
    EXPECT_EQ(client.caption, "Degrees:");

    // No AddRef is needed here, because Mute ignores reference counting.
    Variant noCaption = Variant::adopt(static_cast<platform::com::IDispatch*>(&mute));
    try {
        u.call("SetAngleUnitsLabel", {noCaption});
        // Reached only if the call did not throw, which would otherwise pass unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const platform::com::ComError& e) {
        // 0x01B6 is 438 in the low word beneath the 0x800A prefix, the form a runtime error takes
        // as an HRESULT. The cast makes the signed code comparable with the unsigned literal.
        EXPECT_EQ(static_cast<std::uint32_t>(e.hr()), 0x800A01B6u);
    }
    try {
        // Equal bounds leave an empty range, so error 5 is raised inside the library and arrives
        // as 0x800A0005.
        u.call("NormAngle", {Variant(1.0), Variant(2.0), Variant(2.0)});
        ADD_FAILURE() << "no error";
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(static_cast<std::uint32_t>(e.hr()), 0x800A0005u);
    }
}

}  // namespace
