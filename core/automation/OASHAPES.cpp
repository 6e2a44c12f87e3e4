/*
 * Lets automation clients walk a shape dictionary and ask about its shapes by name: their kind,
 * bounds and anchor, and for templates an explosion into the current document. Each interface
 * member first asks the finder given to Attach for the dictionary and answers the invalid-object
 * error when there is none. Names then go through Lookup, with KindTest and Explode doing the
 * shared work of the members that differ in one argument. Next and Reset share a walk position
 * kept in the object. The tables after the class describe the same members to dispatch callers,
 * and the functions at the end make the objects and find the dictionary behind one.
 */
#include "core/automation/OASHAPES.h"

#include <functional>
#include <string_view>
#include <utility>

#include "core/automation/OABASE.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/objects/SHAPE.h"
#include "core/view/COREAPP.h"
#include "platform/com/automation.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

// File-local names live in their own namespace: the folder compiles in unity batches.
namespace oashapes {
namespace {

// The walk position belongs to the object, not the dictionary: two objects over one dictionary
// walk it independently, while two holders of the same object advance each other's walk.
class clsMapShapes final : public clsAutomationObject<clsMapShapes, IMapShapes, IID_IMapShapes, CLSID_MapShapes> {
public:
    static const com::MemberTable& member_table();

    void Attach(std::function<clsShapeDictionary*()> find) { m_Find = std::move(find); }
    // An object without a finder answers null here, just like one whose dictionary has gone, so
    // callers need a single test.
    clsShapeDictionary* Dictionary() const { return m_Find ? m_Find() : nullptr; }

    // The end of the walk is told by the text, not the result. With three shapes the first three
    // calls give their names, and the fourth gives "Invalid shape", also with S_OK.
    HRESULT Next(BSTR* pVal) override {
        clsMemberFrame frame;
        clsShapeDictionary* dictionary = Dictionary();
        // Tested before pVal, so an object without a dictionary gives the invalid-object error
        // even for a null pointer.
        if (!dictionary) return InvalidObject();
        if (!pVal) return com::E_POINTER;
        // A position, not a list iterator: the dictionary may go (or change) between calls,
        // and an index never points into freed storage.
        clsShape* shape = m_bPastEnd ? nullptr : dictionary->ShapeAt(m_nNext);
        if (shape) {
            // The index moves only when a shape was found. At the end the flag is set instead, so
            // a shape added later is not reported until Reset.
            ++m_nNext;
        } else {
            m_bPastEnd = true;
        }
        *pVal = AnsiToBSTR(shape ? shape->GetNameRef() : std::string_view("Invalid shape"));
        return S_OK;
    }
    HRESULT get_Count(std::int32_t* pVal) override {
        clsMemberFrame frame;
        clsShapeDictionary* dictionary = Dictionary();
        if (!dictionary) return InvalidObject();
        if (!pVal) return com::E_POINTER;
        *pVal = dictionary->GetCount();
        return S_OK;
    }
    HRESULT Reset() override {
        clsMemberFrame frame;
        if (!Dictionary()) return InvalidObject();
        // Both fields must be reset: with the flag still set, Next would keep answering "Invalid
        // shape" whatever the index.
        m_nNext = 0;
        m_bPastEnd = false;
        return S_OK;
    }
    HRESULT IsBitmap(BSTR ShapeName, VARIANT_BOOL* pVal) override {
        return KindTest(ShapeName, CLASSID_BITMAP_SHAPE, pVal);
    }
    HRESULT IsOutline(BSTR ShapeName, VARIANT_BOOL* pVal) override {
        return KindTest(ShapeName, CLASSID_VECTOR_SHAPE, pVal);
    }
    HRESULT IsTemplate(BSTR ShapeName, VARIANT_BOOL* pVal) override {
        return KindTest(ShapeName, CLASSID_TEMPLATE_SHAPE, pVal);
    }
    HRESULT IncludesShape(BSTR ShapeName, VARIANT_BOOL* pVal) override { return KindTest(ShapeName, 0, pVal); }
    HRESULT ShapeBounds(BSTR ShapeName, IMapRectangle** pVal) override {
        clsMemberFrame frame;
        clsShapeDictionary* dictionary = Dictionary();
        if (!dictionary) return InvalidObject();
        if (!pVal) return com::E_POINTER;
        // This rectangle is what the caller gets when the name is not found.
        Rectangle bounds(0, 0, 0, 0);
        if (const clsShape* shape = Lookup(*dictionary, ShapeName)) {
            bounds = shape->GetBounds();
            // Bitmap bounds are kept in interface units; scaled here so that the rectangle
            // object, which divides by the factor, reads them unchanged.
            if (shape->GetClassID() == CLASSID_BITMAP_SHAPE) {
                // With a factor of 10, for example, a bitmap 2 units wide is handed over as 20,
                // which the rectangle object divides back to 2.
                const double f = GetUnitFactor();
                bounds = Rectangle(bounds.MinX() * f, bounds.MinY() * f, bounds.Width() * f, bounds.Height() * f);
            }
        }
        *pVal = NewMapRectangle(bounds);
        return *pVal ? S_OK : com::E_OUTOFMEMORY;
    }
    HRESULT ShapeAnchor(BSTR ShapeName, std::int16_t EndPoint, IMapPoint** pVal) override {
        clsMemberFrame frame;
        clsShapeDictionary* dictionary = Dictionary();
        if (!dictionary) return InvalidObject();
        if (!pVal) return com::E_POINTER;
        clsDPoint anchor(0.0, 0.0, UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
        if (const clsShape* shape = Lookup(*dictionary, ShapeName)) {
            // The kind test is what permits the cast below. Only templates have an anchor segment;
            // other shapes have one anchor point, and EndPoint is ignored for them.
            if (shape->IsKindOf(CLASSID_TEMPLATE_SHAPE)) {
                const clsSegment line = static_cast<const clsTemplateShape*>(shape)->GetAnchorSegment();
                // Zero picks the end of the segment and any other value its start.
                anchor = EndPoint != 0 ? line.GetStart() : line.GetEnd();
            } else {
                anchor = shape->GetAnchor();
            }
        }
        *pVal = NewMapPoint(anchor);
        return *pVal ? S_OK : com::E_OUTOFMEMORY;
    }
    HRESULT ExplodeShape(BSTR ShapeName, double X0, double Y0, double X1, double Y1, VARIANT_BOOL Mirror) override {
        return Explode(ShapeName, X0, Y0, X1, Y1, Mirror, false);
    }
    HRESULT ExplodeShapeToSelection(BSTR ShapeName, double X0, double Y0, double X1, double Y1,
                                    VARIANT_BOOL Mirror) override {
        return Explode(ShapeName, X0, Y0, X1, Y1, Mirror, true);
    }

private:
    // The converted name is a temporary that lasts until Find returns. The shape found belongs to
    // the dictionary, so callers use it within the same call and never store it.
    static const clsShape* Lookup(const clsShapeDictionary& dictionary, BSTR name) {
        return dictionary.Find(com::bstr_to_utf8(name).c_str());
    }

    // kind 0: found at all.
    HRESULT KindTest(BSTR ShapeName, std::int32_t kind, VARIANT_BOOL* pVal) const {
        clsMemberFrame frame;
        clsShapeDictionary* dictionary = Dictionary();
        if (!dictionary) return InvalidObject();
        if (!pVal) return com::E_POINTER;
        // IsKindOf also accepts shapes of a class derived from the one asked for. An unknown name
        // gives False for each kind, and for kind 0 as well.
        const clsShape* shape = Lookup(*dictionary, ShapeName);
        *pVal = ToVariantBool(shape && (kind == 0 || shape->IsKindOf(kind)));
        return S_OK;
    }

    HRESULT Explode(BSTR ShapeName, double X0, double Y0, double X1, double Y1, VARIANT_BOOL Mirror,
                    bool toSelection) const {
        clsMemberFrame frame;
        clsShapeDictionary* dictionary = Dictionary();
        if (!dictionary) return InvalidObject();
        const clsShape* shape = Lookup(*dictionary, ShapeName);
        clsCoreDoc* doc = GetCurrentDoc();
        // An unknown name, a shape that is no template or a missing document does nothing and
        // still answers S_OK. As this comes before the selection is cleared, such a call leaves
        // the user's selection alone.
        if (!shape || !shape->IsKindOf(CLASSID_TEMPLATE_SHAPE) || !doc) return S_OK;
        // Lookup hands out a const shape but the document's ExplodeShape takes a plain pointer.
        // The kind test above makes the downcast valid.
        auto* templateShape = const_cast<clsTemplateShape*>(static_cast<const clsTemplateShape*>(shape));
        const clsSegment segment(CorePointFromXY(X0, Y0), CorePointFromXY(X1, Y1));
        // The plain form leaves the selection and the select mode to the document as they stand.
        if (!toSelection) {
            doc->ExplodeShape(templateShape, segment, FromVariantBool(Mirror));
            return S_OK;
        }
        // Mode 2 makes the placed features the selection.
        doc->ClearSelection();
        // The mode in force is remembered and put back after the explosion. Otherwise features
        // created later would still be handled in mode 2.
        const std::int32_t mode = doc->GetNewSelectMode();
        doc->SetNewSelectMode(2);
        doc->ExplodeShape(templateShape, segment, FromVariantBool(Mirror));
        doc->SetNewSelectMode(mode);
        return S_OK;
    }

    // Asked on every member: the dictionary's owner may have gone.
    std::function<clsShapeDictionary*()> m_Find;
    std::int32_t m_nNext = 0;  // the next shape's index
    bool m_bPastEnd = false;   // Next went past the last shape: stays there until Reset
};

using oainvoke::Calls;
using oainvoke::Does;
using oainvoke::Gives;
using oainvoke::params::kRetLong;
using oainvoke::params::kRetText;
using D = clsMapShapes;
using namespace oainvoke::kinds;

// Shared by the four members that take a name and answer a flag.
constexpr com::ParamDesc kName[] = {{"ShapeName", com::VT_BSTR}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
constexpr com::ParamDesc kBounds[] = {{"ShapeName", com::VT_BSTR}, {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
constexpr com::ParamDesc kAnchor[] = {
    {"ShapeName", com::VT_BSTR}, {"EndPoint", com::VT_I2}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
// No return value is listed, which is why the two explode rows below use Does and not Calls.
constexpr com::ParamDesc kExplode[] = {{"ShapeName", com::VT_BSTR}, {"X0", com::VT_R8}, {"Y0", com::VT_R8},
                                       {"X1", com::VT_R8},          {"Y1", com::VT_R8}, {"Mirror", com::VT_BOOL}};

// Does wraps a method without an answer, Gives one with only an answer, and Calls one with
// arguments and an answer. The variant types in a row must match both its parameter list and the
// method's C++ signature, in order.
constexpr com::Member kMembers[] = {
    {"Next", AUTO, FUNC, kRetText, &Gives<&D::Next, com::VT_BSTR>},
    {"Count", AUTO, GET, kRetLong, &Gives<&D::get_Count, com::VT_I4>},
    {"Reset", AUTO, FUNC, {}, &Does<&D::Reset>},
    {"IsBitmap", AUTO, FUNC, kName, &Calls<&D::IsBitmap, VARIANT_BOOL, com::VT_BOOL, com::VT_BSTR>},
    {"IsOutline", AUTO, FUNC, kName, &Calls<&D::IsOutline, VARIANT_BOOL, com::VT_BOOL, com::VT_BSTR>},
    {"IsTemplate", AUTO, FUNC, kName, &Calls<&D::IsTemplate, VARIANT_BOOL, com::VT_BOOL, com::VT_BSTR>},
    {"IncludesShape", AUTO, FUNC, kName, &Calls<&D::IncludesShape, VARIANT_BOOL, com::VT_BOOL, com::VT_BSTR>},
    {"ShapeBounds", AUTO, FUNC, kBounds,
     &Calls<&D::ShapeBounds, IMapRectangle*, com::VT_UNKNOWN, com::VT_BSTR>},
    {"ShapeAnchor", AUTO, FUNC, kAnchor,
     &Calls<&D::ShapeAnchor, IMapPoint*, com::VT_DISPATCH, com::VT_BSTR, com::VT_I2>},
    {"ExplodeShape", AUTO, FUNC, kExplode,
     &Does<&D::ExplodeShape, com::VT_BSTR, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_BOOL>},
    {"ExplodeShapeToSelection", AUTO, FUNC, kExplode,
     &Does<&D::ExplodeShapeToSelection, com::VT_BSTR, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_R8,
           com::VT_BOOL>},
};

// Derived from the table at compile time, so a member added there reaches the interface
// description without a second list.
constexpr auto kFuncs = com::describe_members(kMembers);
const com::InterfaceDesc kIMapShapesDesc{"IMapShapes", IID_IMapShapes, com::InterfaceKind::Dual, kFuncs};
const com::ImplDesc kMapShapesFaces[] = {{&kIMapShapesDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: the document hands these out.
const com::CoClassDesc kMapShapesClassDesc{"MapShapes", CLSID_MapShapes, false, kMapShapesFaces};

// The entry takes the address of member_table, not the table itself. It stands below the
// descriptions it refers to, since a file's globals are initialised in the order they are written.
const clsOrbelCoreEntry kIMapShapesEntry(kIMapShapesDesc, &clsMapShapes::member_table);
const clsOrbelCoreEntry kMapShapesClassEntry(kMapShapesClassDesc);

// Defined down here because it needs kMembers and the interface description, which in turn need
// the complete class. The table is built on the first call and then shared by all objects.
const com::MemberTable& clsMapShapes::member_table() {
    static const com::MemberTable table(kMembers, &kIMapShapesDesc);
    return table;
}

}  // namespace
}  // namespace oashapes

IMapShapes* NewMapShapes(clsShapeDictionary* dictionary) {
    // The pointer is captured as it is, so the dictionary must outlive the object. Where it may
    // not, NewMapShapesOf with a finder that can answer null is the one to use.
    return NewMapShapesOf([dictionary] { return dictionary; });
}

IMapShapes* NewMapShapesOf(std::function<clsShapeDictionary*()> find) {
    // The finder is captured by reference and moved into the object, so the callback has to run
    // before this function returns.
    return NewAutomationObject<oashapes::clsMapShapes>(
        [&find](oashapes::clsMapShapes& object) { object.Attach(std::move(find)); });
}

clsShapeDictionary* GetShapeDictionaryOfMapShapes(IUnknown* object) {
    const oashapes::clsMapShapes* found = ObjectOfClass<oashapes::clsMapShapes>(object);
    // Null has two meanings here: the object is of another class, or it is a MapShapes whose
    // dictionary has gone.
    return found ? found->Dictionary() : nullptr;
}
