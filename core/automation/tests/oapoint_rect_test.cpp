/*
 * Drives the automation rectangle mostly late-bound, as a script would, and compares both what a
 * call returns and the core-unit rectangle it leaves behind. Helpers wrap new engine objects and
 * arrays into VARIANT arguments and turn results into text, and a table of cases runs through them
 * one row at a time. Script values are core units divided by a shared unit factor, 1000 here, so a
 * test that changes the factor has to put it back. The remaining tests cover which objects the
 * engine accepts as its own, the pool that released rectangles return to, and creation by program
 * name from another module.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/automation/OAPOINT.h"
#include "core/automation/tests/points_testing.h"
#include "platform/com/bstr.h"
#include "platform/com/errorinfo.h"
#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/com/safearray.h"
#include "platform/sys/library.h"

// Declared by hand so that the last test can register the class before it looks up the program
// names.
extern "C" platform::com::HRESULT DllRegisterServer();

namespace oapointrect_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;

// Large, but below the 1e308 that marks an unassigned value, so it is scaled like an ordinary
// number: 1e307 reads as 1e304 in script units.
constexpr double kInf = RECTANGLE_INFINITE_SIZE;

// A rectangle late-bound, as a script holds one; core units in.
Late LateRect(const Rectangle& core) { return Late(Ptr<com::IDispatch>::adopt(NewMapRectangle(core))); }

// An object argument holding a new engine object.
Variant RectArg(const Rectangle& core) { return Variant::adopt(static_cast<com::IDispatch*>(NewMapRectangle(core))); }
// The coordinates are core units, so 500 here is 0.5 to a script. The VARIANT takes over the new
// object's one reference.
Variant PointArg(double x, double y) { return Variant::adopt(static_cast<com::IDispatch*>(NewMapPoint(clsDPoint(x, y)))); }
// An object argument holding another reference on the object.
Variant ObjectArg(com::IDispatch* object) {
    // adopt consumes a reference, so one is added first and the caller keeps its own. Null is let
    // through and becomes a script's Nothing.
    if (object) object->AddRef();
    return Variant::adopt(object);
}

// A VARIANT of VT_ARRAY | VT_DISPATCH from `lower` holding the objects, references taken.
Variant ObjectArray(const std::vector<com::IDispatch*>& objects, com::LONG lower = 0) {
    SAFEARRAY* array = com::SafeArrayCreateVector(com::VT_DISPATCH, lower, static_cast<com::ULONG>(objects.size()));
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Indexes count from the lower bound, not from zero: with a lower bound of 5 the first
        // object goes to index 5.
        com::LONG at = lower + static_cast<com::LONG>(i);
        com::SafeArrayPutElement(array, &at, objects[i]);
    }
    Variant v;
    v.vt = com::VT_ARRAY | com::VT_DISPATCH;
    v.parray = array;
    return v;
}

// An array of MapPoints at core points.
Variant PointArray(const std::vector<clsDPoint>& points, com::LONG lower = 0) {
    // Keeps the points alive until the array has taken references of its own; these are dropped on
    // return.
    std::vector<Ptr<com::IDispatch>> held;
    std::vector<com::IDispatch*> raw;
    for (const clsDPoint& p : points) {
        held.push_back(Ptr<com::IDispatch>::adopt(NewMapPoint(p)));
        raw.push_back(held.back().get());
    }
    return ObjectArray(raw, lower);
}

// Reads the core numbers directly, past the unit factor. The -1 values show up in later
// comparisons if the read fails, since the expectation does not stop the test. The cast requires
// an engine rectangle behind the Late.
Rectangle CoreOf(const Late& rectangle) {
    Rectangle out(-1, -1, -1, -1);
    EXPECT_TRUE(MapRectangleToRectangle(static_cast<IMapRectangle*>(rectangle.object()), &out));
    return out;
}

// A result as a script would print it: "" for none.
std::string Shown(const Variant& value) {
    if (value.vt == com::VT_EMPTY) return "";
    // Booleans are spelled out here, not left to the string conversion, which could render them as
    // numbers.
    if (value.vt == com::VT_BOOL) return value.boolVal ? "True" : "False";
    // Converts a copy because the argument is const. The question mark for a failed conversion
    // matches no expected text in the table.
    Variant text(value);
    if (FAILED(text.change_type(com::VT_BSTR))) return "?";
    return com::bstr_to_utf8(text.bstrVal);
}

}  // namespace

// Each case starts from a rectangle (core units), makes one late-bound call and shows its
// result, and the rectangle it leaves (core units). The unit factor is 1000.
TEST(MapRectangle, MembersAsAScriptCallsThem) {
    // The expected numbers below hold only for this factor, so the test stops at once if another
    // one is in force.
    ASSERT_EQ(GetUnitFactor(), 1000.0);
    const Rectangle null;
    // The arguments are left, bottom, width and height, so this one spans x 1000 to 4000 and y
    // 2000 to 6000. Hence its centre reads (2.5, 4), and its union with the unit square is 4000
    // wide and 6000 high.
    const Rectangle r1234(1000, 2000, 3000, 4000);
    // One script unit square. GrowByAboutCentre adds its arguments to the whole size, half on each
    // side: growing by 2 and 4 gives 3000 by 5000 core units, with the origin moved to (-1000,
    // -2000).
    const Rectangle unit(0, 0, 1000, 1000);
    // Shows the two scalings apart. ScaleBy 2 doubles origin and size alike, to (20000, 20000) and
    // 10000. ScaleByAboutCentre 2 holds the centre at 12500, so the origin moves to 12500 - 5000 =
    // 7500.
    const Rectangle tens(10000, 10000, 5000, 5000);
    const Rectangle infinite(-kInf, -kInf, kInf, kInf);
    // A proper array with the wrong element type: SetToEnclose must refuse doubles as well as a
    // VARIANT that holds no array.
    Variant numbers;
    numbers.vt = com::VT_ARRAY | com::VT_R8;
    numbers.parray = com::SafeArrayCreateVector(com::VT_R8, 0, 2);
    // The three points span x 1000 to 4000 and y 2000 to 5000, so their bounds are (1000, 2000)
    // with size 3000 by 3000. No single point is a corner of both minima, which makes each axis
    // count separately.
    Variant enclosed = PointArray({clsDPoint(1000, 5000), clsDPoint(4000, 2000), clsDPoint(3000, 3000)});
    Ptr<com::IDispatch> aPoint = Ptr<com::IDispatch>::adopt(NewMapPoint(clsDPoint(0, 0)));
    Ptr<com::IDispatch> aRect = Ptr<com::IDispatch>::adopt(NewMapRectangle(unit));

    // One row of the table: a starting rectangle, one call on it, and the result code, printed
    // result and final rectangle expected. Rows that expect a failure give the starting rectangle
    // again as the end, so a half-done change is caught.
    struct Case {
        const char* what;
        Rectangle start;
        std::function<Variant(const Late&)> call;
        HRESULT hr;
        std::string result;
        Rectangle end;
    };
    const auto get = [](const char* name) { return [name](const Late& r) { return r.get(name); }; };
    // Puts and then reads the same property, so the result column checks the way back through the
    // factor and the end column the way in.
    const auto put = [](const char* name, double value) {
        return [name, value](const Late& r) {
            r.put(name, Variant(value));
            return r.get(name);
        };
    };
    // The arguments are captured by value, so the objects and arrays they hold live as long as the
    // table row does.
    const auto call = [](const char* name, std::vector<Variant> args = {}) {
        return [name, args](const Late& r) { return r.call(name, com::Late::Args(args)); };
    };
    // Two rules are easy to miss here. An origin of 1e308 means unassigned and is passed over by
    // Set and ScaleBy, while the other numbers are still scaled: ScaleBy 2 turns (1e308, 10, 5, 5)
    // into (1e308, 20, 10, 10). Exclusive tests leave out the edges, so a rectangle does not
    // exclusively contain itself, and Intersection follows them: two rectangles that merely touch
    // give the null rectangle, although IntersectsInclusive answers True.
    const Case cases[] = {
        // Single values: 1e308 passes unscaled both ways, the rest goes through the factor.
        {"Left put 1e308", null, put("Left", 1e308), S_OK, "1E+308", Rectangle(1e308, 0, 0, 0)},
        {"Left put 2.5", null, put("Left", 2.5), S_OK, "2.5", Rectangle(2500, 0, 0, 0)},
        {"Height put -4", null, put("Height", -4), S_OK, "-4", Rectangle(0, 0, 0, -4000)},
        {"Bottom get", r1234, get("Bottom"), S_OK, "2", r1234},
        {"X, Y, W, H are Left, Bottom, Width, Height", r1234, call("ToString"), S_OK, "(1,2)-(3x4)", r1234},
        {"W", r1234, get("W"), S_OK, "3", r1234},
        {"H of 1e308", Rectangle(0, 0, 0, 1e308), get("H"), S_OK, "1E+308", Rectangle(0, 0, 0, 1e308)},
        {"Set", null, call("Set", {Variant(1.0), Variant(2.0), Variant(3.0), Variant(4.0)}), S_OK, "", r1234},
        {"Set keeps an unassigned origin", null, call("Set", {Variant(1e308), Variant(2.0), Variant(3.0), Variant(4.0)}),
         S_OK, "", Rectangle(1e308, 2000, 3000, 4000)},
        {"ToString after Set 1, 2, 3, 4", r1234, call("ToString"), S_OK, "(1,2)-(3x4)", r1234},
        {"ToString of fractions", Rectangle(-1500, 250, 1, 0), call("ToString"), S_OK, "(-1.5,0.25)-(0.001x0)",
         Rectangle(-1500, 250, 1, 0)},
        // The special rectangles.
        {"SetInfinite then IsInfinite", r1234, call("SetInfinite"), S_OK, "", infinite},
        {"IsInfinite", infinite, call("IsInfinite"), S_OK, "True", infinite},
        {"IsInfinite of an ordinary one", r1234, call("IsInfinite"), S_OK, "False", r1234},
        {"the infinite width reads 1e307 over the factor", infinite, get("Width"), S_OK, "1E+304", infinite},
        {"SetEmpty keeps the origin", r1234, call("SetEmpty"), S_OK, "", Rectangle(1000, 2000, 0, 0)},
        {"IsEmpty", Rectangle(1000, 2000, 0, 0), call("IsEmpty"), S_OK, "True", Rectangle(1000, 2000, 0, 0)},
        {"IsEmpty with a height", Rectangle(0, 0, 0, 1), call("IsEmpty"), S_OK, "False", Rectangle(0, 0, 0, 1)},
        // Placement and size.
        {"SetOrigin", r1234, call("SetOrigin", {Variant(-1.0), Variant(-2.0)}), S_OK, "", Rectangle(-1000, -2000, 3000, 4000)},
        {"SetSize", r1234, call("SetSize", {Variant(5.0), Variant(6.0)}), S_OK, "", Rectangle(1000, 2000, 5000, 6000)},
        {"SetCentreAndSize", null, call("SetCentreAndSize", {Variant(5.0), Variant(5.0), Variant(4.0), Variant(2.0)}), S_OK,
         "", Rectangle(3000, 4000, 4000, 2000)},
        {"CentreX", r1234, call("CentreX"), S_OK, "2.5", r1234},
        {"CentreY", r1234, call("CentreY"), S_OK, "4", r1234},
        {"OffsetBy", r1234, call("OffsetBy", {Variant(1.0), Variant(-1.0)}), S_OK, "", Rectangle(2000, 1000, 3000, 4000)},
        {"GrowBy shrinks with negative values", r1234, call("GrowBy", {Variant(-1.0), Variant(2.0)}), S_OK, "",
         Rectangle(1000, 2000, 2000, 6000)},
        {"GrowByAboutCentre", unit, call("GrowByAboutCentre", {Variant(2.0), Variant(4.0)}), S_OK, "",
         Rectangle(-1000, -2000, 3000, 5000)},
        {"ScaleBy 2", tens, call("ScaleBy", {Variant(2.0)}), S_OK, "", Rectangle(20000, 20000, 10000, 10000)},
        {"ScaleBy keeps an unassigned origin", Rectangle(1e308, 10, 5, 5), call("ScaleBy", {Variant(2.0)}), S_OK, "",
         Rectangle(1e308, 20, 10, 10)},
        {"ScaleByAboutCentre 2", tens, call("ScaleByAboutCentre", {Variant(2.0)}), S_OK, "",
         Rectangle(7500, 7500, 10000, 10000)},
        // Against other rectangles.
        {"Union with the null rectangle", r1234, call("Union", {RectArg(null)}), S_OK, "", r1234},
        {"Union of the null rectangle", null, call("Union", {RectArg(r1234)}), S_OK, "", r1234},
        {"Union", unit, call("Union", {RectArg(r1234)}), S_OK, "", Rectangle(0, 0, 4000, 6000)},
        {"Intersection", r1234, call("Intersection", {RectArg(Rectangle(0, 0, 2000, 3000))}), S_OK, "",
         Rectangle(1000, 2000, 1000, 1000)},
        {"Intersection of rectangles that only touch", unit, call("Intersection", {RectArg(Rectangle(1000, 0, 1000, 1000))}),
         S_OK, "", null},
        {"IntersectsExclusive with a shared edge", unit, call("IntersectsExclusive", {RectArg(Rectangle(1000, 0, 1000, 1000))}),
         S_OK, "False", unit},
        {"IntersectsInclusive with a shared edge", unit, call("IntersectsInclusive", {RectArg(Rectangle(1000, 0, 1000, 1000))}),
         S_OK, "True", unit},
        {"IntersectsExclusive overlapping", unit, call("IntersectsExclusive", {RectArg(Rectangle(500, 500, 1000, 1000))}),
         S_OK, "True", unit},
        {"ContainsExclusive of itself", unit, call("ContainsExclusive", {RectArg(unit)}), S_OK, "False", unit},
        {"ContainsInclusive of itself", unit, call("ContainsInclusive", {RectArg(unit)}), S_OK, "True", unit},
        {"ContainsExclusive of an inner one", unit, call("ContainsExclusive", {RectArg(Rectangle(1, 1, 998, 998))}), S_OK,
         "True", unit},
        // Against points.
        {"ContainsPointExclusive on the top edge", unit, call("ContainsPointExclusive", {PointArg(500, 1000)}), S_OK,
         "False", unit},
        {"ContainsPointExclusive on the right edge", unit, call("ContainsPointExclusive", {PointArg(1000, 500)}), S_OK,
         "False", unit},
        {"ContainsPointExclusive inside", unit, call("ContainsPointExclusive", {PointArg(500, 500)}), S_OK, "True", unit},
        {"ContainsPointInclusive on the top edge", unit, call("ContainsPointInclusive", {PointArg(500, 1000)}), S_OK,
         "True", unit},
        {"ContainsPointInclusive outside", unit, call("ContainsPointInclusive", {PointArg(1001, 500)}), S_OK, "False", unit},
        {"ClipsLineInclusive across", unit, call("ClipsLineInclusive", {PointArg(-500, 500), PointArg(1500, 500)}), S_OK,
         "True", unit},
        {"ClipsLineInclusive along an edge", unit, call("ClipsLineInclusive", {PointArg(-500, 0), PointArg(1500, 0)}), S_OK,
         "True", unit},
        {"ClipsLineInclusive beside", unit, call("ClipsLineInclusive", {PointArg(-500, 1500), PointArg(500, 2500)}), S_OK,
         "False", unit},
        // Arguments that cannot be read change nothing.
        {"Union with a point", r1234, call("Union", {ObjectArg(aPoint.get())}), E_FAIL, "", r1234},
        {"Intersection with Nothing", r1234, call("Intersection", {Variant::adopt(static_cast<com::IDispatch*>(nullptr))}),
         E_FAIL, "", r1234},
        {"ContainsPointInclusive of a rectangle", unit, call("ContainsPointInclusive", {ObjectArg(aRect.get())}), E_FAIL, "",
         unit},
        {"ClipsLineInclusive with one point missing", unit,
         call("ClipsLineInclusive", {PointArg(0, 0), Variant::adopt(static_cast<com::IDispatch*>(nullptr))}), E_FAIL, "",
         unit},
        // The bounds of an array of points.
        {"SetToEnclose", r1234, call("SetToEnclose", {enclosed}), S_OK, "", Rectangle(1000, 2000, 3000, 3000)},
        {"SetToEnclose from a lower bound of 5", null, call("SetToEnclose", {PointArray({clsDPoint(7, 8)}, 5)}), S_OK, "",
         Rectangle(7, 8, 0, 0)},
        {"SetToEnclose of an array without elements", r1234, call("SetToEnclose", {ObjectArray({})}), E_FAIL, "", r1234},
        {"SetToEnclose of an empty array from 1", r1234, call("SetToEnclose", {ObjectArray({}, 1)}), E_FAIL, "", r1234},
        {"SetToEnclose beyond 32767", r1234, call("SetToEnclose", {PointArray({clsDPoint(0, 0)}, 40000)}), E_FAIL, "",
         r1234},
        {"SetToEnclose of numbers", r1234, call("SetToEnclose", {numbers}), E_FAIL, "", r1234},
        {"SetToEnclose of a single point", r1234, call("SetToEnclose", {PointArg(0, 0)}), E_FAIL, "", r1234},
        {"SetToEnclose with an element that is no point", r1234,
         call("SetToEnclose", {ObjectArray({aPoint.get(), aRect.get()})}), E_FAIL, "", r1234},
        {"SetToEnclose with an empty element", r1234, call("SetToEnclose", {ObjectArray({aPoint.get(), nullptr})}),
         E_FAIL, "", r1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new rectangle for each row, so no row depends on what an earlier one left.
        const Late rectangle = LateRect(c.start);
        Variant result;
        // If the call throws, the assignment does not happen and the result stays empty, which is
        // why failing rows expect an empty text.
        EXPECT_EQ(com::failure_of([&] { result = c.call(rectangle); }), c.hr);
        EXPECT_EQ(Shown(result), c.result);
        const Rectangle end = CoreOf(rectangle);
        EXPECT_EQ(end.MinX(), c.end.MinX());
        EXPECT_EQ(end.MinY(), c.end.MinY());
        EXPECT_EQ(end.Width(), c.end.Width());
        EXPECT_EQ(end.Height(), c.end.Height());
    }

    // Early-bound, the VARIANT must hold the array itself, not a reference to one.
    const Late rectangle = LateRect(r1234);
    auto* face = static_cast<IMapRectangle*>(rectangle.object());
    VARIANT byReference;
    byReference.vt = com::VT_BYREF | com::VT_ARRAY | com::VT_DISPATCH;
    // Points at the array that enclosed still owns. This VARIANT only borrows it and must not free
    // it.
    byReference.pparray = &enclosed.parray;
    EXPECT_EQ(face->SetToEnclose(byReference), E_FAIL);
    // Height is the number to watch: r1234 and the bounds of the points agree in origin and width,
    // and differ only in 4000 against 3000.
    EXPECT_EQ(CoreOf(rectangle).Height(), 4000.0);
    EXPECT_EQ(face->SetToEnclose(enclosed), S_OK);
    EXPECT_EQ(CoreOf(rectangle).Height(), 3000.0);
}

// Contrasts with the property reads: Left gives 1e308 back unscaled, but ToString divides it too
// and prints 1e+305.
TEST(MapRectangle, ToStringDividesEveryNumberByTheFactor) {
    const Late rectangle = LateRect(Rectangle(1e308, 0, 2e6, 1));
    // The temporary VARIANT owns the string and lasts until the end of the full expression, so the
    // text is converted before it goes.
    const auto shown = [&] { return com::bstr_to_utf8(rectangle.call("ToString").bstrVal); };
    EXPECT_EQ(shown(), "(1e+305,0)-(2000x0.001)") << "unassigned is divided like any other";
    // The object holds core units, so a new factor changes the text without touching the
    // rectangle: the width of 2e6 printed as 2000 and now prints as 2.
    SetUnitFactor(1e6);
    EXPECT_EQ(shown(), "(1e+302,0)-(2x1e-06)");
    // The factor is shared state, and the table test insists on finding 1000.
    SetUnitFactor(1000.0);
}

// The engine reads only its own rectangles, in the core units they hold, and leaves the
// output alone for anything else.
TEST(MapRectangle, TheReaderTakesOnlyTheEnginesRectangles) {
    // A foreign implementation of the same interface, with working getters. It shows that the
    // reader decides by whose object it is, not by the interfaces it answers to.
    struct Client final : pointstest::RectangleFace {
        HRESULT QueryInterface(REFIID iid, void** out) override {
            *out = nullptr;
            if (iid != com::IID_IUnknown && iid != com::IID_IDispatch && iid != IID_IMapRectangle) return com::E_NOINTERFACE;
            *out = static_cast<IMapRectangle*>(this);
            return S_OK;
        }
        // The object is a local variable, so the counts are fixed and no Release ever tries to
        // delete it.
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
        HRESULT get_Left(double* v) override { return *v = 1, S_OK; }
        HRESULT get_Bottom(double* v) override { return *v = 2, S_OK; }
        HRESULT get_Width(double* v) override { return *v = 3, S_OK; }
        HRESULT get_Height(double* v) override { return *v = 4, S_OK; }
    } client;
    Rectangle out(-1, -1, -1, -1);
    EXPECT_FALSE(MapRectangleToRectangle(&client, &out));
    EXPECT_FALSE(MapRectangleToRectangle(nullptr, &out));
    EXPECT_EQ(out.MinX(), -1.0);
    EXPECT_EQ(out.Height(), -1.0);
    const Late engine = LateRect(Rectangle(1000, 2000, 3000, 4000));
    // The same refusal through a script call: Union fails and the rectangle keeps its width of
    // 3000.
    EXPECT_EQ(com::failure_of([&] { engine.call("Union", {ObjectArg(&client)}); }), E_FAIL);
    EXPECT_EQ(CoreOf(engine).Width(), 3000.0);

    // The faces of the object: dual, error information for its own face, and the class
    // identifier answered with the object itself, uncounted.
    auto* rect = static_cast<IMapRectangle*>(engine.object());
    void* face = nullptr;
    ASSERT_EQ(rect->QueryInterface(com::IID_ISupportErrorInfo, &face), S_OK);
    auto* errors = static_cast<com::ISupportErrorInfo*>(face);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IMapRectangle), S_OK);
    // This query did add a reference, so it is given back before the count is measured.
    errors->Release();
    // An AddRef and Release pair is the way to read the current count, which the interface does
    // not otherwise show.
    rect->AddRef();
    const ULONG before = rect->Release();
    // Do not release the pointer this query returns: it carries no reference, and a Release would
    // take away the one held by the Late.
    ASSERT_EQ(rect->QueryInterface(CLSID_MapRectangle, &face), S_OK);
    EXPECT_NE(face, nullptr);
    rect->AddRef();
    EXPECT_EQ(rect->Release(), before) << "the identity answer takes no reference";
}

TEST(MapRectangle, ALastReleaseParksTheObjectForTheNextOne) {
    IMapRectangle* first = NewMapRectangle(Rectangle(1, 2, 3, 4));
    // Both are held at once, so they are two different objects even if each came from the pool.
    IMapRectangle* second = NewMapRectangle(Rectangle(5, 6, 7, 8));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // A parked object reports 1 where a destroyed one would report 0. The pointers are kept only
    // to compare addresses until the pool hands them out again.
    EXPECT_EQ(first->Release(), 1u) << "parked, as pooled objects report";
    EXPECT_EQ(second->Release(), 1u);
    // Last in, first out, holding the new rectangle.
    IMapRectangle* again = NewMapRectangle(Rectangle(9, 10, 11, 12));
    // The second was released last and so comes back first; the next request then gets the first.
    EXPECT_EQ(again, second);
    IMapRectangle* oldest = NewMapRectangle(Rectangle());
    EXPECT_EQ(oldest, first);
    Rectangle held;
    // Checks that reuse replaces the old numbers: 9 and 12, not the 5 and 8 this object held
    // before.
    ASSERT_TRUE(MapRectangleToRectangle(again, &held));
    EXPECT_EQ(held.MinX(), 9.0);
    EXPECT_EQ(held.Height(), 12.0);
    // One reference for the caller, however it was made.
    again->AddRef();
    // Going back to 1 after an added reference proves that the reused object started with exactly
    // one.
    EXPECT_EQ(again->Release(), 1u);
    again->Release();
    oldest->Release();
}

// A client module creates the class by its program names: the class factory hands out the
// rectangle released last, reset to the null rectangle.
TEST(MapRectangle, AClientModuleCreatesTheRegisteredClassByName) {
    // Registration has to come first, since the module finds the class by name alone.
    ASSERT_EQ(DllRegisterServer(), S_OK);
    platform::sys::NativeLibrary module;
    ASSERT_TRUE(module.open(MAPRECT_CLIENT_MODULE)) << module.error();
    using Drive = int (*)(const char*, char*, int, std::uintptr_t*);
    // The symbol comes back untyped, so this signature must match the module's function exactly.
    // The module stays open for as long as the pointer is used.
    auto drive = reinterpret_cast<Drive>(module.symbol("module_drive_maprect"));
    ASSERT_NE(drive, nullptr) << module.error();
    for (const char* name : {"MapRectangle.MapRectangle", "MapRectangle.MapRectangle.1"}) {
        SCOPED_TRACE(name);
        // The odd size of 5000 makes the reset visible: if the factory handed the object out as it
        // was, the text would start with (5,5)-(5x5).
        IMapRectangle* released = NewMapRectangle(Rectangle(5000, 5000, 5000, 5000));
        ASSERT_NE(released, nullptr);
        // Taken before the Release, while the reference is still held, and through IUnknown,
        // because different interfaces of one object may have different addresses.
        const auto address = reinterpret_cast<std::uintptr_t>(static_cast<IUnknown*>(released));
        released->Release();
        char text[96] = {};
        std::uintptr_t identity = 0;
        EXPECT_EQ(drive(name, text, sizeof text, &identity), 0);
        // Three answers in one text: the rectangle as created, the same one after it is set to 1,
        // 2, 3, 4, and its emptiness at the end.
        EXPECT_STREQ(text, "(0,0)-(0x0)|(1,2)-(3x4)|not empty");
        EXPECT_EQ(identity, address) << "the parked object";
    }
    // The name without a version number must lead to the same class identifier that the engine
    // uses.
    CLSID clsid{};
    ASSERT_EQ(com::CLSIDFromProgID(u"MapRectangle.MapRectangle", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_MapRectangle);
}

}  // namespace oapointrect_test
