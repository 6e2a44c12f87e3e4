// The MapDocument members of the active selection, called by name as a script calls them:
// the step each edit leaves, what is selected, modes, handles, the modification object, the
// measured area and the symbol made from the selection; and the MapSelection object.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OASEL.h"
#include "core/automation/OAWRAP.h"
#include "core/automation/tests/tap_members_testing.h"
#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/tests/symbol_files.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SHAPE.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "platform/com/late.h"
#include "platform/testing/testing.h"

namespace oadocselect_test {
namespace {

namespace com = platform::com;
using tapmembers::TapOn;
using tapmembers::UndoTextOf;
using tapmembers::XY;

using Points = std::vector<XY>;

// A line in interface units.
clsDrawnObject* Line(const Points& points, bool closed = false) {
    // Points are scaled by the factor in force at the moment of the call, so with a factor of 1000
    // the point (100, 0) becomes (100000, 0). A test that changes the factor has to do so before
    // it builds its lines.
    std::vector<clsDPoint> core;
    for (const XY& p : points) core.emplace_back(p.x * GetUnitFactor(), p.y * GetUnitFactor());
    return NewLine(core, closed);
}

// The three shapes differ in what an edit can do with them. This one is a bare segment, enough
// wherever only position or count matters.
const Points kEdge = {{0, 0}, {100, 0}};
// Nearly a square: two corners are off by 1 or 2 units, so squaring and the rectilinear
// conversions have something to straighten.
const Points kRough = {{0, 0}, {200, 2}, {201, 100}, {0, 100}};
// The middle vertex gives flipping, filtering, closing and the conversion to arcs a shape that a
// two-point line would not have.
const Points kBend = {{0, 0}, {50, 40}, {100, 0}};

// What the document tells: the operations begun and the regions and phases it asks views to
// redraw.
struct Heard {
    // The object passes itself as the context, which is how the static handler finds its way back.
    // The destructor has to unregister it with the same pointer, or the document would go on
    // calling a recorder that no longer exists.
    explicit Heard(clsCoreDoc& doc) : m_Doc(doc) { doc.AddHandler(this, &Heard::On); }
    ~Heard() { m_Doc.RemoveHandler(this); }
    static void On(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<Heard*>(context);
        // What the parameter points to depends on the code: a 32-bit operation number here, a
        // selection phase below. The code must therefore be tested before the cast. Codes not
        // named here are ignored.
        if (code == NOTIFY_OPERATION_BEGUN) self->operations.push_back(*static_cast<std::int32_t*>(parameter));
        // Both kinds of redraw go into one list by code, so a test can check how many requests
        // came and also which kind they were.
        if (code == NOTIFY_REDRAW || code == NOTIFY_SELECTION_HANDLES) self->redraws.push_back(code);
        // The phase is copied, so a test can still read it after the notifying call has returned.
        if (code == NOTIFY_SELECTION_PHASE) self->phases.push_back(*static_cast<clsSelectionPhase*>(parameter));
    }
    void Clear() {
        operations.clear();
        redraws.clear();
        phases.clear();
    }
    clsCoreDoc& m_Doc;
    std::vector<std::int32_t> operations;
    std::vector<std::int32_t> redraws;
    std::vector<clsSelectionPhase> phases;
};

// A document of features, all selected, with its face late-bound.
class Selection : public tapmembers::TapMembers {
protected:
    void SetUp() override {
        // The late-bound wrapper is made from the base fixture's face, so the base set-up has to
        // run first.
        TapMembers::SetUp();
        late = com::Late(static_cast<com::IDispatch*>(face.get()));
    }
    // Each feature held by the document and selected.
    std::vector<clsDrawnObject*> Lay(const std::vector<clsDrawnObject*>& features) {
        // Features are added and selected in the order given. Nothing is deselected first, so a
        // test that calls this more than once clears the selection itself, or the earlier features
        // would take part in the next edit.
        for (clsDrawnObject* f : features) {
            // EXPECT is used because the function returns a value, and gtest's ASSERT macros only
            // work in functions returning void.
            EXPECT_EQ(AddToDoc(doc, world, f), 0);
            doc.SelectFeature(f);
        }
        // Both resets come after the set-up edits. The undo text and the notifications a test
        // reads next then belong to the member it calls, not to the adding and selecting done
        // here.
        doc.GetUndoManager().ClearTransactions();
        heard.Clear();
        return features;
    }
    std::int32_t Size() { return late.get("SelectionSize").lVal; }

    // Built from the inherited document and destroyed before the base fixture's members, so its
    // handler is removed while the document still exists.
    Heard heard{doc};
    com::Late late;
};

TEST_F(Selection, EachEditLeavesItsStepAndAnswersTheCore) {
    struct Case {
        const char* member;
        std::vector<com::Variant> args;
        std::function<std::vector<clsDrawnObject*>()> features;
        const char* undo;
        std::int32_t operation;
        std::int32_t result = 0;  // for the members with one
    };
    // Returns a factory, not finished objects: the lines are made only when the loop reaches the
    // row. The capture is by value because the parameters are gone by then. For example,
    // lines({kEdge, kBend}) makes two new open lines on each call.
    const auto lines = [](std::vector<Points> each, bool closed = false) {
        return [=] {
            std::vector<clsDrawnObject*> out;
            for (const Points& p : each) out.push_back(Line(p, closed));
            return out;
        };
    };
    const auto polygon = [] {
        // The polygon gives up its owning pointer here because the list holds raw pointers, which
        // the fixture then adds to the document.
        return std::vector<clsDrawnObject*>{Polygon({Square(0, 0, 100, GetUnitFactor())}).release()};
    };
    // Arguments keep their types as a script would pass them: two booleans and two doubles. A move
    // by (ten, none) is 10 units along x and 0 along y.
    const com::Variant yes(true), no(false), none(0.0), ten(10.0);
    // Circles are made by the current document.
    const tapmembers::CurrentScope current(&doc);
    // Undo texts are compared letter by letter, including the lower-case "to" in "Convert to
    // Polygons" and the full stop after "Rects.". Move and copy choose singular or plural by
    // count, so they have a row for one line and a row for two. Close and flip say "Features" even
    // for a single line.
    const Case cases[] = {
        {"SelectionMove", {ten, none}, lines({kEdge}), "Move Feature", OPERATION_MOVE_SELECTION},
        {"SelectionMove", {ten, none}, lines({kEdge, kBend}), "Move Features", OPERATION_MOVE_SELECTION},
        {"SelectionCopy", {ten, none}, lines({kEdge}), "Copy Feature", OPERATION_COPY_SELECTION},
        {"SelectionCopy", {ten, none}, lines({kEdge, kBend}), "Copy Features", OPERATION_COPY_SELECTION},
        {"SelectionDelete", {}, lines({kEdge, kBend}), "Delete Features", OPERATION_DELETE_FEATURES},
        {"SelectionDeleteFromArea", {com::Variant(world.GetDefaultArea())}, lines({kEdge}), "Delete Features",
         OPERATION_DELETE_FEATURES},
        {"SelectionOpen", {}, lines({kRough}, true), "Open Features", OPERATION_OPEN_SELECTION},
        {"SelectionClose", {}, lines({kBend}), "Close Features", OPERATION_CLOSE_SELECTION},
        {"SelectionFlip", {yes}, lines({kBend}), "V. Flip Features", OPERATION_FLIP_SELECTION},
        {"SelectionFlip", {no}, lines({kBend}), "H. Flip Features", OPERATION_FLIP_SELECTION},
        {"SelectionReflect", {none, none, ten, ten}, lines({kBend}), "Reflect Features",
         OPERATION_REFLECT_SELECTION},
        {"SelectionFilterVertices", {}, lines({kBend}), "Filter Features", OPERATION_FILTER_SELECTION},
        {"SelectionSquare", {}, lines({kRough}, true), "Square Feature", OPERATION_SQUARE_SELECTION, DOC_DONE},
        {"SelectionToRectilinears", {yes}, lines({kRough}, true), "Convert To Closed Rects.",
         OPERATION_TO_RECTILINEAR, DOC_DONE},
        {"SelectionToRectilinears", {no}, lines({kRough}), "Convert To Open Rects.", OPERATION_TO_RECTILINEAR,
         DOC_DONE},
        {"SelectionToCircles", {}, polygon, "Convert To Circles", OPERATION_TO_CIRCLES},
        {"SelectionToArcs", {}, lines({kBend}), "Convert To Arcs", OPERATION_TO_ARCS},
        {"SelectionToPolylines", {}, polygon, "Convert To Polylines", OPERATION_TO_POLYLINES},
        {"SelectionToPolygons", {}, lines({kRough}, true), "Convert to Polygons", OPERATION_TO_POLYGONS},
        {"SelectionMerge", {}, lines({kEdge, {{100, 0}, {100, 100}}}), "Merge Lines", OPERATION_MERGE_SELECTION},
    };
    for (const Case& c : cases) {
        // One document serves all the rows. Features of earlier rows are not removed here, only
        // deselected, so each edit acts on its own row's features.
        doc.ClearSelection();
        const auto features = Lay(c.features());
        // The count tells apart rows that call the same member. The inner parentheses are needed:
        // without them two character pointers would be added, which does not compile.
        SCOPED_TRACE(c.member + (" of " + std::to_string(features.size())));
        const com::Variant result = late.call(c.member, c.args);
        // Only members that answer a long are checked for a result. A row that names none expects
        // 0 if a long does come back.
        if (result.vt == com::VT_I4) {
            EXPECT_EQ(result.lVal, c.result);
        }
        EXPECT_EQ(UndoTextOf(*face), c.undo);
        // The assertion protects front() on the next line, which must not be called on an empty
        // list. Only the first operation begun is compared.
        ASSERT_FALSE(heard.operations.empty());
        EXPECT_EQ(heard.operations.front(), c.operation);
    }
}

// Whatever the selection held, the transform runs once the host agrees, and moves the
// selection by the pair's displacement (interface units).
TEST_F(Selection, TransformTakesTheOldPairOntoTheNew) {
    // The handler answers yes to every query, which stands for the host's agreement. It is taken
    // off again at the end of the test.
    doc.SetHostQueryHandler([](clsQueryInfo& q) { q.answer1 = true; });
    const auto features = Lay({Line(kEdge)});
    // The first four numbers are the old pair, (0, 0) and (100, 0), and the next four the new
    // pair, (10, 5) and (110, 5). Both pairs are horizontal and 100 apart, so no turn or scaling
    // is involved, only the shift (10, 5).
    const com::Variant r = late.call("SelectionTransform", {com::Variant(0.0), com::Variant(0.0), com::Variant(100.0),
                                                            com::Variant(0.0), com::Variant(10.0), com::Variant(5.0),
                                                            com::Variant(110.0), com::Variant(5.0),
                                                            com::Variant(false)});
    EXPECT_EQ(r.lVal, DOC_DONE);
    EXPECT_EQ(UndoTextOf(*face), "Transform Features");
    // Each end of the edge moves by (10, 5): (0, 0) goes to (10, 5) and (100, 0) to (110, 5).
    EXPECT_EQ(tapmembers::VerticesOf(features[0]), (std::vector<std::pair<double, double>>{{10, 5}, {110, 5}}));
    doc.SetHostQueryHandler(nullptr);
}

TEST_F(Selection, MembersOfAnEmptySelectionDoNothing) {
    // Nothing is laid in this test, so the selection is empty from the start. An empty undo text
    // shows that no step was left for the user to undo.
    for (const char* member : {"SelectionMove", "SelectionCopy"}) {
        late.call(member, {com::Variant(1.0), com::Variant(1.0)});
        EXPECT_EQ(UndoTextOf(*face), "") << member;
    }
    EXPECT_EQ(late.call("SelectionSquare").lVal, DOC_FAILED);
    EXPECT_EQ(late.call("CalculateArea", {com::Variant(true)}).dblVal, 0.0);
    // Stronger than the undo check: the calls did not even begin an operation.
    EXPECT_TRUE(heard.operations.empty());
}

TEST_F(Selection, FeaturesAreSelectedAndDeselectedByKey) {
    const auto features = Lay({Line(kEdge), Line(kBend)});
    const std::int32_t area = features[0]->GetAreaID();
    const std::int32_t first = features[0]->GetID();
    const std::int32_t second = features[1]->GetID();
    // Both lines are looked up in the first one's area, so the checks below rest on the two
    // sharing an area.
    const auto isSelected = [&](std::int32_t id) {
        return late.call("FeatureIsSelected", {com::Variant(area), com::Variant(id)}).boolVal;
    };
    late.call("SelectionClear");
    EXPECT_EQ(Size(), 0);
    EXPECT_EQ(isSelected(first), com::VARIANT_FALSE);

    late.call("SelectFeature", {com::Variant(area), com::Variant(first)});
    EXPECT_EQ(Size(), 1);
    EXPECT_EQ(isSelected(first), com::VARIANT_TRUE);
    EXPECT_EQ(isSelected(second), com::VARIANT_FALSE);

    // Unknown keys, a feature still waiting in the import batch, and a feature that is not
    // selected, leave the selection as it is.
    clsDrawnObject* waiting = Line(kBend);
    // The number is well past the second line's, so the key can only mean the waiting feature. The
    // lookup by 100 more, further down, finds nothing at all.
    waiting->SetID(second + 50);
    waiting->SetAreaID(area);
    ASSERT_GE(doc.AddToImportList(waiting), 0);
    late.call("SelectFeature", {com::Variant(area), com::Variant(second + 50)});
    late.call("SelectFeature", {com::Variant(area), com::Variant(second + 100)});
    // A valid feature number in the wrong area: the key is the pair, and the number alone must not
    // be enough.
    late.call("SelectFeature", {com::Variant(area + 1), com::Variant(second)});
    late.call("DeselectFeature", {com::Variant(area), com::Variant(second)});
    EXPECT_EQ(Size(), 1);

    late.call("DeselectFeature", {com::Variant(area), com::Variant(first)});
    EXPECT_EQ(Size(), 0);
    // Deselecting takes the feature out of the selection only; the document still has it.
    EXPECT_TRUE(doc.HoldsFeature(features[0]));
}

// The collection shows the live selection, not a copy of it.
TEST_F(Selection, TheCollectionFollowsTheSelection) {
    Lay({Line(kEdge), Line(kBend)});
    // Fetched once and kept through all the changes below, since a collection fetched anew each
    // time would show the right count even if it were a copy.
    const com::Late collection(late.get("Selection"));
    ASSERT_TRUE(collection);
    EXPECT_EQ(collection.get("Count").lVal, 2);
    late.call("SelectionClear");
    EXPECT_EQ(collection.get("Count").lVal, 0);
    // Relies on the fixture giving feature number 1 in the default area to one of the two lines;
    // with any other numbering the count would stay 0.
    late.call("SelectFeature", {com::Variant(world.GetDefaultArea()), com::Variant(1)});
    EXPECT_EQ(collection.get("Count").lVal, 1);
}

TEST_F(Selection, ModeCyclesAndIgnoresOtherValues) {
    struct Step {
        const char* what;
        std::function<void()> act;
        std::int32_t mode;
        bool redrawn;
    };
    // The rows form one sequence, each starting from the mode the row before left, so their order
    // matters. Modes run from 0 to 2: 3 and -1 are ignored, and cycling goes 1, 2, 0, 1. Only a
    // put that changes the mode asks for a redraw here; cycling changes it without one.
    const Step steps[] = {
        {"put 1", [&] { late.put("SelectionMode", com::Variant(1)); }, 1, true},
        {"put 1 again", [&] { late.put("SelectionMode", com::Variant(1)); }, 1, false},
        {"put 3", [&] { late.put("SelectionMode", com::Variant(3)); }, 1, false},
        {"put -1", [&] { late.put("SelectionMode", com::Variant(-1)); }, 1, false},
        {"cycle from 1", [&] { late.call("CycleSelectionMode"); }, 2, false},
        {"cycle from 2", [&] { late.call("CycleSelectionMode"); }, 0, false},
        {"cycle from 0", [&] { late.call("CycleSelectionMode"); }, 1, false},
    };
    Lay({Line(kEdge)});
    for (const Step& s : steps) {
        heard.Clear();
        s.act();
        EXPECT_EQ(late.get("SelectionMode").lVal, s.mode) << s.what;
        // Comparing the whole list also catches a second redraw or one of the other kind, which a
        // check for presence would miss.
        EXPECT_EQ(heard.redraws, s.redrawn ? std::vector<std::int32_t>{NOTIFY_REDRAW} : std::vector<std::int32_t>{})
            << s.what;
    }
}

TEST_F(Selection, HandlesAreStoredApartFromTheNewSelectMode) {
    // Given a value first so that the last line of the test can show that switching the handles
    // did not disturb it.
    late.put("NewSelectMode", com::Variant(1));
    // The starting state is read, not assumed. Whatever it is, the second false must pass silently
    // and the final true must cause exactly one request.
    for (const bool visible : {false, false, true}) {
        heard.Clear();
        const bool before = late.get("SelectionHandlesVisible").boolVal != 0;
        late.put("SelectionHandlesVisible", com::Variant(visible));
        EXPECT_EQ(late.get("SelectionHandlesVisible").boolVal, visible ? com::VARIANT_TRUE : com::VARIANT_FALSE);
        EXPECT_EQ(heard.redraws.size(), before != visible ? 1u : 0u);
    }
    EXPECT_EQ(late.get("NewSelectMode").lVal, 1);
}

TEST_F(Selection, BlinkAsksTheViewsOnlyForAFilledSelection) {
    late.call("BlinkSelection", {com::Variant(1)});
    EXPECT_TRUE(heard.phases.empty());
    Lay({Line(kEdge)});
    late.call("BlinkSelection", {com::Variant(1)});
    ASSERT_EQ(heard.phases.size(), 1u);
    // The views are told which selection to blink, and it has to be the document's active one, not
    // merely one with the same content.
    EXPECT_EQ(heard.phases[0].selection, doc.GetActiveSelection());
    EXPECT_EQ(heard.phases[0].phase, 1);
}

TEST_F(Selection, TheTransformationPointIsShownWhereItIsPut) {
    late.call("SetTransformationPoint", {com::Variant(5.0), com::Variant(7.0)});
    clsDPoint at;
    ASSERT_TRUE(doc.GetTransformationPoint(&at));
    // The script's 5 and 7 are interface units, and the document keeps the point in core units,
    // here 1000 times larger.
    EXPECT_EQ(at.x, 5000.0);
    EXPECT_EQ(at.y, 7000.0);
    EXPECT_EQ(heard.redraws.size(), 1u);
    heard.Clear();
    late.call("SetTransformationPoint", {com::Variant(1.0), com::Variant(1.0)});
    EXPECT_EQ(heard.redraws.size(), 2u);  // the old marker, then the new
}

TEST_F(Selection, TheModificationObjectIsSetByKeyAndCleared) {
    const auto features = Lay({Line(kEdge), Line(kBend)});
    const std::int32_t area = features[1]->GetAreaID();
    // A deliberately invalid, non-null start value. The check for null then proves that the getter
    // wrote its result and did not leave the variable alone.
    IUnknown* mod = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(face->get_ModObj(&mod), S_FALSE);
    EXPECT_EQ(mod, nullptr);

    late.call("SetModObj", {com::Variant(area), com::Variant(features[1]->GetID())});
    // An assertion, since the lines after it use the pointer and release the reference the getter
    // handed out.
    ASSERT_EQ(face->get_ModObj(&mod), S_OK);
    EXPECT_EQ(FeatureBehind(mod), features[1]);
    mod->Release();

    // An unknown key: the object stays.
    late.call("SetModObj", {com::Variant(area), com::Variant(999)});
    EXPECT_EQ(doc.GetModObject(), features[1]);

    late.call("ClearModObj");
    // The variable still holds the pointer released above, so the getter has to overwrite it with
    // null even though it reports S_FALSE.
    EXPECT_EQ(face->get_ModObj(&mod), S_FALSE);
    EXPECT_EQ(mod, nullptr);
}

// A 10 by 10 square in interface units measures 100 whatever the factor; an open half of
// it counts only when asked for.
TEST_F(Selection, AreaIsInSquareInterfaceUnits) {
    for (const double factor : {1000.0, 2000.0, 1e6}) {
        // Set before the lines are built, because they take their core coordinates from the
        // current factor. At 2000 the square's side is 20000 core units, and 400,000,000 divided
        // by 2000 squared gives 100 again.
        SetUnitFactor(factor);
        // Drops the lines laid under the previous factor; they would otherwise be added to the
        // area measured under this one.
        doc.ClearSelection();
        Lay({Line({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true), Line({{20, 0}, {30, 0}, {30, 10}})});
        EXPECT_DOUBLE_EQ(late.call("CalculateArea", {com::Variant(false)}).dblVal, 100.0) << factor;
        // The open line's three points span a triangle with two sides of 10, so it adds 50 to the
        // square's 100.
        EXPECT_DOUBLE_EQ(late.call("CalculateArea", {com::Variant(true)}).dblVal, 150.0) << factor;
    }
    // The factor is not a member of the document, so it is put back for whatever runs next.
    SetUnitFactor(1000.0);
}

// Once the document has no active selection the members find it empty and change nothing;
// a collection kept over the selection that went answers as an invalid object.
TEST_F(Selection, WithoutAnActiveSelectionEverythingIsEmpty) {
    const auto features = Lay({Line(kEdge)});
    doc.MakeDefaultSelection();
    IMapFeatures* selection = nullptr;
    ASSERT_EQ(face->get_Selection(&selection), S_OK);
    // The getter hands out a reference, which the pointer takes over without adding one. Holding
    // it across the destruction below is the point of the test.
    const auto kept = com::Ptr<IMapFeatures>::adopt(selection);
    ASSERT_TRUE(kept);
    ASSERT_EQ(doc.DestroySelection(doc.FindSelection("Default")), 0);
    ASSERT_EQ(doc.GetActiveSelection(), nullptr);
    std::int32_t count = -1;
    EXPECT_EQ(kept->get_Count(&count), E_INVALID_OBJECT);
    EXPECT_EQ(MapFeaturesList(kept.get()), nullptr);
    // The feature is still in the document and its key is real, so the calls below can only come
    // to nothing for want of a selection.
    const com::Variant area(features[0]->GetAreaID()), id(features[0]->GetID());

    IMapFeatures* collection = reinterpret_cast<IMapFeatures*>(1);
    // Having no selection is no error here: the getter answers S_OK with null, where the
    // modification object's getter answers S_FALSE with null.
    EXPECT_EQ(face->get_Selection(&collection), S_OK);
    EXPECT_EQ(collection, nullptr);
    late.call("SelectFeature", {area, id});
    late.call("SetModObj", {area, id});
    late.call("BlinkSelection", {com::Variant(1)});
    late.put("SelectionMode", com::Variant(2));
    EXPECT_EQ(Size(), 0);
    EXPECT_EQ(late.call("FeatureIsSelected", {area, id}).boolVal, com::VARIANT_FALSE);
    EXPECT_EQ(late.get("ModObj").punkVal, nullptr);
    EXPECT_EQ(late.call("CalculateArea", {com::Variant(true)}).dblVal, 0.0);
    EXPECT_TRUE(heard.phases.empty());
}

TEST_F(Selection, ASymbolFromTheTapsNeedsATap) {
    // With a feature selected, the missing tap is the only reason left for the first call to fail.
    // The second call asks for no taps and fails because the selection has been cleared.
    Lay({Line(kEdge)});
    const com::Variant name(std::u16string_view(u"Fence"));
    EXPECT_EQ(late.call("SelectionToSymbol", {name, com::Variant(true)}).lVal, stsNotEnoughTaps);
    EXPECT_EQ(doc.TapCount(), 0);
    doc.ClearSelection();
    EXPECT_EQ(late.call("SelectionToSymbol", {name, com::Variant(false)}).lVal, DOC_FAILED);
    // Neither failed call left a template of that name to delete.
    EXPECT_EQ(late.call("DeleteTemplate", {name}).boolVal, com::VARIANT_FALSE);
}

// Templates and symbols reach the libraries the document's settings name, anchored and
// placed in internal units.
TEST_F(Selection, TemplatesAndSymbolsReachTheLibraries) {
    const auto folder = platform::testing::testHome() / "selectlib";
    std::filesystem::create_directories(folder);
    // The library files have to exist before the settings that name them are read, so they are
    // written first and left empty.
    for (const char* file : {"v.sym", "m.sym", "t.sym"}) symtest::Write(folder / file, "");
    const auto settings = platform::testing::testHome() / "select.ini";
    symtest::Write(settings, "[Paths]\nSymbols=" + folder.string() + "\nBitmaps=" + symtest::BitmapFolder() +
                                 "\nSymbolFile=v.sym\nMarkerFile=m.sym\nTemplatesFile=t.sym\nTemplateFile=t.sym\n");
    doc.SetIniFileName(settings.string().c_str());
    Lay({Line(kEdge)});
    const com::Variant fence(std::u16string_view(u"Fence")), post(std::u16string_view(u"Post"));

    EXPECT_EQ(late.call("SelectionToTemplate", {fence, com::Variant(0.0), com::Variant(0.0), com::Variant(10.0),
                                                com::Variant(0.0), com::Variant(std::u16string_view(u""))})
                  .lVal,
              DOC_DONE);
    const auto* made = dynamic_cast<clsTemplateShape*>(doc.GetShapeDictionary(3)->Find("Fence"));
    ASSERT_NE(made, nullptr);
    // The two points passed are 10 units apart, and the template's anchor is that segment centred
    // on the origin. It runs from -5 to 5, which is -5000 to 5000 in core units.
    EXPECT_EQ(made->GetAnchorSegment().GetStart(), clsDPoint(-5000.0, 0.0));
    EXPECT_EQ(made->GetAnchorSegment().GetEnd(), clsDPoint(5000.0, 0.0));
    // The pointer found above must not be used past this call, so the next check looks the name up
    // again.
    EXPECT_EQ(late.call("DeleteTemplate", {fence}).boolVal, com::VARIANT_TRUE);
    EXPECT_EQ(doc.GetShapeDictionary(3)->Find("Fence"), nullptr);

    // The symbol's origin is the tap, which it takes.
    TapOn(*face, {{50, 0}});
    // The tap lies at the middle of the edge. In this document, dictionary 1 receives the symbol,
    // while the template went to dictionary 3.
    EXPECT_EQ(late.call("SelectionToSymbol", {post, com::Variant(true)}).lVal, DOC_DONE);
    EXPECT_EQ(doc.TapCount(), 0);
    EXPECT_NE(doc.GetShapeDictionary(1)->Find("Post"), nullptr);
}

// The MapSelection links to its selection weakly and answers none once it is gone.
TEST(MapSelection, FollowsItsSelection) {
    clsCoreDoc doc;
    clsSelection* named = doc.NewSelection("Fence");
    ASSERT_NE(named, nullptr);
    const auto object = com::Ptr<IMapSelection>::adopt(NewMapSelection(named));
    ASSERT_TRUE(object);
    EXPECT_EQ(MapSelectionTarget(object.get()), named);
    EXPECT_EQ(doc.DestroySelection(named), 0);
    // The object itself is still held here; only its link has gone, so it answers null and not the
    // old address.
    EXPECT_EQ(MapSelectionTarget(object.get()), nullptr);

    // A null selection still yields a usable object, one that has no target from the start.
    const auto empty = com::Ptr<IMapSelection>::adopt(NewMapSelection(nullptr));
    EXPECT_EQ(MapSelectionTarget(empty.get()), nullptr);
    // An automation object of another class is accepted as an argument and answers null, so
    // callers may pass an object without checking its kind first.
    const auto other = com::Ptr<IMapDocument>::adopt(NewMapDocument(&doc));
    EXPECT_EQ(MapSelectionTarget(other.get()), nullptr);
}

}  // namespace
}  // namespace oadocselect_test
