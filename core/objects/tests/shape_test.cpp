/*
 * Exercises shape names, dictionaries, vector, template and bitmap shapes, their transfer
 * interfaces and the document's default shape. A shape carries two counts, one for engine holders
 * and one for COM clients, and goes when neither holds it; most of the cleanup below follows from
 * that. Coordinates built with P are stored in thousandths, so P(10, 20) is compared as 10000 and
 * 20000, and ExpectBounds takes the lower corner followed by width and height. Message boxes are
 * announced to the scripted prompter before the call that raises them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include "core/objects/POLYLINE.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/BMPFILE.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/objects.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;

namespace {

// A vector shape that says when it is deleted.
class WatchedShape : public clsVectorShape {
public:
    // The flag is borrowed and written in the destructor, so it must be declared outside whatever
    // scope ends the shape's life.
    WatchedShape(const char* name, bool* gone) : clsVectorShape(name), m_pGone(gone) {}
    ~WatchedShape() override { *m_pGone = true; }

private:
    bool* m_pGone;
};

// The list's objects, deleted with the list.
std::vector<clsDrawnObject*> TakeObjects(clsList* list) {
    // The pointers are copied out before the list goes. Deleting the list leaves the objects
    // alive, and the caller passes them to DeleteAll afterwards.
    std::vector<clsDrawnObject*> out = ObjectsOf(list);
    delete list;
    return out;
}

void DeleteAll(const std::vector<clsDrawnObject*>& objects) {
    for (clsDrawnObject* object : objects) delete object;
}

}  // namespace

// ---- Names and the dictionary ----

TEST(ShapeNames, CompareOnLettersAndDigitsIgnoringCase) {
    // Only the sign of the comparison is fixed. "Tree2" against "tree-1" comes down to 2 against 1
    // and gives 1, while a name made of punctuation alone equals an empty one.
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"Tree-1", "tree 1", 0}, {"TREE1", "Tree_1", 0}, {"", "--", 0},  {"a", "B", -1},
        {"Tree", "Tree1", -1},   {"Tree2", "tree-1", 1}, {"x", "", 1},   {"(Oak)", "OAK", 0},
    };
    for (const Case& c : cases) {
        const int order = CompareShapeNames(c.a, c.b);
        // Reduces any result to -1, 0 or 1, so the comparison is free to return a larger
        // difference.
        EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.a << " / " << c.b;
    }
}

TEST(ShapeDictionary, FindsIgnoringPunctuationAndRefusesSecondOfAName) {
    clsShapeDictionary dictionary("Test");
    auto* tree = new clsVectorShape("TREE-1");
    auto* other = new clsVectorShape("Tree_1");
    auto* bush = new clsVectorShape("Bush");
    EXPECT_EQ(dictionary.Add(tree), 0);
    EXPECT_EQ(dictionary.Add(bush), 0);
    // "Tree_1" and "TREE-1" are one name once punctuation and case are dropped. The refusal
    // returns 2 and takes no reference, so the count of the shape already inside stays 1 and the
    // refused one stays at 0.
    EXPECT_EQ(dictionary.Add(other), 2);
    EXPECT_EQ(dictionary.Add(tree), 2);
    EXPECT_EQ(tree->GetCoreRefCount(), 1);
    EXPECT_EQ(other->GetCoreRefCount(), 0);
    EXPECT_EQ(dictionary.Find("tree 1"), tree);
    EXPECT_EQ(dictionary.Find("bush"), bush);
    EXPECT_EQ(dictionary.Find("oak"), nullptr);
    // Name order.
    EXPECT_EQ(dictionary.ShapeAt(0), bush);
    EXPECT_EQ(dictionary.ShapeAt(1), tree);

    scriptedPrompter().expect(1, "clsShapeDictionary: tried to add with bad name/shape");
    // The cast selects the overload for a shape, since a bare nullptr does not say which type is
    // meant.
    EXPECT_EQ(dictionary.Add(static_cast<clsShape*>(nullptr)), -1);

    // Remove drops the reference and leaves deletion to the caller.
    EXPECT_EQ(dictionary.Remove(bush), 0);
    EXPECT_EQ(bush->GetCoreRefCount(), 0);
    // Removing a shape that is no longer there returns a nonzero code.
    EXPECT_NE(dictionary.Remove(bush), 0);
    EXPECT_EQ(dictionary.Find("Bush"), nullptr);
    delete bush;
    // The dictionary refused this shape and holds no reference on it, so nothing else would delete
    // it.
    delete other;

    clsShapeDictionary copy("Copy");
    // The second dictionary shares the shapes instead of copying them. The count of the tree goes
    // to 2, and it is deleted when the later of the two dictionaries ends, which is why the test
    // does not delete it.
    EXPECT_EQ(copy.AddAll(dictionary), 0);
    EXPECT_EQ(copy.Find("tree1"), tree);
    EXPECT_EQ(tree->GetCoreRefCount(), 2);
}

TEST(ShapeDictionary, ShapesGoWithTheirLastReference) {
    // One flag for each way out of the dictionary: a shape with another engine holder, a shape
    // with none, and a shape held by a COM client.
    bool keptGone = false;
    bool droppedGone = false;
    bool comGone = false;
    auto* kept = new WatchedShape("Kept", &keptGone);
    auto* dropped = new WatchedShape("Dropped", &droppedGone);
    auto* held = new WatchedShape("Held", &comGone);
    IMapTransferShape* client = nullptr;
    {
        // The inner block ends the dictionary while the test goes on. Its end takes the engine
        // counts from 2 to 1 for the first shape and from 1 to 0 for the other two; the third
        // survives on the COM reference taken by the query.
        clsShapeDictionary dictionary("Test");
        dictionary.Add(kept);
        dictionary.Add(dropped);
        dictionary.Add(held);
        kept->CoreAddRef();  // another engine holder
        ASSERT_EQ(held->QueryInterface(IID_IMapTransferShape, reinterpret_cast<void**>(&client)), S_OK);
    }
    EXPECT_TRUE(droppedGone);
    EXPECT_FALSE(keptGone);
    EXPECT_FALSE(comGone);
    EXPECT_EQ(kept->GetCoreRefCount(), 1);

    // The last COM client deletes a shape no engine holder keeps.
    client->Release();
    EXPECT_TRUE(comGone);
    // Drops the engine reference added inside the block. It is the last one, so the shape is
    // deleted by this call.
    clsShape::ReleaseAndDestroy(kept);
    EXPECT_TRUE(keptGone);

    // A COM release while an engine holder remains leaves the shape alive.
    bool aliveGone = false;
    auto* alive = new WatchedShape("Alive", &aliveGone);
    alive->CoreAddRef();
    alive->AddRef();
    // Release returns the COM count alone: 0 here, although the engine count is still 1 and keeps
    // the shape.
    EXPECT_EQ(alive->Release(), 0u);
    EXPECT_FALSE(aliveGone);
    clsShape::ReleaseAndDestroy(alive);
    EXPECT_TRUE(aliveGone);
}

TEST(Shape, CountsBelowZeroAndDestructionWhileReferencedAreReported) {
    auto* shape = new clsVectorShape("Odd");
    scriptedPrompter().expect(1, "Shape reference count = -1");
    // A new shape starts with an engine count of 0, so one release too many gives -1 and a report;
    // the count is not held at zero.
    EXPECT_EQ(shape->CoreRelease(), -1);
    // Brings the count back from -1 to 0, so that the next reference makes it the 1 quoted in the
    // message about destruction.
    shape->CoreAddRef();

    // Reported under the shapes' own mode, which reports once and moves to none.
    CoreGlobalScope mode(ShapeReferenceReportMode, REFERENCE_REPORT_FIRST);
    shape->CoreAddRef();
    scriptedPrompter().expect(1, "Shape 'Odd' appears to be referenced on destruction\nCoreRefCount=1  COMRefCount=0");
    delete shape;
    // The first report has switched the mode off, which is why the second shape below can be
    // deleted while referenced without raising a box.
    EXPECT_EQ(GetCoreGlobal(ShapeReferenceReportMode), REFERENCE_REPORT_NONE);
    auto* quiet = new clsVectorShape("Quiet");
    quiet->CoreAddRef();
    delete quiet;  // no box
}

// ---- Vector and template shapes ----

TEST(VectorShape, BoundsFollowTheElements) {
    clsVectorShape shape("V");
    EXPECT_TRUE(shape.GetBounds().IsEmpty());
    clsPolyline* line = NewLine({P(10, 20), P(30, 60)}, false, 1);
    EXPECT_EQ(shape.AddElement(line), 0);
    // The points run from (10, 20) to (30, 60), so the width is 20 and the height 40, in
    // thousandths.
    ExpectBounds(shape.GetBounds(), 10000, 20000, 20000, 40000);
    EXPECT_EQ(line->GetRefCount(), 1);
    clsPolyline* same = NewLine({P(0, 0), P(1, 1)}, false, 1);
    // Elements are keyed by number, and number 1 is taken. The refused line stays with the caller,
    // who deletes it.
    EXPECT_EQ(shape.AddElement(same), 2);
    delete same;
    clsPolyline* second = NewLine({P(-10, 0), P(0, 5)}, false, 2);
    EXPECT_EQ(shape.AddElement(second), 0);
    // The union runs from -10 to 30 across and from 0 to 60 up, hence a width of 40000 and a
    // height of 60000.
    ExpectBounds(shape.GetBounds(), -10000, 0, 40000, 60000);
    EXPECT_EQ(shape.GetFeatureCount(), 2);

    EXPECT_EQ(shape.RemoveElement(second), 0);
    // A second removal returns -3, and the element removed first already belongs to the caller
    // again.
    EXPECT_EQ(shape.RemoveElement(second), -3);
    delete second;
    // Bounds have to shrink on removal as well, so they are worked out again from what remains,
    // not merely widened on each addition.
    ExpectBounds(shape.GetBounds(), 10000, 20000, 20000, 40000);

    auto clones = TakeObjects(shape.CloneElements());
    ASSERT_EQ(clones.size(), 1u);
    EXPECT_NE(clones[0], line);
    // Clones lose the number and area of their source, so they can be placed elsewhere without
    // clashing with its key.
    EXPECT_EQ(clones[0]->GetID(), UNASSIGNED_LONG);
    EXPECT_EQ(clones[0]->GetAreaID(), UNASSIGNED_LONG);
    EXPECT_TRUE(SamePoints(clones[0]->GetGeometry()->GetList(), {P(10, 20), P(30, 60)}));
    DeleteAll(clones);

    // The shape must let go of the line before the test deletes it, or it would be left with a
    // pointer to a dead object.
    EXPECT_EQ(shape.RemoveAllElements(), 0);
    EXPECT_TRUE(shape.GetBounds().IsEmpty());
    delete line;
}

TEST(TemplateShape, AttributesBelongToTheirElements) {
    clsTemplateShape shape("T");
    clsPolyline* a = NewLine({P(0, 0), P(1, 0)}, false, 1);
    clsPolyline* b = NewLine({P(0, 1), P(1, 1)}, false, 2);
    clsPolyline* c = NewLine({P(0, 2), P(1, 2)}, false, 3);
    // Added out of number order on purpose: the attribute list further down is expected in the
    // order 1, 2, 3.
    shape.AddElement(c);
    shape.AddElement(a);
    shape.AddElement(b);
    shape.SetElementAttribute(a, "first");
    // A second attribute for the same element replaces the first.
    shape.SetElementAttribute(a, "second");
    shape.SetElementAttribute(c, "third");
    EXPECT_EQ(shape.GetElementAttribute(a), "second");
    EXPECT_EQ(shape.GetElementAttribute(b), "");

    clsList* texts = shape.GetElementAttributes();
    std::vector<std::string> got;
    for (std::int32_t i = 0; i < texts->GetCount(); ++i) {
        // Each text in the list is an array of its own that the caller frees with delete[];
        // deleting the list does not free them.
        char* text = nullptr;
        texts->GetAt(i, &text);
        got.emplace_back(text);
        delete[] text;
    }
    delete texts;
    // An element without an attribute still takes a place, as an empty text, so the texts line up
    // with the elements one for one.
    EXPECT_EQ(got, (std::vector<std::string>{"second", "", "third"}));

    EXPECT_EQ(shape.RemoveElement(a), 0);
    delete a;
    // Two attributes were set, for the first and third lines. Removing the first line takes its
    // attribute along, and the line without one is not counted.
    EXPECT_EQ(shape.GetAttributeCount(), 1);
    shape.RemoveAllElements();
    EXPECT_EQ(shape.GetAttributeCount(), 0);
    delete b;
    delete c;
}

TEST(TemplateShape, AnchorSegmentDefaultsToTheMiddleOfTheBounds) {
    clsTemplateShape shape("T");
    shape.AddElement(NewLine({P(0, -5), P(100, 5)}, false, 1));
    // With bounds from (0, -5) to (100, 5), the default anchor joins the middle of the left side
    // to the middle of the right side: (0, 0) to (100, 0).
    const clsSegment anchor = shape.GetAnchorSegment();
    EXPECT_EQ(anchor.GetStart().x, 0);
    EXPECT_EQ(anchor.GetStart().y, 0);
    EXPECT_EQ(anchor.GetEnd().x, 100000);
    EXPECT_EQ(anchor.GetEnd().y, 0);
    shape.SetAnchorSegment(clsSegment(P(0, -5), P(0, 5)));
    EXPECT_EQ(shape.GetAnchorSegment().GetEnd().y, 5000);
}

TEST(TemplateShape, FitToSegmentScalesTurnsMovesAndMirrors) {
    // Fitting carries the anchor onto the target: the ratio of lengths gives the scale, the change
    // of direction the turn, and the start points the move. In the quarter turn case the anchor is
    // 100 long and the target 200, so the scale is 2; the point (0, -5) lies (0, -5) from the
    // anchor's start, becomes (0, -10), turns to (10, 0) and lands on (1010, 1000). Mirroring then
    // reflects across the target line, giving (990, 1000).
    struct Case {
        const char* what;
        bool setAnchor;
        clsSegment anchor;
        clsSegment target;
        bool mirror;
        std::vector<clsDPoint> expected;
    } cases[] = {
        {"moved only", false, {}, {P(0, 50), P(100, 50)}, false, {P(0, 45), P(100, 55)}},
        {"mirrored across a horizontal target", false, {}, {P(0, 50), P(100, 50)}, true, {P(0, 55), P(100, 45)}},
        {"twice as long, a quarter turn", false, {}, {P(1000, 1000), P(1000, 1200)}, false,
         {P(1010, 1000), P(990, 1200)}},
        // The vertical target mirrors across its own line x = 1000, not across x = 0.
        {"the same mirrored", false, {}, {P(1000, 1000), P(1000, 1200)}, true, {P(990, 1000), P(1010, 1200)}},
        {"set anchor, turned back a quarter", true, {P(0, -5), P(0, 5)}, {P(0, 0), P(20, 0)}, false,
         {P(0, 0), P(20, -200)}},
        {"set anchor onto a vertical target, mirrored", true, {P(0, -5), P(0, 5)}, {P(7, 0), P(7, 10)}, true,
         {P(7, 0), P(-93, 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsTemplateShape shape("T");
        shape.AddElement(NewLine({P(0, -5), P(100, 5)}, false, 1));
        // Cases that leave the anchor unset carry an empty segment that must not be applied, so
        // the default anchor is the one in use.
        if (c.setAnchor) shape.SetAnchorSegment(c.anchor);
        auto clones = TakeObjects(shape.FitToSegment(c.target, c.mirror));
        ASSERT_EQ(clones.size(), 1u);
        EXPECT_TRUE(SamePoints(clones[0]->GetGeometry()->GetList(), c.expected));
        EXPECT_EQ(clones[0]->GetID(), UNASSIGNED_LONG);
        DeleteAll(clones);
        // The shape's own element stays where it was.
        EXPECT_TRUE(SamePoints(shape.Elements().FindObject(1, UNASSIGNED_LONG)->GetGeometry()->GetList(),
                               {P(0, -5), P(100, 5)}));
    }
}

// ---- Nesting ----

TEST(VectorShape, ComputeBoundsFollowsInsertedShapesAndStopsAtTheNestingLimit) {
    // Two levels: the outer shape's bounds come from the inner shape's, computed first.
    auto* inner = new clsVectorShape("Inner");
    inner->AddElement(NewLine({P(0, 0), P(10, 10)}, false, 1));
    auto* outer = new clsVectorShape("Outer");
    // The outer shape has no line of its own; its extent is that of the inner shape, moved to the
    // symbol's place.
    outer->AddElement(new clsSymbol(1, P(100, 100), inner, 1.0, 1.0));
    // Emptying the inner bounds makes the order show: the outer shape comes out right only if the
    // inner one is computed first. Its 0 to 10 is then moved by 100, giving 100000 and a width of
    // 10000.
    inner->SetBounds(Rectangle());
    outer->ComputeBounds();
    ExpectBounds(inner->GetBounds(), 0, 0, 10000, 10000);
    ExpectBounds(outer->GetBounds(), 100000, 100000, 10000, 10000);
    delete outer;  // its symbol lets go of the inner shape, which then goes

    // A chain of 60 shapes each placing the next: 51 levels computed, one report.
    std::vector<clsVectorShape*> chain;
    for (int i = 0; i < 60; ++i) chain.push_back(new clsVectorShape(("Link" + std::to_string(i)).c_str()));
    chain.back()->AddElement(NewLine({P(0, 0), P(1, 1)}, false, 1));
    // The last shape holds a line, and each of the 59 before it holds a symbol that references the
    // next, so the head of the chain keeps all the others alive.
    for (int i = 0; i < 59; ++i) chain[i]->AddElement(new clsSymbol(1, P(0, 0), chain[i + 1], 1.0, 1.0));
    scriptedPrompter().expect(1, "Potential circular reference in nested shape!");
    chain[0]->ComputeBounds();
    // Nothing pending means the announced report was in fact raised, and not merely allowed.
    EXPECT_EQ(scriptedPrompter().pending(), 0u);
    delete chain[0];  // the whole chain goes through the symbols' references

    // A shape placing itself reports instead of recursing for ever, and again next time.
    auto* self = new clsVectorShape("Self");
    auto* symbol = new clsSymbol(1, P(0, 0), self, 1.0, 1.0);
    self->AddElement(symbol);
    // The second round shows that the nesting depth is back at its start after a report; a depth
    // left high would break later computations.
    for (int round = 0; round < 2; ++round) {
        scriptedPrompter().expect(1, "Potential circular reference in nested shape!");
        self->ComputeBounds();
    }
    // The symbol holds the shape and the shape holds the symbol. Taking the symbol out breaks that
    // circle, after which deleting the symbol frees the shape.
    self->RemoveAllElements();
    delete symbol;  // drops the last reference on the shape, which goes
}

// ---- Transfer interfaces ----

TEST(ShapeTransfer, ElementsThroughTheInterfaces) {
    auto* shape = new clsVectorShape("X");
    // Stands for an engine holder. Without it the last COM release near the end would delete the
    // shape before its count is read.
    shape->CoreAddRef();
    IMapTransferShapeElements* elements = nullptr;
    ASSERT_EQ(shape->QueryInterface(IID_IMapTransferShapeElements, reinterpret_cast<void**>(&elements)), S_OK);
    EXPECT_EQ(clsShape::FromInterface(elements), shape);
    EXPECT_EQ(shape->GetCOMRefCount(), 1);  // the identity query added none
    // Vector shapes do not offer the naming interface, and a refused query must also leave the out
    // pointer null.
    void* none = nullptr;
    EXPECT_EQ(shape->QueryInterface(IID_IMapTransferShapeName, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);

    clsPolyline* lines[3] = {NewLine({P(0, 0), P(1, 0)}, false, 1), NewLine({P(0, 0), P(0, 2)}, false, 2),
                             NewLine({P(0, 0), P(3, 3)}, false, 3)};
    for (clsPolyline* line : lines) {
        IUnknown* unknown = nullptr;
        ASSERT_EQ(line->GetInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
        EXPECT_EQ(elements->Add(unknown), S_OK);
        EXPECT_EQ(elements->Add(unknown), E_FAIL);  // the key is there already
        // Gives back only the reference from the query above; the shape keeps the line as its
        // element.
        unknown->Release();
    }
    IUnknown* notAnObject = static_cast<IUnknown*>(static_cast<clsUnknown*>(shape));
    // A valid COM object that is no drawn object must be refused, not taken for an element.
    EXPECT_EQ(elements->Add(notAnObject), E_FAIL);
    std::int32_t count = 0;
    EXPECT_EQ(elements->GetCount(&count), S_OK);
    EXPECT_EQ(count, 3);
    Rectangle bounds;
    EXPECT_EQ(elements->GetBounds(&bounds), S_OK);
    ExpectBounds(bounds, 0, 0, 3000, 3000);

    IUnknown* enumUnknown = nullptr;
    ASSERT_EQ(elements->NewEnum(&enumUnknown), S_OK);
    IMapTransferElementEnum* walk = nullptr;
    ASSERT_EQ(enumUnknown->QueryInterface(IID_IMapTransferElementEnum, reinterpret_cast<void**>(&walk)), S_OK);
    // The query for the enumerator added a reference of its own, so the first pointer can be
    // released at once.
    enumUnknown->Release();

    IUnknown* got[3] = {nullptr, nullptr, nullptr};
    ULONG fetched = 99;
    EXPECT_EQ(walk->Next(0, got, &fetched), E_INVALIDARG);
    // The fetched count may be left out only when exactly one element is asked for, since
    // otherwise the caller could not tell how many came.
    EXPECT_EQ(walk->Next(2, got, nullptr), E_INVALIDARG);
    EXPECT_EQ(walk->Next(1, got, nullptr), S_OK);
    EXPECT_EQ(got[1], nullptr);  // nothing written beyond the one asked for
    IUnknown* first = nullptr;
    lines[0]->GetInterface(IID_IUnknown, reinterpret_cast<void**>(&first));
    // COM guarantees one IUnknown pointer per object, so equal pointers prove that the enumerator
    // returned the first line itself.
    EXPECT_EQ(got[0], first);
    first->Release();
    got[0]->Release();
    EXPECT_EQ(walk->Skip(1), S_OK);
    // One element was read and one skipped, so a single one is left: asking for three returns
    // S_FALSE with a count of 1, and only the first slot may be released.
    EXPECT_EQ(walk->Next(3, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    got[0]->Release();
    EXPECT_EQ(walk->Skip(1), S_FALSE);

    // A clone starts at the first element.
    IMapTransferElementEnum* again = nullptr;
    ASSERT_EQ(walk->Clone(&again), S_OK);
    EXPECT_EQ(again->Next(3, got, &fetched), S_OK);
    EXPECT_EQ(fetched, 3u);
    for (IUnknown* u : got) u->Release();
    again->Release();
    EXPECT_EQ(walk->Reset(), S_OK);
    // Skipping exactly as many elements as there are still succeeds; only a step past the end
    // gives S_FALSE.
    EXPECT_EQ(walk->Skip(3), S_OK);
    walk->Release();

    // Removal by interface and by key.
    IUnknown* second = nullptr;
    lines[1]->GetInterface(IID_IUnknown, reinterpret_cast<void**>(&second));
    EXPECT_EQ(elements->Remove(second), S_OK);
    EXPECT_EQ(elements->Remove(second), E_FAIL);
    second->Release();
    // The line's number is the second argument here, while FindObject takes it first.
    EXPECT_EQ(elements->RemoveByKey(UNASSIGNED_LONG, 3), S_OK);
    EXPECT_EQ(elements->RemoveByKey(UNASSIGNED_LONG, 3), E_FAIL);
    elements->GetCount(&count);
    EXPECT_EQ(count, 1);
    // Only the line from (0, 0) to (1, 0) is left, so the height is 0 and the bounds are flat.
    ExpectBounds(shape->GetBounds(), 0, 0, 1000, 0);
    // Removed lines return to the test, which deletes them; the first line is still an element and
    // stays with the shape.
    delete lines[1];
    delete lines[2];

    // The anchor and the name through the shape interface.
    IMapTransferShape* face = nullptr;
    ASSERT_EQ(elements->QueryInterface(IID_IMapTransferShape, reinterpret_cast<void**>(&face)), S_OK);
    EXPECT_EQ(face->SetAnchor(P(4, 5)), S_OK);
    clsDPoint anchor;
    EXPECT_EQ(face->GetAnchor(&anchor), S_OK);
    EXPECT_EQ(anchor.x, 4000);
    const char* name = nullptr;
    EXPECT_EQ(face->GetName(&name), S_OK);
    // The name is read through a pointer that the test does not free.
    EXPECT_STREQ(name, "X");
    face->Release();
    // Engine code sets the anchor on the shape itself with the same call.
    EXPECT_EQ(shape->SetAnchor(P(6, 7)), S_OK);
    EXPECT_EQ(shape->GetAnchor().y, 7000);
    elements->Release();
    EXPECT_EQ(shape->GetCOMRefCount(), 0);
    clsShape::ReleaseAndDestroy(shape);
}

TEST(ShapeTransfer, UnresolvedShapeTakesItsNameThroughItsInterface) {
    // No engine reference is taken, so the COM reference from the query below is the only thing
    // that keeps the shape.
    auto* shape = new clsUnresolvedShape("Later");
    EXPECT_TRUE(shape->GetBounds().IsEmpty());
    EXPECT_TRUE(shape->IsKindOf(CLASSID_SHAPE));
    EXPECT_FALSE(shape->IsKindOf(CLASSID_VECTOR_SHAPE));
    IMapTransferShapeName* naming = nullptr;
    ASSERT_EQ(shape->QueryInterface(IID_IMapTransferShapeName, reinterpret_cast<void**>(&naming)), S_OK);
    EXPECT_EQ(naming->SetName("Oak"), S_OK);
    EXPECT_EQ(shape->GetNameRef(), "Oak");
    void* self = nullptr;
    EXPECT_EQ(naming->QueryInterface(IID_UnresolvedShapeIdentity, &self), S_OK);
    // The result comes back as an untyped pointer, so it must be compared with the address of the
    // clsShape part. The identity query adds no reference and needs no release.
    EXPECT_EQ(self, static_cast<clsShape*>(shape));
    EXPECT_EQ(shape->CloneElements(), nullptr);
    naming->Release();  // the last COM reference and no engine holder: gone
}

TEST(ShapeKinds, ClassIDsAndKinds) {
    clsTemplateShape templ("T");
    clsBitmapShape bitmap("B");
    EXPECT_EQ(templ.GetClassID(), CLASSID_TEMPLATE_SHAPE);
    EXPECT_TRUE(templ.IsKindOf(CLASSID_VECTOR_SHAPE));
    EXPECT_TRUE(templ.IsKindOf(CLASSID_SHAPE));
    EXPECT_FALSE(templ.IsKindOf(CLASSID_BITMAP_SHAPE));
    EXPECT_TRUE(templ.IsScaleable());
    EXPECT_FALSE(bitmap.IsScaleable());
    // A bitmap shape has no elements, and callers must be ready for a null list, not an empty one.
    EXPECT_EQ(bitmap.GetFeatureList(), nullptr);
    EXPECT_EQ(bitmap.GetFeatureCount(), 0);
}

// ---- Bitmap shapes ----

namespace {

// A 24-bit BMP of 3 x 2 pixels: top row white, red, white; bottom row blue, white, green.
std::vector<std::uint8_t> SmallBmp() {
    std::vector<std::uint8_t> b;
    // BMP numbers are stored low byte first, so the writers push the low byte before the high one.
    auto u16 = [&](std::uint32_t v) { b.push_back(v & 0xFF); b.push_back((v >> 8) & 0xFF); };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    b.push_back('B');
    b.push_back('M');
    u32(14 + 40 + 24);
    u32(0);
    // The pixels begin after the file header of 14 bytes and the information header of 40.
    u32(54);
    u32(40); u32(3); u32(2); u16(1); u16(24); u32(0); u32(24); u32(0); u32(0); u32(0); u32(0);
    // Rows are stored from the bottom up and filled to a multiple of four bytes: three pixels take
    // 9 bytes, so each row has 3 bytes of filling.
    const std::uint8_t rows[2][12] = {
        {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0, 0, 0, 0},           // bottom: blue, white, green
        {0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0},     // top: white, red, white
    };
    for (const auto& row : rows) b.insert(b.end(), row, row + 12);
    return b;
}

}  // namespace

TEST(BitmapShape, LoadsABmpWithMasksFromTheTransparentColour) {
    const auto path = platform::testing::testHome() / "small.bmp";
    const auto bytes = SmallBmp();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is loaded.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    auto* holder = new clsBitmapTriple;
    EXPECT_EQ(holder->GetTransparentColour(), 0xFFFFFFu);
    ASSERT_EQ(clsBmpFile(path.string()).LoadBitmap(holder), 0);
    EXPECT_EQ(holder->GetRect().Width(), 3);
    EXPECT_EQ(holder->GetRect().Height(), 2);

    // The mask is white where the bitmap is white: x = 0 and 2 of the top row, 1 of the bottom.
    std::uint8_t mask[4] = {};
    ASSERT_EQ(platform::gdi::GetBitmapBits(holder->GetMask(), 4, mask), 4);
    // A mask row takes two bytes, one bit per pixel from the high end, with the top row first.
    // 0xE0 keeps the three pixels in use and drops the filling: 0xA0 is 101, and the bottom row at
    // byte 2 is 010.
    EXPECT_EQ(mask[0] & 0xE0, 0xA0);
    EXPECT_EQ(mask[2] & 0xE0, 0x40);
    std::uint8_t inverse[4] = {};
    ASSERT_EQ(platform::gdi::GetBitmapBits(holder->GetInverseMask(), 4, inverse), 4);
    EXPECT_EQ(inverse[0] & 0xE0, 0x40);
    // Another transparent colour makes the masks again.
    holder->SetTransparentColour(0x0000FF);  // red
    ASSERT_EQ(platform::gdi::GetBitmapBits(holder->GetMask(), 4, mask), 4);
    // Red occurs only in the middle of the top row, so that row is now 010 and the bottom row 000.
    // Masks left over from white would still read 101.
    EXPECT_EQ(mask[0] & 0xE0, 0x40);
    EXPECT_EQ(mask[2] & 0xE0, 0x00);

    holder->OffsetRect(-1, -2);
    clsBitmapShape shape("Pic", holder, "small.bmp");
    // The shape takes its bounds from the holder's rectangle as they are, without the factor of a
    // thousand that P applies.
    ExpectBounds(shape.GetBounds(), -1, -2, 3, 2);
    EXPECT_EQ(shape.GetBitmap(), holder);
    EXPECT_EQ(shape.GetFileName(), "small.bmp");
}

TEST(BitmapShape, IndexedFilesAndMonochromeBitmapsGetMasksToo) {
    // A 4-bit file of 3 x 1 pixels through its colour table: white, red, white.
    platform::gdi::Dib dib;
    dib.header.biWidth = 3;
    dib.header.biHeight = 1;
    dib.header.biBitCount = 4;
    dib.colours.assign(16, 0);
    dib.colours[1] = 0xFFFFFF;
    dib.colours[2] = 0x0000FF;
    // Two pixels to a byte, high half first: 0x12 gives entries 1 and 2, and the high half of 0x10
    // gives entry 1 again. The rest fills the row to four bytes.
    dib.bits = {0x12, 0x10, 0, 0};
    const auto path = platform::testing::testHome() / "indexed.bmp";
    ASSERT_TRUE(platform::gdi::writeBmpFile(path, dib));
    clsBitmapTriple indexed;
    ASSERT_EQ(clsBmpFile(path.string()).LoadBitmap(&indexed), 0);
    std::uint8_t pixels[12] = {};
    ASSERT_EQ(platform::gdi::GetBitmapBits(indexed.GetBitmap(), 12, pixels), 12);
    // The loaded bitmap has four bytes per pixel, so the middle pixel starts at byte 4 and its red
    // is byte 6.
    EXPECT_EQ(pixels[4], 0);  // blue, green, red of the middle pixel
    EXPECT_EQ(pixels[6], 0xFF);
    std::uint8_t mask[2] = {};
    ASSERT_EQ(platform::gdi::GetBitmapBits(indexed.GetMask(), 2, mask), 2);
    EXPECT_EQ(mask[0] & 0xE0, 0xA0);

    // A monochrome bitmap: white, black, white. White or black may be transparent; any other
    // colour leaves every pixel showing.
    const std::uint8_t bits[2] = {0xA0, 0};
    clsBitmapTriple mono;
    mono.Attach(platform::gdi::CreateBitmap(3, 1, 1, 1, bits));
    EXPECT_EQ(mono.GetRect().Width(), 3);
    // The source bits are 101. Transparent white gives the mask 101, black gives 010, and red,
    // which a monochrome bitmap cannot hold, gives 000.
    struct Case {
        std::uint32_t transparent;
        std::uint8_t mask;
    } cases[] = {{0xFFFFFF, 0xA0}, {0x000000, 0x40}, {0x0000FF, 0x00}};
    for (const Case& c : cases) {
        mono.SetTransparentColour(c.transparent);
        std::uint8_t inverse[2] = {};
        ASSERT_EQ(platform::gdi::GetBitmapBits(mono.GetMask(), 2, mask), 2);
        ASSERT_EQ(platform::gdi::GetBitmapBits(mono.GetInverseMask(), 2, inverse), 2);
        EXPECT_EQ(mask[0] & 0xE0, c.mask) << std::hex << c.transparent;
        // The complement is computed as an int with all its upper bits set, so it is cut to the
        // three pixels before the comparison.
        EXPECT_EQ(inverse[0] & 0xE0, ~c.mask & 0xE0) << std::hex << c.transparent;
    }
}

TEST(BitmapShape, AFileThatIsNoBitmapIsRefused) {
    const auto path = platform::testing::testHome() / "bad.bmp";
    std::ofstream(path, std::ios::binary) << "BM not a bitmap";
    clsBitmapTriple holder;
    scriptedPrompter().expect(1, "bad.bmp");
    EXPECT_EQ(clsBmpFile(path.string()).LoadBitmap(&holder), -1);
    // A failed load leaves the holder without a bitmap, and the same holder is then used for the
    // second attempt.
    EXPECT_EQ(holder.GetBitmap(), 0);
    scriptedPrompter().expect(1, "missing.bmp");
    EXPECT_EQ(clsBmpFile((platform::testing::testHome() / "missing.bmp").string()).LoadBitmap(&holder), -1);
}

// ---- The document's shapes ----

class DocumentShapes : public DocumentTest {};

TEST_F(DocumentShapes, DictionaryStartsWithTheDefaultShape) {
    clsShape* fallback = m_pDoc->GetDefaultShape();
    ASSERT_NE(fallback, nullptr);
    // The free function looks the shape up through the current document, so the fixture's document
    // has to be the current one.
    EXPECT_EQ(::GetDefaultShape(), fallback);
    EXPECT_EQ(fallback->GetFeatureCount(), 0);
    clsShapeDictionary* dictionary = m_pDoc->GetShapeDictionary();
    EXPECT_EQ(dictionary->GetName(), "Symbol Shapes");
    EXPECT_EQ(dictionary->GetCount(), 1);
    EXPECT_EQ(FindShapeInCurrentDoc("DEFAULT"), fallback);
    EXPECT_EQ(fallback->GetCoreRefCount(), 2);  // the document and its dictionary

    dictionary->Add(new clsVectorShape("Oak"));
    EXPECT_NE(FindShapeInCurrentDoc("oak"), nullptr);
    // A symbol without a shape stands for the default shape.
    clsSymbol symbol(1, P(0, 0), nullptr, 1.0, 1.0);
    // The symbol was built with a null shape, and asking for its shape yields the document's
    // default instead of null.
    EXPECT_EQ(symbol.GetShape(), fallback);
}

TEST(DocumentShapesAbsent, NoneWithoutACurrentDocument) {
    // SetDoc returns the document it replaces, which is put back at the end. The checks between
    // are EXPECT, not ASSERT, so a failure cannot skip the restoration and leave later tests
    // without a document.
    clsCoreDoc* previous = GetCoreApp()->SetDoc(nullptr);
    EXPECT_EQ(::GetDefaultShape(), nullptr);
    EXPECT_EQ(FindShapeInCurrentDoc("Default"), nullptr);
    GetCoreApp()->SetDoc(previous);
}
