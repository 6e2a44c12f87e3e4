#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/automation/OABASE.h"
#include "core/automation/OALINE.h"
#include "platform/com/errorinfo.h"
#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/com/typelib.h"
#include "platform/sys/library.h"

extern "C" platform::com::HRESULT DllRegisterServer();

namespace oaline_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;

// Each test registers the engine in its own home; the lines come from the client module.
class MapLine : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(DllRegisterServer(), S_OK); }
};

// A line made by the client module by program name, late-bound as the script holds it.
Late MadeLine(const char* progid = "MapLine.MapLine") {
    static platform::sys::NativeLibrary module;
    if (!module.isOpen()) {
        EXPECT_TRUE(module.open(LINE_CLIENT_MODULE)) << module.error();
    }
    using Make = int (*)(const char*, com::IDispatch**);
    auto make = reinterpret_cast<Make>(module.symbol("module_new_line"));
    com::IDispatch* made = nullptr;
    EXPECT_NE(make, nullptr);
    if (make) {
        EXPECT_EQ(make(progid, &made), 0) << progid;
    }
    return Late(Ptr<com::IDispatch>::adopt(made));
}

Late LineThrough(double x1, double y1, double x2, double y2) {
    Late line = MadeLine();
    line.call("Set", {Variant(x1), Variant(y1), Variant(x2), Variant(y2)});
    return line;
}

Variant LineArg(const Late& line) {
    line.object()->AddRef();
    return Variant::adopt(line.object());
}
Variant Nothing() { return Variant::adopt(static_cast<com::IDispatch*>(nullptr)); }

clsLine CoreOf(const Late& line) {
    clsLine out(clsDPoint(-1, -1), -1, -1);
    auto face = Ptr<IMapLine>::query(line.object(), IID_IMapLine);
    EXPECT_TRUE(MapLineToLine(face.get(), &out));
    return out;
}

double AngleOf(const Late& line) { return line.get("Angle").dblVal; }

// A client's own line: it answers the face, but it is not this engine's.
struct ForeignLine final : IMapLine {
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid != com::IID_IUnknown && iid != com::IID_IDispatch && iid != IID_IMapLine) return com::E_NOINTERFACE;
        *out = static_cast<IMapLine*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT*) override { return com::E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, com::ITypeInfo**) override { return com::E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return com::E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, com::WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return com::E_NOTIMPL;
    }
    HRESULT Set(double, double, double, double) override { return com::E_NOTIMPL; }
    HRESULT SetPolar(double, double, double) override { return com::E_NOTIMPL; }
    HRESULT Intersection(IMapLine*, IMapPoint**) override { return com::E_NOTIMPL; }
    HRESULT get_Angle(double* v) override { return *v = 0, S_OK; }
};

}  // namespace

TEST_F(MapLine, TheAngleOfALineSetThroughTwoPoints) {
    struct Case {
        double x2, y2, angle;
    };
    for (const Case c : {Case{10, 0, 0}, Case{0, 10, 90}, Case{-10, 0, -180}, Case{0, -10, -90}, Case{10, 10, 45},
                         Case{0, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.x2) + ", " + std::to_string(c.y2));
        EXPECT_EQ(AngleOf(LineThrough(0, 0, c.x2, c.y2)), c.angle);
    }
    // The direction is a unit vector from the scaled first point; none for two equal points.
    const clsLine line = CoreOf(LineThrough(1, 2, 4, 6));
    EXPECT_EQ(line.BaseX(), 1000.0);
    EXPECT_EQ(line.BaseY(), 2000.0);
    EXPECT_DOUBLE_EQ(line.DirectionX(), 0.6);
    EXPECT_DOUBLE_EQ(line.DirectionY(), 0.8);
    const clsLine none = CoreOf(LineThrough(3, 3, 3, 3));
    EXPECT_EQ(none.DirectionX(), 0.0);
    EXPECT_EQ(none.DirectionY(), 0.0);
}

TEST_F(MapLine, APolarLineDropsWholeTurns) {
    const Late turned = MadeLine();
    turned.call("SetPolar", {Variant(0.0), Variant(0.0), Variant(405.0)});
    const Late plain = MadeLine();
    plain.call("SetPolar", {Variant(0.0), Variant(0.0), Variant(45.0)});
    EXPECT_EQ(CoreOf(turned).DirectionX(), CoreOf(plain).DirectionX());
    EXPECT_EQ(CoreOf(turned).DirectionY(), CoreOf(plain).DirectionY());
    EXPECT_NEAR(AngleOf(turned), 45.0, 180.0 / 2147483648.0);
    // The base is scaled, an unassigned ordinate passes as it is.
    plain.call("SetPolar", {Variant(1e308), Variant(2.0), Variant(-90.0)});
    EXPECT_EQ(CoreOf(plain).BaseX(), 1e308);
    EXPECT_EQ(CoreOf(plain).BaseY(), 2000.0);
    EXPECT_EQ(AngleOf(plain), -90.0);
}

// The crossing is the same in interface units whatever the factor.
TEST_F(MapLine, CrossingLinesMeetAtANewPoint) {
    for (const double factor : {1000.0, 1.0, 1e6}) {
        SCOPED_TRACE(factor);
        SetUnitFactor(factor);
        const Late across = LineThrough(0, 0, 10, 0);
        const Late up = LineThrough(5, -5, 5, 5);
        const Variant crossing = across.call("Intersection", {LineArg(up)});
        ASSERT_EQ(crossing.vt, com::VT_DISPATCH);
        ASSERT_NE(crossing.pdispVal, nullptr);
        const Late point(Ptr<com::IDispatch>::retain_raw(crossing.pdispVal));
        EXPECT_NEAR(point.get("X").dblVal, 5.0, 1e-12);
        EXPECT_NEAR(point.get("Y").dblVal, 0.0, 1e-12);
        clsDPoint core;
        ASSERT_TRUE(MapPointToPoint(Ptr<IMapPoint>::query(crossing.pdispVal, IID_IMapPoint).get(), &core));
        EXPECT_EQ(core.z, UNASSIGNED_DOUBLE);
        EXPECT_EQ(core.precision, 3);
    }
    SetUnitFactor(1000.0);
}

// No crossing is Nothing and S_OK; a missing or foreign line is E_FAIL.
TEST_F(MapLine, LinesThatDoNotCrossGiveNothing) {
    const Late across = LineThrough(0, 0, 10, 0);
    struct Case {
        const char* name;
        Late first, second;
    };
    const Case cases[] = {
        {"a new line", MadeLine(), across},
        {"against a new line", across, MadeLine()},
        {"two equal points", LineThrough(2, 2, 2, 2), across},
        {"the same direction", LineThrough(0, 5, 10, 5), across},
        {"the opposite direction", LineThrough(10, 5, 0, 5), across},
        {"the same line", across, across},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Variant result;
        EXPECT_EQ(com::failure_of([&] { result = c.first.call("Intersection", {LineArg(c.second)}); }), S_OK);
        EXPECT_EQ(result.vt, com::VT_DISPATCH);
        EXPECT_EQ(result.pdispVal, nullptr);
    }
    EXPECT_EQ(com::failure_of([&] { across.call("Intersection", {Nothing()}); }), E_FAIL);
    ForeignLine foreign;
    const auto foreignArg = [&] { return Variant::adopt(static_cast<com::IDispatch*>(&foreign)); };
    EXPECT_EQ(com::failure_of([&] { across.call("Intersection", {foreignArg()}); }), E_FAIL);
    IMapPoint* untouched = reinterpret_cast<IMapPoint*>(&foreign);
    auto* face = static_cast<IMapLine*>(across.object());
    EXPECT_EQ(face->Intersection(&foreign, &untouched), E_FAIL);
    EXPECT_EQ(untouched, reinterpret_cast<IMapPoint*>(&foreign)) << "no result written";
}

// The reader takes only this engine's lines and leaves the output alone otherwise.
TEST_F(MapLine, TheReaderTakesOnlyTheEnginesLines) {
    ForeignLine foreign;
    clsLine out(clsDPoint(-1, -1), -1, -1);
    EXPECT_FALSE(MapLineToLine(&foreign, &out));
    EXPECT_FALSE(MapLineToLine(nullptr, &out));
    EXPECT_EQ(out.BaseX(), -1.0);
    EXPECT_EQ(out.DirectionY(), -1.0);
    const Late line = LineThrough(0, 0, 0, 1);
    auto* face = static_cast<IMapLine*>(line.object());
    EXPECT_FALSE(MapLineToLine(face, nullptr));

    // Dual, error information for its face, the class identifier answered uncounted.
    Ptr<com::ISupportErrorInfo> errors = Ptr<com::ISupportErrorInfo>::query(face, com::IID_ISupportErrorInfo);
    ASSERT_TRUE(errors);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IMapLine), S_OK);
    errors = nullptr;
    face->AddRef();
    const ULONG before = face->Release();
    void* self = nullptr;
    ASSERT_EQ(face->QueryInterface(CLSID_MapLine, &self), S_OK);
    EXPECT_NE(self, nullptr);
    face->AddRef();
    EXPECT_EQ(face->Release(), before) << "the identity answer takes no reference";

    // The class in the library, IMapLine its default face.
    const com::CoClassDesc* coclass = com::find_coclass(OrbelCoreTypeLib(), CLSID_MapLine);
    ASSERT_NE(coclass, nullptr);
    EXPECT_STREQ(coclass->name, "MapLine");
    const com::InterfaceDesc* itf = com::default_interface(*coclass, false);
    ASSERT_NE(itf, nullptr);
    EXPECT_EQ(itf->iid, IID_IMapLine);
}

// Both names make the class; creation takes the line parked last and starts it again as the
// zero line.
TEST_F(MapLine, ALastReleaseParksTheLineForTheNextCreation) {
    for (const char* name : {"MapLine.MapLine", "MapLine.MapLine.1"}) {
        SCOPED_TRACE(name);
        Late used = MadeLine(name);
        used.call("SetPolar", {Variant(1.0), Variant(2.0), Variant(30.0)});
        com::IDispatch* parked = used.object();
        parked->AddRef();
        used = Late(Ptr<com::IDispatch>());
        EXPECT_EQ(parked->Release(), 1u) << "parked, as pooled objects report";
        const Late again = MadeLine(name);
        EXPECT_EQ(again.object(), parked);
        const clsLine zero = CoreOf(again);
        EXPECT_EQ(zero.BaseX(), 0.0);
        EXPECT_EQ(zero.BaseY(), 0.0);
        EXPECT_EQ(zero.DirectionX(), 0.0);
        EXPECT_EQ(zero.DirectionY(), 0.0);
        EXPECT_EQ(AngleOf(again), 0.0);
        // One reference for the caller.
        again.object()->AddRef();
        EXPECT_EQ(again.object()->Release(), 1u);
    }
    CLSID clsid{};
    ASSERT_EQ(com::CLSIDFromProgID(u"MapLine.MapLine", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_MapLine);
}

}  // namespace oaline_test
