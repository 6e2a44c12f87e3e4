// MapShapes late-bound, as a script walks a document's shapes: the cursor, the kind tests,
// bounds and anchors as the point and rectangle objects read them, and template shapes
// exploded into features (also into the selection).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OASHAPES.h"
#include "core/automation/tests/collections_testing.h"
#include "core/document/COREDOC.h"
#include "core/objects/POLYLINE.h"
#include "core/document/SELECTN.h"
#include "core/objects/SHAPE.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "orbel/LINE.h"
#include "platform/com/late.h"

namespace oashapestest {
namespace {

namespace com = platform::com;
using com::Late;
using com::Variant;

constexpr HRESULT kInvalidObject = static_cast<HRESULT>(0x80040200u);

Variant T(const char* text) { return Variant::from_utf8(text); }
Variant V(double value) { return Variant(value); }
Variant S(std::int16_t value) { return Variant(value); }
Variant B(bool value) { return Variant(value); }

// The object a member answered, late-bound whether it came as VT_DISPATCH or VT_UNKNOWN.
Late Object(const Variant& v) {
    IUnknown* unknown = v.vt == com::VT_DISPATCH ? v.pdispVal : v.vt == com::VT_UNKNOWN ? v.punkVal : nullptr;
    com::IDispatch* dispatch = nullptr;
    if (unknown) unknown->QueryInterface(com::IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    return Late(com::Ptr<com::IDispatch>::adopt(dispatch));
}

// A current document whose host accepts every question, and a dictionary of one shape of
// each kind: a bitmap, a vector shape and a template with three elements.
class MapShapes : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        const std::int32_t sets[] = {2, 3};
        m_pDoc->GetPropertyMap()->SetSize(2, sets);
        m_pDoc->SetHostQueryHandler([](clsQueryInfo& q) { q.answer1 = true; });

        auto* badge = new clsBitmapShape("Badge");
        badge->SetBounds(Rectangle(1, 2, 30, 40));  // kept in interface units
        dictionary.Add(badge);
        auto* church = new clsVectorShape("Church");
        church->SetBounds(Rectangle(M(0, 0), M(4, 6)));
        church->SetAnchor(M(2, 1));
        dictionary.Add(church);
        fence = new clsTemplateShape("Fence");
        fence->SetAnchorSegment(clsSegment(M(0, 0), M(10, 0)));
        fence->AddElement(NewLine({M(0, 0), M(10, 0)}, false, 1));
        fence->AddElement(NewLine({M(0, 0), M(0, 3)}, false, 2));
        fence->AddElement(NewLine({M(5, 0), M(5, 3)}, false, 3));
        fence->SetBounds(Rectangle(M(0, 0), M(10, 3)));
        dictionary.Add(fence);
        shapes = Late(com::Ptr<com::IDispatch>::adopt(NewMapShapes(&dictionary)));
        ASSERT_TRUE(shapes);
    }
    void TearDown() override {
        shapes = Late();
        m_pDoc->SetHostQueryHandler(nullptr);
        DocumentTest::TearDown();
    }

    std::string Next() const { return com::bstr_to_utf8(shapes.call("Next").bstrVal); }
    // A core point as a point object reads it.
    static std::pair<double, double> Read(const clsDPoint& p) {
        return {ToInterfaceUnits(p.x), ToInterfaceUnits(p.y)};
    }
    static std::pair<double, double> Read(const Late& point) {
        return {point.get("X").dblVal, point.get("Y").dblVal};
    }

    // Every vertex of the lines, sorted: placements compare whatever order they come in.
    static std::vector<std::pair<double, double>> AllPoints(const std::vector<clsDrawnObject*>& objects) {
        std::vector<std::pair<double, double>> out;
        for (clsDrawnObject* object : objects)
            for (const clsDPoint& p : PointsOf(static_cast<clsPolyline*>(object))) out.emplace_back(p.x, p.y);
        std::sort(out.begin(), out.end());
        return out;
    }

    clsShapeDictionary dictionary;
    clsTemplateShape* fence = nullptr;
    Late shapes;
};

TEST_F(MapShapes, TheCursorWalksTheNamesAndStaysPastTheEndUntilReset) {
    EXPECT_EQ(shapes.get("Count").lVal, 3);
    EXPECT_EQ(Next(), "Badge");
    EXPECT_EQ(Next(), "Church");
    EXPECT_EQ(Next(), "Fence");
    EXPECT_EQ(Next(), "Invalid shape");
    // A shape added at the end is not reached without a Reset.
    dictionary.Add(new clsVectorShape("Gate"));
    EXPECT_EQ(Next(), "Invalid shape");
    shapes.call("Reset");
    EXPECT_EQ(Next(), "Badge");

    clsShapeDictionary empty;
    const Late none(com::Ptr<com::IDispatch>::adopt(NewMapShapes(&empty)));
    EXPECT_EQ(none.get("Count").lVal, 0);
    EXPECT_EQ(com::bstr_to_utf8(none.call("Next").bstrVal), "Invalid shape");
}

TEST_F(MapShapes, KindTests) {
    const struct {
        const char* name;
        bool bitmap, outline, isTemplate, included;
    } cases[] = {
        {"Badge", true, false, false, true},
        {"Church", false, true, false, true},
        {"Fence", false, true, true, true},  // a template is a vector shape too
        {"Missing", false, false, false, false},
        {"", false, false, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const Variant name = T(k.name);
        EXPECT_EQ(shapes.call("IsBitmap", {name}).boolVal, ToVariantBool(k.bitmap));
        EXPECT_EQ(shapes.call("IsOutline", {name}).boolVal, ToVariantBool(k.outline));
        EXPECT_EQ(shapes.call("IsTemplate", {name}).boolVal, ToVariantBool(k.isTemplate));
        EXPECT_EQ(shapes.call("IncludesShape", {name}).boolVal, ToVariantBool(k.included));
    }
}

TEST_F(MapShapes, BoundsOfABitmapReadUnchangedAndOfAVectorShapeInInterfaceUnits) {
    const double f = GetUnitFactor();
    const struct {
        const char* name;
        double left, bottom, width, height;
    } cases[] = {
        {"Badge", 1, 2, 30, 40},
        {"Church", 0, 0, 4e6 / f, 6e6 / f},
        {"Missing", 0, 0, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const Late bounds = Object(shapes.call("ShapeBounds", {T(k.name)}));
        ASSERT_TRUE(bounds);
        EXPECT_DOUBLE_EQ(bounds.get("Left").dblVal, k.left);
        EXPECT_DOUBLE_EQ(bounds.get("Bottom").dblVal, k.bottom);
        EXPECT_DOUBLE_EQ(bounds.get("Width").dblVal, k.width);
        EXPECT_DOUBLE_EQ(bounds.get("Height").dblVal, k.height);
    }
}

TEST_F(MapShapes, AnchorsOfTemplatesAreTheirLineEndsAndOfOtherShapesTheirPoint) {
    auto* gate = new clsTemplateShape("Gate");  // no anchor line: the middle of its bounds
    gate->SetBounds(Rectangle(M(0, 0), M(8, 2)));
    dictionary.Add(gate);
    const struct {
        const char* name;
        std::int16_t end;
        clsDPoint expected;
    } cases[] = {
        {"Fence", 1, M(0, 0)},  {"Fence", 0, M(10, 0)}, {"Fence", -1, M(0, 0)}, {"Gate", 1, M(0, 1)},
        {"Gate", 0, M(8, 1)},   {"Church", 1, M(2, 1)}, {"Church", 0, M(2, 1)}, {"Missing", 1, clsDPoint(0, 0)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.name) + " " + std::to_string(k.end));
        const Late anchor = Object(shapes.call("ShapeAnchor", {T(k.name), S(k.end)}));
        ASSERT_TRUE(anchor);
        EXPECT_EQ(Read(anchor), Read(k.expected));
    }
}

TEST_F(MapShapes, ExplodeShapePlacesATemplatesElementsAndNothingElse) {
    const double f = GetUnitFactor();
    const std::int32_t before = m_pDoc->GetFeatureCount();
    // Only a template places anything.
    for (const char* name : {"Church", "Badge", "Missing"})
        shapes.call("ExplodeShape", {T(name), V(0), V(0), V(20e6 / f), V(0), B(false)});
    EXPECT_EQ(m_pDoc->GetFeatureCount(), before);

    // Interface units in: the 10 m anchor line onto 20 m from (100 m, 100 m) eastwards.
    shapes.call("ExplodeShape", {T("Fence"), V(100e6 / f), V(100e6 / f), V(120e6 / f), V(100e6 / f), B(false)});
    EXPECT_EQ(m_pDoc->GetFeatureCount(), before + 3);
    const std::unique_ptr<clsList> fitted(fence->FitToSegment(clsSegment(M(100, 100), M(120, 100)), false));
    ASSERT_NE(fitted, nullptr);
    EXPECT_EQ(AllPoints(ObjectsOf(&m_pDoc->GetNewFeatures())), AllPoints(ObjectsOf(fitted.get())));
    for (clsDrawnObject* object : ObjectsOf(fitted.get())) delete object;
}

TEST_F(MapShapes, ExplodeShapeToSelectionSelectsThePlacedFeaturesAndRestoresTheMode) {
    clsDrawnObject* old = Held(NewLine({M(50, 50), M(60, 50)}));
    m_pDoc->SelectFeature(old);
    m_pDoc->SetNewSelectMode(0);
    const double f = GetUnitFactor();
    shapes.call("ExplodeShapeToSelection",
                {T("Fence"), V(100e6 / f), V(100e6 / f), V(120e6 / f), V(100e6 / f), B(true)});
    EXPECT_EQ(m_pDoc->GetNewSelectMode(), 0);
    clsSelection* selection = m_pDoc->GetActiveSelection();
    ASSERT_NE(selection, nullptr);
    EXPECT_FALSE(selection->Contains(old));
    const std::vector<clsDrawnObject*> placed = ObjectsOf(&m_pDoc->GetNewFeatures());
    ASSERT_EQ(placed.size(), 3u);
    for (clsDrawnObject* object : placed) EXPECT_TRUE(selection->Contains(object));

    // A name that places nothing leaves the selection and the mode alone.
    m_pDoc->SetNewSelectMode(1);
    shapes.call("ExplodeShapeToSelection", {T("Church"), V(0), V(0), V(1), V(0), B(false)});
    EXPECT_EQ(m_pDoc->GetNewSelectMode(), 1);
    EXPECT_TRUE(selection->Contains(placed[0]));
}

TEST(MapShapesGone, EveryMemberOfAnObjectWhoseDictionaryWentIsInvalid) {
    auto dictionary = std::make_unique<clsShapeDictionary>();
    dictionary->Add(new clsVectorShape("Church"));
    clsShapeDictionary* live = dictionary.get();
    const Late shapes(com::Ptr<com::IDispatch>::adopt(NewMapShapesOf([&live] { return live; })));
    EXPECT_EQ(shapes.get("Count").lVal, 1);
    dictionary.reset();
    live = nullptr;
    const Variant name = T("Church");
    const struct {
        const char* member;
        std::vector<Variant> args;
    } cases[] = {
        {"Next", {}},
        {"Reset", {}},
        {"IsBitmap", {name}},
        {"IsOutline", {name}},
        {"IsTemplate", {name}},
        {"IncludesShape", {name}},
        {"ShapeBounds", {name}},
        {"ShapeAnchor", {name, S(1)}},
        {"ExplodeShape", {name, V(0), V(0), V(1), V(0), B(false)}},
        {"ExplodeShapeToSelection", {name, V(0), V(0), V(1), V(0), B(false)}},
    };
    EXPECT_EQ(com::failure_of([&] { shapes.get("Count"); }), kInvalidObject);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.member);
        EXPECT_EQ(com::failure_of([&] { shapes.call(k.member, k.args); }), kInvalidObject);
    }
}

// ---- Kept past the document ----

// The shape dictionary of the hosted control's document, kept while the document lives, loses
// a line and goes: every member on a collection of its own; "Invalid object" once it is gone.
class KeptShapes : public collectionstest::KeptObjectsTest {};

TEST_P(KeptShapes, TheDocumentsShapes) {
    TryEveryMember(IID_IMapShapes, [&] { return document.get("ShapeDictionary", {Variant(std::int32_t{2})}); }, {});
}

INSTANTIATE_TEST_SUITE_P(States, KeptShapes, ::testing::ValuesIn(collectionstest::kKeptStates),
                         collectionstest::KeptStateName);

}  // namespace
}  // namespace oashapestest
