// MapSymbol: the symbol face late-bound by name as scripts drive it, the transfer face called
// through its vtable as an import module calls it, and both once the wrapper holds no symbol.
#include "core/automation/OASYMBOL.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "core/automation/OABASE.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAWRAP.h"
#include "core/automation/tests/kind_face_testing.h"
#include "core/document/COREDOC.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "platform/com/automation.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"

namespace oasymbol_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;

using kindtest::Ask;
using kindtest::Script;
// Goes through Ask with the interface identifier instead of a cast, because the face belongs to
// the symbol's wrapper and not to the drawn object itself.
Ptr<IMapSymbol> SymbolFace(clsDrawnObject& object) { return Ask<IMapSymbol>(object, IID_IMapSymbol); }
Ptr<IMapTransferSymbol> Transfer(clsDrawnObject& object) {
    return Ask<IMapTransferSymbol>(object, IID_IMapTransferSymbol);
}

// A variant is a union, so bstrVal is read only when the type tag says it is a string. Another
// type yields a visible marker text and a failed comparison instead of a wild pointer.
std::string Text(const Variant& v) { return v.vt == com::VT_BSTR ? com::bstr_to_utf8(v.bstrVal) : "(not text)"; }

// The core reporter's box with this text, answered.
void ExpectReport(const char* text) { platform::testing::scriptedPrompter().expect(platform::ui::IDOK, text); }

class SymbolFaceTest : public DocumentTest {
protected:
    // The plain scales of 1.0 and the null shape are what later checks count on: WithoutASymbol
    // reads 1.0 back, and ShapeName starts from the case where the symbol holds no shape.
    clsSymbol* NewSymbol(clsShape* shape = nullptr) { return Held(new clsSymbol(0, M(6, 1), shape, 1.0, 1.0)); }
    // Adds the shape to the document's dictionary, which is what lets a put of ShapeName find it
    // by name. Add answers 0 when it took the shape.
    clsShape* NewShape(const char* name) {
        auto* shape = new clsVectorShape(name);
        EXPECT_EQ(m_pDoc->GetShapeDictionary()->Add(shape), 0);
        return shape;
    }
};

}  // namespace

TEST_F(SymbolFaceTest, IMapObjectIsTheSymbolFaceWhileIDispatchStaysTheFeatureFace) {
    clsSymbol* symbol = NewSymbol();
    Ptr<IMapSymbol> face = SymbolFace(*symbol);
    Ptr<IMapObject> object = Ask<IMapObject>(*symbol, IID_IMapObject);
    // Both sides are compared as IMapObject pointers, so this also shows that asking for the base
    // interface does not lead to some other face of the wrapper.
    EXPECT_EQ(static_cast<IMapObject*>(face.get()), object.get());
    Ptr<IDispatch> dispatch = Ask<IDispatch>(*symbol, com::IID_IDispatch);
    EXPECT_EQ(dispatch.get(), static_cast<IDispatch*>(Ask<IMapFeature>(*symbol, IID_IMapFeature).get()));
    // Both faces derive from IDispatch, so the wrapper has more than one. A script that wants the
    // symbol's members has to hold the symbol face, since a plain request for IDispatch ends at
    // the feature face.
    EXPECT_NE(dispatch.get(), static_cast<IDispatch*>(face.get()));
    // The transfer face is a second pointer to the same symbol; identity is the wrapper's.
    Ptr<IMapTransferSymbol> transfer = Transfer(*symbol);
    ASSERT_TRUE(transfer);
    EXPECT_NE(static_cast<void*>(transfer.get()), static_cast<void*>(face.get()));
    // The cast by way of clsWrapperBase picks the one IUnknown that stands for the object's
    // identity. COM requires a query for IID_IUnknown to give this same pointer from whichever
    // face it starts.
    IUnknown* wrapper = static_cast<clsWrapperBase*>(symbol->GetWrapper());
    EXPECT_EQ(Ptr<IUnknown>::query(transfer.get(), com::IID_IUnknown).get(), wrapper);
    EXPECT_EQ(Ptr<IUnknown>::query(face.get(), com::IID_IUnknown).get(), wrapper);
    EXPECT_EQ(Ptr<IMapSymbol>::query(transfer.get(), IID_IMapSymbol).get(), face.get());

    // Late-bound through IMapSymbol, IMapObject's members come first.
    Late late = Script(face);
    EXPECT_EQ(late.get("ID").lVal, symbol->GetID());
    // These identifiers continue after IMapObject's members. A client may store them instead of
    // the names, so a member inserted before them would send such calls to the wrong place.
    EXPECT_EQ(late.id_of("ShapeName"), 27);
    EXPECT_EQ(late.id_of("ScaleX"), 28);
    EXPECT_EQ(late.id_of("ScaleY"), 29);
    EXPECT_EQ(late.id_of("Explode"), 30);
}

TEST_F(SymbolFaceTest, ScalesCrossUnconvertedAndEachPutKeepsTheOtherFactor) {
    // With a factor of 1 a conversion would go unnoticed. At 1000 a scale of 2.0 that was wrongly
    // converted would show up as 2000 or 0.002.
    ASSERT_EQ(GetUnitFactor(), 1000.0);
    clsSymbol* symbol = NewSymbol();
    Late face = Script(SymbolFace(*symbol));
    // The scales go from (1, 1) to (2, 1) and then to (2, -0.5). A put that filled in the other
    // factor with a default would lose the 2.0 at the second step. The negative value also shows
    // that the sign is kept.
    face.put("ScaleX", Variant(2.0));
    EXPECT_EQ(symbol->GetScaleX(), 2.0);
    EXPECT_EQ(symbol->GetScaleY(), 1.0);
    face.put("ScaleY", Variant(-0.5));
    EXPECT_EQ(symbol->GetScaleX(), 2.0);
    EXPECT_EQ(symbol->GetScaleY(), -0.5);
    EXPECT_EQ(face.get("ScaleX").dblVal, 2.0);
    EXPECT_EQ(face.get("ScaleY").dblVal, -0.5);

    // The transfer face sets both at once and reads the x factor.
    Ptr<IMapTransferSymbol> transfer = Transfer(*symbol);
    // One value replaces both factors, so the -0.5 put before is gone together with its sign.
    EXPECT_EQ(transfer->SetScale(3.0), S_OK);
    EXPECT_EQ(symbol->GetScaleX(), 3.0);
    EXPECT_EQ(symbol->GetScaleY(), 3.0);
    double scale = 0;
    EXPECT_EQ(transfer->GetScale(&scale), S_OK);
    EXPECT_EQ(scale, 3.0);
    // Unequal factors tell the two apart: the answer 4.0 can only be x, not y and not a mean of
    // them.
    symbol->SetScales(4.0, 7.0);
    EXPECT_EQ(transfer->GetScale(&scale), S_OK);
    EXPECT_EQ(scale, 4.0);
}

TEST_F(SymbolFaceTest, ShapeNameTakesTheNamedShapeOrLeavesNoneOfItsOwn) {
    clsShape* church = NewShape("Church");
    clsSymbol* symbol = NewSymbol();
    Late face = Script(SymbolFace(*symbol));
    EXPECT_EQ(Text(face.get("ShapeName")), DEFAULT_SHAPE_NAME) << "no shape: the default stands in";

    // The lower-case name finds "Church", so the lookup ignores case. What reads back is the
    // shape's own spelling and not the string that was put.
    face.put("ShapeName", Variant::from_utf8("church"));
    EXPECT_EQ(symbol->GetHeldShape(), church);
    EXPECT_EQ(Text(face.get("ShapeName")), "Church");

    // No fallback here: the symbol is left without a shape and the core says so.
    ExpectReport("Shape set to NULL");
    // The report comes up while the put runs, so its answer has to be queued beforehand. The put
    // still answers S_OK, so the return code does not tell a script that the name was not found.
    EXPECT_EQ(com::failure_of([&] { face.put("ShapeName", Variant::from_utf8("Nowhere")); }), S_OK);
    EXPECT_EQ(symbol->GetHeldShape(), nullptr);
    EXPECT_EQ(Text(face.get("ShapeName")), DEFAULT_SHAPE_NAME);

    // Without a current document no name is found either.
    symbol->SetShape(church);
    // The church shape is set again first, so that the null shape below is the result of this put
    // and not left over from the previous one. SetDoc returns the document it replaces, which is
    // kept to be put back at the end.
    clsCoreDoc* doc = GetCoreApp()->SetDoc(nullptr);
    ExpectReport("Shape set to NULL");
    EXPECT_EQ(com::failure_of([&] { face.put("ShapeName", Variant::from_utf8("Church")); }), S_OK);
    EXPECT_EQ(symbol->GetHeldShape(), nullptr);
    GetCoreApp()->SetDoc(doc);
}

TEST_F(SymbolFaceTest, ExplodeAnswersSOkAndReportsOnlyThroughTheErrorStatus) {
    auto* gate = new clsVectorShape("Gate");
    HeldShape held(gate);
    // Placed at the symbol's (6, 1) with scale 1, the first line runs from x 6 to 8 and the second
    // from 6 to 36. A region ending at 20 takes the first and refuses the second, while one ending
    // at 100 takes both.
    gate->AddElement(NewLine({M(0, 0), M(2, 0)}, false, 1));
    gate->AddElement(NewLine({M(0, 1), M(30, 1)}, false, 2));
    clsSymbol* symbol = NewSymbol(gate);
    Late face = Script(SymbolFace(*symbol));
    // Counted once the symbol is in the document, so any difference from here on comes from
    // Explode.
    const std::int32_t before = m_pDoc->GetFeatureCount();

    // One element would land outside the writeable region: none is added.
    memworld::SetRectangleRegion(m_pWorld->Dataset(0).WriteableRegion(), Rectangle(M(0, 0), M(20, 20)));
    EXPECT_EQ(com::failure_of([&] { face.call("Explode"); }), S_OK);
    EXPECT_EQ(m_pDoc->GetErrorStatus(), DOC_REFUSED);
    // The first line alone would have fitted, so an unchanged count shows that the elements are
    // added all together or not at all.
    EXPECT_EQ(m_pDoc->GetFeatureCount(), before);

    memworld::SetRectangleRegion(m_pWorld->Dataset(0).WriteableRegion(), Rectangle(M(-100, -100), M(100, 100)));
    EXPECT_EQ(com::failure_of([&] { face.call("Explode"); }), S_OK);
    // A successful run sets the status back to 0, so the earlier refusal does not linger and a
    // caller can test the status after the call.
    EXPECT_EQ(m_pDoc->GetErrorStatus(), 0);
    EXPECT_EQ(m_pDoc->GetFeatureCount(), before + 2);
    EXPECT_TRUE(m_pDoc->HoldsFeature(symbol)) << "the symbol stays";

    // No document to place them in: E_FAIL, nothing done.
    clsCoreDoc* doc = GetCoreApp()->SetDoc(nullptr);
    // A marker value: finding it unchanged below shows that Explode gave up before it touched the
    // status. The fixture's document can still be inspected while it is not the current one.
    m_pDoc->SetErrorStatus(-5);
    EXPECT_EQ(SymbolFace(*symbol)->Explode(), E_FAIL);
    EXPECT_EQ(m_pDoc->GetErrorStatus(), -5);
    EXPECT_EQ(m_pDoc->GetFeatureCount(), before + 2);
    GetCoreApp()->SetDoc(doc);
}

TEST_F(SymbolFaceTest, TheTransferFaceWorksInCoreUnitsAndBinaryAngles) {
    clsShape* church = NewShape("Church");
    clsSymbol* symbol = NewSymbol();
    Ptr<IMapTransferSymbol> transfer = Transfer(*symbol);

    const clsDPoint to(1234000.0, 7654000.0, 12.5, 3);  // on its precision's grid
    EXPECT_EQ(transfer->MoveTo(to), S_OK);
    clsDPoint position;
    EXPECT_EQ(transfer->GetPosition(&position), S_OK);
    clsDPoint core;
    symbol->GetPosition(&core);
    // The whole point is compared with the core's own, and then x and y with the value sent. A
    // unit factor of 1000 would have turned 1234000 into 1234 or 1234000000.
    EXPECT_EQ(position, core);
    EXPECT_EQ(position.x, to.x) << "no unit factor";
    EXPECT_EQ(position.y, to.y);

    // The angle crosses as the very integer the core stores, so it must come back exactly, without
    // rounding.
    EXPECT_EQ(transfer->SetAngle(1073741824), S_OK);
    BinaryAngle angle = 0;
    EXPECT_EQ(transfer->GetAngle(&angle), S_OK);
    EXPECT_EQ(angle, 1073741824);
    EXPECT_EQ(symbol->GetAngle(), 1073741824);

    // The shape: the default's transfer face while the symbol has none, then its own.
    Ptr<IMapTransferShape> shape;
    EXPECT_EQ(transfer->GetShape(shape.put()), S_OK);
    ASSERT_TRUE(shape);
    const char* name = nullptr;
    EXPECT_EQ(shape->GetName(&name), S_OK);
    EXPECT_STREQ(name, DEFAULT_SHAPE_NAME);
    // The shape implements its transfer face itself, so a cast is enough here. FromInterface below
    // makes the way back from such a pointer to the core shape.
    EXPECT_EQ(transfer->SetShape(static_cast<IMapTransferShape*>(church)), S_OK);
    EXPECT_EQ(symbol->GetHeldShape(), church);
    EXPECT_EQ(transfer->GetShape(shape.put()), S_OK);
    EXPECT_EQ(clsShape::FromInterface(shape.get()), church);

    // Anything but one of this engine's shapes: E_FAIL, the shape kept.
    IMapPoint* foreign = NewMapPoint(M(0, 0));
    // SetShape accepts other interface pointers, so it has to find out what it was given. Null is
    // refused as well: unlike a put of an unknown name, this face cannot leave the symbol without
    // a shape.
    EXPECT_EQ(transfer->SetShape(foreign), E_FAIL);
    foreign->Release();
    EXPECT_EQ(transfer->SetShape(nullptr), E_FAIL);
    EXPECT_EQ(symbol->GetHeldShape(), church);

    EXPECT_EQ(transfer->GetPosition(nullptr), com::E_POINTER);
    EXPECT_EQ(transfer->GetShape(nullptr), com::E_POINTER);
}

TEST_F(SymbolFaceTest, WithoutASymbolEveryMemberFailsAndWritesNothing) {
    clsSymbol* symbol = NewSymbol();
    Ptr<IMapSymbol> face = SymbolFace(*symbol);
    Ptr<IMapTransferSymbol> transfer = Transfer(*symbol);
    clsShape* church = NewShape("Church");
    clsShape* const shapeBefore = symbol->GetHeldShape();
    // Replaced by an object of another class (as a mutation does), then removed.
    kindtest::WithAnotherClassThenDetached(*symbol, face.get(), [&] {
        // The out variables start with values no member would produce, here the variable's own
        // address. They are compared afterwards and never used as pointers.
        BSTR name = reinterpret_cast<BSTR>(&name);
        double number = 7.0;
        clsDPoint point(1, 2);
        BinaryAngle angle = 9;
        IMapTransferShape* shape = reinterpret_cast<IMapTransferShape*>(&shape);
        // The calls run in list order before any result is checked. Three getters share number, so
        // one look at 7.0 covers them all. SetShape is given a real shape, so its E_FAIL comes
        // from the absent symbol and not from the argument.
        const std::pair<const char*, HRESULT> answers[] = {
            {"ShapeName get", face->get_ShapeName(&name)},
            {"ShapeName put", face->put_ShapeName(nullptr)},
            {"ScaleX get", face->get_ScaleX(&number)},
            {"ScaleX put", face->put_ScaleX(5.0)},
            {"ScaleY get", face->get_ScaleY(&number)},
            {"ScaleY put", face->put_ScaleY(5.0)},
            {"Explode", face->Explode()},
            {"MoveTo", transfer->MoveTo(clsDPoint(0, 0))},
            {"GetPosition", transfer->GetPosition(&point)},
            {"SetShape", transfer->SetShape(static_cast<IMapTransferShape*>(church))},
            {"SetScale", transfer->SetScale(5.0)},
            {"GetScale", transfer->GetScale(&number)},
            {"SetAngle", transfer->SetAngle(5)},
            {"GetAngle", transfer->GetAngle(&angle)},
        };
        for (auto [what, hr] : answers) EXPECT_EQ(hr, E_FAIL) << what;
        // Kept out of the table because it differs: it fails like the others but sets its out
        // pointer to null, so a caller that releases whatever it finds there does no harm.
        EXPECT_EQ(transfer->GetShape(&shape), E_FAIL);
        EXPECT_EQ(shape, nullptr) << "the out pointer is cleared";
        EXPECT_EQ(name, reinterpret_cast<BSTR>(&name));
        EXPECT_EQ(number, 7.0);
        EXPECT_EQ(point, clsDPoint(1, 2));
        EXPECT_EQ(angle, 9);
        EXPECT_EQ(com::failure_of([&] { Script(face).call("Explode"); }), E_FAIL) << "late-bound as well";
    });
    // The puts carried 5.0, 5 and the church shape. The old values show that none of them reached
    // the symbol through a face that no longer belonged to it.
    EXPECT_EQ(symbol->GetScaleX(), 1.0);
    EXPECT_EQ(symbol->GetHeldShape(), shapeBefore);
    EXPECT_EQ(symbol->GetAngle(), 0);
}

TEST(SymbolFaceTable, IsRegisteredAfterIMapObjectsMembersWithItsHelpStrings) {
    const com::InterfaceDesc* itf = kindtest::RegisteredKindFace(IID_IMapSymbol);
    ASSERT_NE(itf, nullptr);
    // A property appears twice, once for its get and once for its put, under one identifier.
    // Explode is a method and has a single entry.
    const kindtest::OwnMember own[] = {
        {"ShapeName", 27, "Sets/returns the shape name."},
        {"ShapeName", 27, "Sets/returns the shape name."},
        {"ScaleX", 28, "Sets/returns the X scale."},
        {"ScaleX", 28, "Sets/returns the X scale."},
        {"ScaleY", 29, "Sets/returns the Y scale."},
        {"ScaleY", 29, "Sets/returns the Y scale."},
        {"Explode", 30, "Explodes the symbol's shape to new features at the symbol location"},
    };
    kindtest::ExpectOwnMembers(*itf, CLSID_MapSymbol, own);
}

}  // namespace oasymbol_test
