// The polyline's and the raster's own faces, driven by name as scripts drive them, and the
// polyline's import face as a module calls it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPOLY.h"
#include "core/automation/OAWRAP.h"
#include "core/automation/tests/kind_face_testing.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/exchange/MODMAN.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/objects_testing.h"
#include "core/storage/RASTER.h"
#include "core/view/DIB.h"
#include "core/view/MAPOBJ.h"
#include "core/view/tests/image_module.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"
#include "platform/testing/testing.h"

namespace oapoly_test {
namespace {

namespace com = platform::com;
using com::failure_of;
using com::Late;
using com::Ptr;
using com::Variant;

template <class I>
Ptr<I> Face(clsDrawnObject* object, REFIID iid) {
    return kindtest::Ask<I>(*object, iid);
}
using kindtest::Script;

Variant Object(IUnknown* object) {
    Variant v;
    v.vt = com::VT_UNKNOWN;
    v.punkVal = object;
    if (object) object->AddRef();
    return v;
}

// A quarter turn to the left.
const std::vector<clsDPoint> kLeftTurn = {M(0, 0), M(10, 0), M(10, 10)};

using PolylineFaceTest = DocumentTest;

// A raster of one 8 by 4 tile of the given depth, asking the cache for its tiles.
struct OneTileRaster {
    explicit OneTileRaster(std::int32_t bits) {
        raster.SetImageSize(8, 4);
        raster.SetTileSize(8, 4);
        raster.AddHandler(&cache, &AnswerCache);
        auto* tile = new clsRasterTile(8, 4, 0, 0, 1, raster.GetRasterNumber(), 0);
        std::vector<std::uint8_t> pixels(clsDIB::RowBytes(8, bits) * 4, 0x11);
        EXPECT_EQ(tile->Create(8, 4, bits, nullptr, pixels.data()), 0);
        raster.AddTile(tile);
    }
    static void AnswerCache(std::int32_t code, void* parameter, void*, void* context, bool*) {
        if (code == NOTIFY_RASTER_GET_TILE_CACHE)
            *static_cast<clsRasterTileCache**>(parameter) = static_cast<clsRasterTileCache*>(context);
    }
    static inline const clsDPoint kCorners[4] = {P(0, 0), P(8, 0), P(8, 4), P(0, 4)};
    clsRasterTileCache cache{nullptr};
    clsRaster raster{1, 4, kCorners, "source.bmp"};
};

}  // namespace

// ---- Type library and identity ----

TEST(PolylineFaceTables, BeginWithIMapObjectAndAgreeWithTheirDescriptions) {
    struct Case {
        const IID* iid;
        std::size_t own;
        const char* last;
    };
    const Case cases[] = {{&IID_IMapPolyline, 8, "Area"}, {&IID_IMapRaster, 1, "Export"}};
    const auto shared = MapObjectFuncDescs();
    for (const Case& c : cases) {
        const com::InterfaceDesc* itf = kindtest::RegisteredKindFace(*c.iid);
        ASSERT_NE(itf, nullptr);
        SCOPED_TRACE(itf->name);
        ASSERT_EQ(itf->members.size(), shared.size() + c.own);
        EXPECT_STREQ(itf->members.back().name, c.last);
    }
    const com::CoClassDesc* polyline = com::find_coclass(OrbelCoreTypeLib(), CLSID_MapPolyline);
    ASSERT_NE(polyline, nullptr);
    EXPECT_EQ(com::default_interface(*polyline, false)->iid, IID_IMapPolyline);
    const com::CoClassDesc* object = com::find_coclass(OrbelCoreTypeLib(), CLSID_MapObject);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->help, "Every object in the geographic database is a MapObject.");
}

TEST_F(PolylineFaceTest, EachKindFaceAnswersItsInterfaceAndIMapObjectAtOnePointer) {
    clsPolyline* line = Held(NewLine(kFive));
    OneTileRaster tiled(8);
    struct Case {
        const char* what;
        clsDrawnObject* object;
        const IID* own;
    };
    const Case cases[] = {{"polyline", line, &IID_IMapPolyline}, {"raster", &tiled.raster, &IID_IMapRaster}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto own = Face<IUnknown>(c.object, *c.own);
        EXPECT_EQ(Face<IUnknown>(c.object, IID_IMapObject), own);
        EXPECT_EQ(Face<IUnknown>(c.object, *c.own), own);
        // IDispatch of the wrapper stays the feature face; the kind face answers its own.
        EXPECT_NE(Face<IUnknown>(c.object, com::IID_IDispatch), own);
        EXPECT_EQ(Ptr<IUnknown>::query(own.get(), IID_IUnknown), Face<IUnknown>(c.object, IID_IUnknown));
    }
    // The polyline's render and transfer faces are further pointers, each kept.
    auto polyline = Face<IUnknown>(line, IID_IMapPolyline);
    auto render = Face<IUnknown>(line, IID_IMapRenderObject);
    auto transfer = Face<IUnknown>(line, IID_IMapTransferPolyline);
    EXPECT_NE(render, polyline);
    EXPECT_NE(transfer, polyline);
    EXPECT_NE(transfer, render);
    EXPECT_EQ(Face<IUnknown>(line, IID_IMapTransferPolyline), transfer);
    // A raster has no transfer face; neither has anything but a polyline a polyline face.
    void* out = nullptr;
    EXPECT_EQ(tiled.raster.GetInterface(IID_IMapTransferPolyline, &out), E_NOINTERFACE);
    EXPECT_EQ(tiled.raster.GetInterface(IID_IMapPolyline, &out), E_NOINTERFACE);
    EXPECT_EQ(line->GetInterface(IID_IMapRaster, &out), E_NOINTERFACE);
}

TEST_F(PolylineFaceTest, GetTypeNamesThePolylineAndNoClassForARaster) {
    clsPolyline* line = Held(NewLine(kFive));
    OneTileRaster tiled(8);
    GUID type{1, 2, 3, {4}};
    EXPECT_EQ(Face<IMapPolyline>(line, IID_IMapPolyline)->GetType(&type), S_OK);
    EXPECT_EQ(type, CLSID_MapPolyline);
    EXPECT_EQ(Face<IMapRaster>(&tiled.raster, IID_IMapRaster)->GetType(&type), E_FAIL);
    EXPECT_EQ(type, GUID{});
    // Late-bound through the kind's own interface, as the shared members' entries give it.
    Late face = Script(Face<IMapPolyline>(line, IID_IMapPolyline));
    EXPECT_EQ(face.get("ID").lVal, line->GetID());
    Variant data1(std::int32_t{0});
    Variant byRef;
    byRef.vt = com::VT_BYREF | com::VT_I4;
    byRef.plVal = &data1.lVal;
    face.call("GetType", {byRef});
    EXPECT_EQ(static_cast<std::uint32_t>(data1.lVal), CLSID_MapPolyline.Data1);
}

// ---- IMapPolyline's members ----

TEST_F(PolylineFaceTest, PointsAreBoundToTheirIndexAndWrittenThroughTheObject) {
    clsPolyline* line = Held(NewLine(kFive));
    Late face = Script(Face<IMapPolyline>(line, IID_IMapPolyline));
    EXPECT_EQ(face.get("PointCount").lVal, 5);

    // Bound to the index, not to a copy: a later change of the line shows through it.
    const Variant got = face.get("Points", {Variant(std::int32_t{2})});
    auto point = Ptr<IMapPoint>::query(got.punkVal, IID_IMapPoint);
    ASSERT_TRUE(point);
    Late third(static_cast<IDispatch*>(point.get()));
    line->SetPoint(2, M(21, 1));
    EXPECT_DOUBLE_EQ(third.get("X").dblVal, Vertex(line, 2).x / GetUnitFactor());
    // Any index makes a point; one past the end reads nothing.
    EXPECT_EQ(failure_of([&] { face.get("Points", {Variant(std::int32_t{99})}); }), S_OK);

    Ptr<IMapPoint> moved = Ptr<IMapPoint>::adopt(NewMapPoint(M(5, 5)));
    const Variant second[] = {Variant(std::int32_t{1})};
    face.put("Points", Object(moved.get()), second);
    EXPECT_EQ(Vertex(line, 1), M(5, 5));

    // No point in the argument: E_FAIL and the line as it was.
    const auto before = PointsOf(line);
    EXPECT_EQ(failure_of([&] { face.put("Points", Object(line->GetWrapper()), second); }), E_FAIL);
    EXPECT_EQ(failure_of([&] { face.put("Points", Object(nullptr), second); }), E_FAIL);
    EXPECT_TRUE(Same(PointsOf(line), before));
}

TEST_F(PolylineFaceTest, SetPointFailsWhateverItIsGiven) {
    clsPolyline* line = Held(NewLine(kFive));
    Late face = Script(Face<IMapPolyline>(line, IID_IMapPolyline));
    const auto before = PointsOf(line);
    EXPECT_EQ(failure_of([&] { face.call("SetPoint", {Variant(1.0), Variant(2.0)}); }), E_FAIL);
    EXPECT_EQ(failure_of([&] { face.call("SetPoint", {Variant(1.0), Variant(2.0), Variant(3.0)}); }), E_FAIL);
    EXPECT_TRUE(Same(PointsOf(line), before));
}

TEST_F(PolylineFaceTest, TurningAngleIsInWholeTurnsLeftPositive) {
    struct Case {
        const char* what;
        std::vector<clsDPoint> points;
        double turns;
    };
    const Case cases[] = {
        {"straight", {M(0, 0), M(10, 0)}, 0.0},
        {"left", kLeftTurn, 0.25},
        {"right", {M(0, 0), M(10, 0), M(10, -10)}, -0.25},
        {"left then right", kFive, 0.0},  // the zigzag turns left, then right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsPolyline* line = Held(NewLine(c.points));
        EXPECT_DOUBLE_EQ(Script(Face<IMapPolyline>(line, IID_IMapPolyline)).get("TurningAngle").dblVal, c.turns);
    }
}

TEST_F(PolylineFaceTest, ClosedTakesEffectAtOnceWithoutAnUndoStep) {
    clsPolyline* line = Held(NewLine(kSquare));
    Late face = Script(Face<IMapPolyline>(line, IID_IMapPolyline));
    const std::int32_t steps = m_pDoc->GetUndoManager().GetCount();
    EXPECT_EQ(face.get("Closed").boolVal, com::VARIANT_FALSE);
    EXPECT_EQ(Face<IMapPolyline>(line, IID_IMapPolyline)->put_Closed(7), S_OK);  // any non-zero value is true
    EXPECT_TRUE(line->IsClosed());
    EXPECT_EQ(face.get("Closed").boolVal, com::VARIANT_TRUE);
    EXPECT_EQ(m_pDoc->GetUndoManager().GetCount(), steps);
    // Closed, the ten-metre square encloses its area in core units squared, not converted.
    EXPECT_DOUBLE_EQ(face.call("Area").dblVal, 1e14);
    face.put("Closed", Variant(false));
    EXPECT_FALSE(line->IsClosed());
    EXPECT_EQ(face.call("Area").dblVal, 0.0);
}

// ---- IMapRaster.Export ----

TEST(RasterFace, ExportAnswersAllOnesWhenTheImageIsNotWritten) {
    image_test::LoadedModule module;
    ASSERT_TRUE(module.Open(IMAGE_TEST_MODULE)) << module.error();
    GetModuleManager()->AddModule("Image", 1, "TESTIMAGE", 0, "TESTIMAGE", image_test::CLSID_TestImage);
    const std::string file = (platform::testing::testHome() / "out.bmp").string();
    struct Case {
        std::int32_t bits;
        HRESULT moduleAnswer;
        HRESULT answer;
    };
    const Case cases[] = {
        {8, S_OK, S_OK},
        {24, S_OK, S_OK},
        {4, S_OK, RASTER_EXPORT_FAILED},  // a depth the export does not write
        {8, E_FAIL, RASTER_EXPORT_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        OneTileRaster tiled(c.bits);
        module.log().exportAnswer = c.moduleAnswer;
        const std::int32_t before = module.log().exports;
        Late face = Script(Face<IMapRaster>(&tiled.raster, IID_IMapRaster));
        EXPECT_EQ(failure_of([&] { face.call("Export", {Variant::from_utf8(file)}); }), c.answer);
        EXPECT_EQ(module.log().exports - before, c.bits == 4 ? 0 : 1);
        if (c.answer == S_OK) {
            EXPECT_EQ(module.log().exportRaster, &tiled.raster);
        }
    }
    GetModuleManager()->RemoveAll();
}

// ---- IMapTransferPolyline ----

TEST_F(PolylineFaceTest, AppendPointsFillsOnlyAnEmptyPolylineAndReadsNoBadBuffer) {
    const clsDPoint records[] = {M(1, 1), M(2, 1), M(2, 2)};
    clsDPoint badPrecision[] = {M(1, 1), M(2, 1)};
    badPrecision[1].precision = PRECISION_COUNT;
    struct Case {
        const char* what;
        std::vector<clsDPoint> start;  // the polyline's points before
        const clsDPoint* buffer;
        std::int32_t at;
        std::int32_t count;
        HRESULT answer;
        std::int32_t after;  // points after
    };
    const Case cases[] = {
        {"an empty polyline filled", {}, records, 0, 3, S_OK, 3},
        {"part of the buffer", {}, records, 0, 2, S_OK, 2},
        {"a count of 0", {}, records, 0, 0, S_OK, 0},
        {"no buffer and no count", {}, nullptr, 0, 0, S_OK, 0},
        {"no buffer for a count", {}, nullptr, 0, 3, E_INVALIDARG, 0},
        {"a negative count", {}, records, 0, -1, E_INVALIDARG, 0},
        {"a record of no known precision", {}, badPrecision, 0, 2, E_INVALIDARG, 0},
        {"a start past 0", {}, records, 1, 2, com::E_NOTIMPL, 0},
        {"a polyline that has points", kFive, records, 0, 3, com::E_NOTIMPL, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto line = Line(c.start);
        auto face = Face<IMapTransferPolyline>(line.get(), IID_IMapTransferPolyline);
        EXPECT_EQ(face->AppendPoints(c.buffer, c.at, c.count), c.answer);
        EXPECT_EQ(line->GetCount(), c.after);
        if (c.answer == S_OK && c.after > 0) {
            EXPECT_TRUE(Same(PointsOf(*line), std::vector<clsDPoint>(records, records + c.after)));
        }
    }
}

TEST_F(PolylineFaceTest, TheOtherTransferMembersAreNotImplemented) {
    auto line = Line({});
    auto face = Face<IMapTransferPolyline>(line.get(), IID_IMapTransferPolyline);
    for (HRESULT hr : {face->Reserved1(), face->Reserved2(), face->Reserved4(), face->Reserved5(), face->Reserved6()})
        EXPECT_EQ(hr, com::E_NOTIMPL);
    EXPECT_EQ(line->GetCount(), 0);
}

TEST_F(PolylineFaceTest, ANewPolylineAnswersItsFacesAfterAWrapperFollowedAMutation) {
    // An arc's wrapper follows its object into a polyline, as a mutation hands it over.
    auto arc = std::make_unique<clsCircularArc>();
    auto mutated = Line(kFive);
    auto held = Face<IUnknown>(arc.get(), IID_IUnknown);
    clsObjectReplacement replacement{arc.get(), mutated.get()};
    arc->Notify(NOTIFY_WRAPPER_REATTACH, &replacement);
    ASSERT_EQ(DrawnObjectBehind(held.get()), mutated.get());
    held.reset();
    // Its last release must not leave an arc's wrapper for the next polyline.
    for (int i = 0; i < 2; ++i) {
        auto next = Line({});
        void* out = nullptr;
        ASSERT_EQ(next->GetInterface(IID_IMapTransferPolyline, &out), S_OK);
        auto transfer = Ptr<IMapTransferPolyline>::adopt(static_cast<IMapTransferPolyline*>(out));
        const clsDPoint records[] = {M(1, 1), M(2, 1)};
        EXPECT_EQ(transfer->AppendPoints(records, 0, 2), S_OK);
        EXPECT_EQ(next->GetCount(), 2);
    }
}

// ---- Detached ----

TEST_F(PolylineFaceTest, DetachedFacesFailEveryMember) {
    clsPolyline* line = Held(NewLine(kFive));
    OneTileRaster tiled(8);
    Late polyline = Script(Face<IMapPolyline>(line, IID_IMapPolyline));
    Late raster = Script(Face<IMapRaster>(&tiled.raster, IID_IMapRaster));
    auto early = Face<IMapPolyline>(line, IID_IMapPolyline);
    auto transfer = Face<IMapTransferPolyline>(line, IID_IMapTransferPolyline);
    Ptr<IMapPoint> point = Ptr<IMapPoint>::adopt(NewMapPoint(M(5, 5)));
    line->NotifyRemoved();
    tiled.raster.NotifyRemoved();

    const Variant one(std::int32_t{1});
    const Variant index[] = {one};
    const std::function<void()> calls[] = {
        // A few of IMapObject's, which the shared members answer.
        [&] { polyline.get("ID"); },
        [&] { polyline.call("MoveTo", {Variant(1.0), Variant(2.0)}); },
        [&] { raster.get("Bounds"); },
        // Every one of the faces' own.
        [&] { polyline.get("PointCount"); },
        [&] { polyline.get("Points", {one}); },
        [&] { polyline.put("Points", Object(point.get()), index); },
        [&] { polyline.get("TurningAngle"); },
        [&] { polyline.call("SetPoint", {Variant(1.0), Variant(2.0)}); },
        [&] { polyline.get("Closed"); },
        [&] { polyline.put("Closed", Variant(true)); },
        [&] { polyline.call("Area"); },
        [&] { raster.call("Export", {Variant::from_utf8("never.bmp")}); },
    };
    for (std::size_t i = 0; i < std::size(calls); ++i) EXPECT_EQ(failure_of(calls[i]), E_FAIL) << "call " << i;
    GUID type{};
    EXPECT_EQ(early->GetType(&type), E_FAIL);
    const clsDPoint records[] = {M(1, 1), M(2, 1)};
    EXPECT_EQ(transfer->AppendPoints(records, 0, 2), E_FAIL);
    EXPECT_EQ(line->GetCount(), 5);
}

}  // namespace oapoly_test
