/*
 * Gives a wrapped symbol two COM faces, a dispatch one for scripts and clients and a plain vtable
 * one for import modules. A member looks the symbol up afresh through the wrapper and hands it,
 * with a lambda holding the real work, to mapobject::OnObject. The dispatch face also has a list
 * of entries, joined at compile time to those common to map objects; the type library description
 * and the late-bound calls are both made from that list. The two factories at the end build the
 * faces as inner objects of the wrapper's identity.
 */
#include "core/automation/OASYMBOL.h"

#include <array>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAFTR_PROPS.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/view/COREAPP.h"
#include "core/view/MAPOBJ_MEMBERS.h"
#include "platform/com/automation.h"
#include "platform/com/bstr.h"

namespace com = platform::com;

// The header declares this instantiation extern, so files that include it emit no code for these
// members and link to the ones compiled here.
template class clsMapObjectMembers<IMapSymbol>;

namespace mapsymbol {
namespace {

// The wrapper may be moved to an object of another class (a mutation's replacement): the
// symbol members then have nothing to act on.
clsSymbol* SymbolOf(clsDrawnObject* object) {
    // The class is tested before the cast because static_cast checks nothing at run time: without
    // the test, an object of another class would be read as a symbol.
    return object && object->IsKindOf(CLASSID_SYMBOL) ? static_cast<clsSymbol*>(object) : nullptr;
}

// The members common to map objects come from clsMapObjectMembers and act on what MemberObject()
// gives; the symbol's own go through Symbol() and so need a real symbol.
class clsMapSymbolFace final
    : public clsWrapperFace<clsMapSymbolFace, com::DispatchImpl<clsMapSymbolFace, clsMapObjectMembers<IMapSymbol>>> {
public:
    clsMapSymbolFace(IUnknown* outer, const clsObjectWrapper* wrapper) : clsWrapperFace(outer, wrapper) {}
    ~clsMapSymbolFace() override { clsMemberFrame frame; }

    HRESULT get_ShapeName(BSTR* pVal) override {
        return mapobject::OnObject(Symbol(), pVal, [&](clsSymbol& s) { return ftrprops::GetShapeName(s, pVal); });
    }
    // Whatever the dictionary gives, none included: the symbol keeps no shape of its own for an
    // unknown name, and the core reports it.
    HRESULT put_ShapeName(BSTR value) override {
        return mapobject::OnObject(Symbol(), [&](clsSymbol& s) {
            // The UTF-8 copy is a named local because the lookup gets only a pointer into it,
            // which has to stay valid for the whole call.
            const std::string name = com::bstr_to_utf8(value);
            s.SetShape(FindShapeInCurrentDoc(name.c_str()));
            return S_OK;
        });
    }
    HRESULT get_ScaleX(double* pVal) override {
        // The flag picks the axis, false for x and true for y, in the scale gets and puts alike.
        return mapobject::OnObject(Symbol(), pVal, [&](clsSymbol& s) { return ftrprops::GetScale(s, false, pVal); });
    }
    HRESULT put_ScaleX(double value) override {
        return mapobject::OnObject(Symbol(), [&](clsSymbol& s) { return ftrprops::PutScale(s, false, value); });
    }
    HRESULT get_ScaleY(double* pVal) override {
        return mapobject::OnObject(Symbol(), pVal, [&](clsSymbol& s) { return ftrprops::GetScale(s, true, pVal); });
    }
    HRESULT put_ScaleY(double value) override {
        return mapobject::OnObject(Symbol(), [&](clsSymbol& s) { return ftrprops::PutScale(s, true, value); });
    }
    HRESULT Explode() override {
        return mapobject::OnObject(Symbol(), [&](clsSymbol& s) {
            clsCoreDoc* doc = GetCurrentDoc();
            if (!doc) return E_FAIL;
            doc->ExplodeSymbol(&s);
            return S_OK;
        });
    }

    static com::InterfaceMap interface_map() {
        // One vtable answers all three identifiers, since IMapSymbol begins with the slots of
        // IMapObject, and those with the slots of IDispatch.
        static const com::InterfaceEntry map[] = {
            com::own<clsMapSymbolFace, IMapSymbol>(IID_IMapSymbol),
            com::own<clsMapSymbolFace, IMapSymbol>(IID_IMapObject),
            com::own<clsMapSymbolFace, IMapSymbol>(com::IID_IDispatch),
        };
        return map;
    }
    static const com::MemberTable& member_table();

protected:
    // Passed on without the class test that Symbol() makes: the common members take any drawn
    // object.
    clsDrawnObject* MemberObject() const override { return FaceObject(); }

private:
    clsSymbol* Symbol() const { return SymbolOf(FaceObject()); }
};

// Derives straight from its interface, without dispatch or the common map object members, so it
// needs no member table.
class clsMapSymbolTransfer final : public clsWrapperFace<clsMapSymbolTransfer, IMapTransferSymbol> {
public:
    clsMapSymbolTransfer(IUnknown* outer, const clsObjectWrapper* wrapper) : clsWrapperFace(outer, wrapper) {}
    ~clsMapSymbolTransfer() override { clsMemberFrame frame; }

    HRESULT MoveTo(clsDPoint point) override {
        return mapobject::OnObject(Symbol(), [&](clsSymbol& s) {
            s.MoveTo(point);
            return S_OK;
        });
    }
    HRESULT GetPosition(clsDPoint* point) override {
        return mapobject::OnObject(Symbol(), point, [&](clsSymbol& s) {
            s.GetPosition(point);
            return S_OK;
        });
    }
    HRESULT SetShape(IUnknown* shape) override {
        return mapobject::OnObject(Symbol(), [&](clsSymbol& s) {
            // Only a shape of this engine answers the identity query.
            clsShape* core = clsShape::FromInterface(shape);
            if (!core) return E_FAIL;
            s.SetShape(core);
            return S_OK;
        });
    }
    HRESULT GetShape(IMapTransferShape** shape) override {
        // Cleared before the symbol is looked up, so that each failure below leaves null and not
        // whatever the caller's variable held.
        if (shape) *shape = nullptr;
        return mapobject::OnObject(Symbol(), shape, [&](clsSymbol& s) {
            clsShape* core = s.GetShape();
            void* out = nullptr;
            // The tests run in this order so that a missing shape is not called. The reference
            // that QueryInterface adds passes to the caller, so nothing is released here.
            if (!core || FAILED(core->QueryInterface(IID_IMapTransferShape, &out)) || !out) return E_FAIL;
            *shape = static_cast<IMapTransferShape*>(out);
            return S_OK;
        });
    }
    HRESULT SetScale(double scale) override {
        return mapobject::OnObject(Symbol(), [&](clsSymbol& s) {
            // One factor for both axes. GetScale reads back x alone, so a symbol scaled 2 by 3
            // through the other face answers 2.
            s.SetScales(scale, scale);
            return S_OK;
        });
    }
    HRESULT GetScale(double* scale) override {
        return mapobject::OnObject(Symbol(), scale, [&](clsSymbol& s) {
            *scale = s.GetScaleX();
            return S_OK;
        });
    }
    HRESULT SetAngle(BinaryAngle angle) override {
        return mapobject::OnObject(Symbol(), [&](clsSymbol& s) {
            // The angle goes in as it comes, in binary units: a quarter turn is 2^30.
            s.SetAngle(angle);
            return S_OK;
        });
    }
    HRESULT GetAngle(BinaryAngle* angle) override {
        return mapobject::OnObject(Symbol(), angle, [&](clsSymbol& s) {
            *angle = s.GetAngle();
            return S_OK;
        });
    }

    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {
            com::own<clsMapSymbolTransfer, IMapTransferSymbol>(IID_IMapTransferSymbol),
        };
        return map;
    }

private:
    clsSymbol* Symbol() const { return SymbolOf(FaceObject()); }
};

// ---- Late binding and the type library ----

using D = clsMapSymbolFace;
using namespace oainvoke::kinds;
using oainvoke::Does;
using oainvoke::Gives;
using oainvoke::Takes;
using oainvoke::params::kDouble;
using oainvoke::params::kRetDouble;
using oainvoke::params::kRetText;
using oainvoke::params::kText;

constexpr DISPID kShapeNameID = 27, kScaleXID = 28, kScaleYID = 29, kExplodeID = 30;

// A get and its put share a name and an identifier and differ in kind, so three properties and one
// method make seven entries. The size is part of the type: a further entry does not compile until
// it is raised, while a size too large compiles and leaves blank entries at the end.
constexpr std::array<com::Member, 7> kOwnMembers = {{
    {"ShapeName", kShapeNameID, GET, kRetText, &Gives<&D::get_ShapeName, com::VT_BSTR>},
    {"ShapeName", kShapeNameID, PUT, kText, &Takes<&D::put_ShapeName, com::VT_BSTR>},
    {"ScaleX", kScaleXID, GET, kRetDouble, &Gives<&D::get_ScaleX, com::VT_R8>},
    {"ScaleX", kScaleXID, PUT, kDouble, &Takes<&D::put_ScaleX, com::VT_R8>},
    {"ScaleY", kScaleYID, GET, kRetDouble, &Gives<&D::get_ScaleY, com::VT_R8>},
    {"ScaleY", kScaleYID, PUT, kDouble, &Takes<&D::put_ScaleY, com::VT_R8>},
    {"Explode", kExplodeID, FUNC, {}, &Does<&D::Explode>},
}};
constexpr MemberHelp kHelp[] = {
    {"ShapeName", "Sets/returns the shape name."},
    {"ScaleX", "Sets/returns the X scale."},
    {"ScaleY", "Sets/returns the Y scale."},
    {"Explode", "Explodes the symbol's shape to new features at the symbol location"},
};
constexpr auto kEntries = AfterMapObjectMembers<D>(kOwnMembers);
// Made from the same entries as the dispatch table, so a member added to kOwnMembers reaches both
// the type library and late binding.
constexpr auto kFuncs = DescribeMembers(kEntries, kHelp);

const com::InterfaceDesc kIMapSymbolDesc{"IMapSymbol", IID_IMapSymbol, com::InterfaceKind::Dual, kFuncs};
const com::ImplDesc kMapSymbolFaces[] = {{&kIMapSymbolDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: a symbol hands out its own wrapper.
const com::CoClassDesc kMapSymbolClassDesc{"MapSymbol", CLSID_MapSymbol, false, kMapSymbolFaces};
// Globals in one file are built in the order they are defined, so the descriptions stand above the
// entry objects that take them. The table is passed as a function, so it need not exist yet.
const clsOrbelCoreEntry kIMapSymbolEntry(kIMapSymbolDesc, &clsMapSymbolFace::member_table);
const clsOrbelCoreEntry kMapSymbolClassEntry(kMapSymbolClassDesc);

const com::MemberTable& clsMapSymbolFace::member_table() {
    // Built at the first call and shared by all symbol faces.
    static const com::MemberTable table(kEntries, &kIMapSymbolDesc);
    return table;
}

}  // namespace
}  // namespace mapsymbol

IUnknown* NewMapSymbolFace(IUnknown* outer, const clsObjectWrapper* wrapper) {
    // The face needs both: outer for its identity and wrapper to find the object it acts on.
    if (!outer || !wrapper) return nullptr;
    return com::make_inner<mapsymbol::clsMapSymbolFace>(outer, wrapper);
}

IUnknown* NewMapSymbolTransferFace(IUnknown* outer, const clsObjectWrapper* wrapper) {
    if (!outer || !wrapper) return nullptr;
    return com::make_inner<mapsymbol::clsMapSymbolTransfer>(outer, wrapper);
}
